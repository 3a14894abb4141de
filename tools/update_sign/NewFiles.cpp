#include "NewFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/FileDescriptors.h"

namespace updatesign {
namespace {

using platform::posix::SystemError;

void WriteAll(int aFd, std::string_view aBytes, const std::string& aPath) {
    while (!aBytes.empty()) {
        const ssize_t count = ::write(aFd, aBytes.data(), aBytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw SystemError(aPath, errno);
        aBytes.remove_prefix(std::size_t(count));
    }
}

void Fill(int aFd, std::string_view aBytes, mode_t aMode, const std::string& aPath) {
    // The umask only takes rights away; this gives the file exactly the ones asked for.
    if (::fchmod(aFd, aMode) != 0) throw SystemError(aPath, errno);
    WriteAll(aFd, aBytes, aPath);
    platform::posix::SyncOrThrow(aFd, aPath);
}

}  // namespace

void WriteNewFile(const std::string& aPath, std::string_view aBytes, mode_t aMode) {
    // Created with its final rights, so a private key is never readable by others, not even
    // for a moment.
    const int fd =
        ::open(aPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, aMode);
    if (fd < 0) throw SystemError(aPath, errno);
    const platform::posix::Descriptor file(fd);
    try {
        Fill(file.get(), aBytes, aMode, aPath);
    } catch (...) {
        ::unlink(aPath.c_str());
        throw;
    }
}

}  // namespace updatesign
