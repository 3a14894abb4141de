// Whole files read through the POSIX calls, which tell why a read failed.
#include "platform/FileReading.h"

#include <fcntl.h>

#include <system_error>

#include "platform/linux/FileDescriptors.h"

namespace platform {
namespace {

std::string ReadWholeFileOpenedWith(const std::string& aPath, int aExtraFlags) {
    // For ReadWholeFileWithoutLinks, aExtraFlags adds O_NOFOLLOW, so the open fails when the last
    // part of the path is a symbolic link.
    const int fd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC | aExtraFlags);
    if (fd < 0)
        throw FileReadError(aPath, std::error_code(errno, std::system_category()).message());
    const posix::Descriptor file(fd);
    try {
        return posix::ReadAll(file.get());
    } catch (const std::system_error& e) {
        // A failed read is rethrown as a FileReadError naming the path, the same type a failed
        // open gives.
        throw FileReadError(aPath, e.code().message());
    }
}

}  // namespace

std::string ReadWholeFile(const std::string& aPath) {
    return ReadWholeFileOpenedWith(aPath, 0);
}

std::string ReadWholeFileWithoutLinks(const std::string& aPath) {
    return ReadWholeFileOpenedWith(aPath, O_NOFOLLOW);
}

}  // namespace platform
