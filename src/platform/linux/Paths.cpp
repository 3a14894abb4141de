// The running executable as the kernel names it.
#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string RunningExecutablePath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace platform
