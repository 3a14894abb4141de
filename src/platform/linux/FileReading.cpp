// Whole files read through the POSIX calls, which tell why a read failed.
#include "platform/FileReading.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

std::string SystemReason(int aErrno) {
    return std::error_code(aErrno, std::system_category()).message();
}

class FileDescriptor {
public:
    explicit FileDescriptor(int aFd) : fFd(aFd) {}
    ~FileDescriptor() {
        if (fFd >= 0) ::close(fFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fFd; }

private:
    int fFd;
};

}  // namespace

std::string ReadWholeFile(const std::string& aPath) {
    const FileDescriptor file(::open(aPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw FileReadError(aPath, SystemReason(errno));
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
        if (count == 0) return content;
        if (count > 0) {
            content.append(buffer, std::size_t(count));
        } else if (errno != EINTR) {
            throw FileReadError(aPath, SystemReason(errno));
        }
    }
}

}  // namespace platform
