// Whole files read through the POSIX calls, which tell why a read failed.
#include "platform/FileReading.h"

#include <fcntl.h>

#include <system_error>

#include "platform/linux/FileDescriptors.h"

namespace platform {

std::string ReadWholeFile(const std::string& aPath) {
    const int fd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw FileReadError(aPath, std::error_code(errno, std::system_category()).message());
    const posix::Descriptor file(fd);
    try {
        return posix::ReadAll(file.get());
    } catch (const std::system_error& e) {
        throw FileReadError(aPath, e.code().message());
    }
}

}  // namespace platform
