#include "platform/Paths.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string ExtractFileName(const std::string& path) {
    const std::size_t at = path.find_last_of(PathDelimiter);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileNameOfAnyPlatform(const std::string& path) {
    const std::size_t at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string RunningExecutablePath() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : self.string();
}

}  // namespace platform
