/*
 * Thin wrappers over POSIX file calls that turn failures into exceptions. SystemError builds the
 * "path : reason" message thrown by OpenOrThrow, SyncOrThrow and ResolvedPath. ReadAll instead
 * throws std::system_error, so callers can rethrow with their own path. Descriptor owns the number
 * OpenOrThrow returns and closes it when destroyed; a moved-from Descriptor holds -1 and closes
 * nothing.
 */
#include "platform/linux/FileDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

namespace platform::posix {

std::runtime_error SystemError(const std::string& aPath, int aError) {
    return std::runtime_error(aPath + " : " + std::strerror(aError));
}

Descriptor::~Descriptor() {
    if (fFd >= 0) ::close(fFd);
}

Descriptor OpenOrThrow(const std::string& aPath, int aFlags) {
    // O_CLOEXEC keeps the descriptor out of programs started by exec; the 0666 mode applies only
    // when aFlags include O_CREAT.
    const int fd = ::open(aPath.c_str(), aFlags | O_CLOEXEC, 0666);
    if (fd < 0) throw SystemError(aPath, errno);
    return Descriptor(fd);
}

std::string ReadAll(int aFd) {
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(aFd, buffer, sizeof buffer);
        if (count == 0) return content;
        // A read interrupted by a signal is retried rather than failing the whole read.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw std::system_error(errno, std::system_category());
        content.append(buffer, std::size_t(count));
    }
}

void SyncOrThrow(int aFd, const std::string& aPath) {
    if (::fsync(aFd) != 0) throw SystemError(aPath, errno);
}

std::string ResolvedPath(const std::string& aPath) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(aPath.c_str(), nullptr),
                                                               &std::free);
    if (!resolved) throw SystemError(aPath, errno);
    return resolved.get();
}

std::string FolderOf(const std::string& aAbsolutePath) {
    const std::size_t slash = aAbsolutePath.rfind('/');
    // A name without a slash lies in the current folder, and "/x" gives "/" rather than an empty
    // string.
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : aAbsolutePath.substr(0, slash);
}

}  // namespace platform::posix
