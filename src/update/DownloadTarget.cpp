// The target file over the POSIX calls, which open it close-on-exec.
#include "update/DownloadTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/FileDescriptors.h"

namespace download {

using platform::posix::SystemError;

DownloadTarget DownloadTarget::Create(const std::string& aPath) {
    // O_TRUNC empties a file already at aPath, and the position starts at 0.
    return DownloadTarget(aPath, platform::posix::OpenOrThrow(aPath, O_RDWR | O_CREAT | O_TRUNC));
}

DownloadTarget DownloadTarget::OpenExisting(const std::string& aPath) {
    return DownloadTarget(aPath, platform::posix::OpenOrThrow(aPath, O_RDWR));
}

std::int64_t DownloadTarget::Size() const {
    struct stat status {};
    // Reads the length from the open descriptor, whatever fPosition is.
    if (::fstat(fFile.get(), &status) != 0) throw SystemError(fPath, errno);
    return status.st_size;
}

void DownloadTarget::Write(std::string_view aBytes) {
    while (!aBytes.empty()) {
        // pwrite writes at fPosition rather than at the descriptor's offset, so MoveTo takes
        // effect. Short writes loop until everything is written, and an EINTR is retried.
        const ssize_t count = ::pwrite(fFile.get(), aBytes.data(), aBytes.size(), fPosition);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw SystemError(fPath, errno);
        aBytes.remove_prefix(std::size_t(count));
        fPosition += count;
    }
}

void DownloadTarget::Restart() {
    // Truncates before resetting the position, so the next Write starts an empty file at byte 0.
    if (::ftruncate(fFile.get(), 0) != 0) throw SystemError(fPath, errno);
    fPosition = 0;
}

}  // namespace download
