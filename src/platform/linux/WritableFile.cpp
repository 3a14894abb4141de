// The file over the POSIX calls, which open it close-on-exec.
#include "platform/WritableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/linux/FileDescriptors.h"

namespace platform {

using posix::SystemError;

// Holds the descriptor behind a pointer, so the header needs no POSIX types.
struct WritableFile::Handle {
    posix::Descriptor file;
};

WritableFile::WritableFile(std::string aPath, std::unique_ptr<Handle> aHandle)
    : fPath(std::move(aPath)), fHandle(std::move(aHandle)) {}
// The move and destructor are defaulted here, where Handle is complete, because unique_ptr needs
// the full type to destroy it.
WritableFile::WritableFile(WritableFile&&) noexcept = default;
WritableFile::~WritableFile() = default;

// Creates the file or empties an existing one, opened for reading and writing.
WritableFile WritableFile::Create(const std::string& aPath) {
    return WritableFile(aPath, std::make_unique<Handle>(
                                   Handle{posix::OpenOrThrow(aPath, O_RDWR | O_CREAT | O_TRUNC)}));
}

WritableFile WritableFile::OpenExisting(const std::string& aPath) {
    return WritableFile(aPath, std::make_unique<Handle>(Handle{posix::OpenOrThrow(aPath, O_RDWR)}));
}

// Size comes from fstat on the descriptor, so it includes everything already written whatever
// fPosition is.
std::int64_t WritableFile::Size() const {
    struct stat status {};
    if (::fstat(fHandle->file.get(), &status) != 0) throw SystemError(fPath, errno);
    return status.st_size;
}

// pwrite writes at fPosition without moving the descriptor's own offset. Partial writes loop until
// every byte is out and EINTR retries; fPosition advances by each count, so successive writes
// follow one another.
void WritableFile::Write(std::string_view aBytes) {
    while (!aBytes.empty()) {
        const ssize_t count = ::pwrite(fHandle->file.get(), aBytes.data(), aBytes.size(), fPosition);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw SystemError(fPath, errno);
        aBytes.remove_prefix(std::size_t(count));
        fPosition += count;
    }
}

// fPosition is rewound as well; otherwise the next pwrite would land past the new end and leave a
// gap of zero bytes.
void WritableFile::Restart() {
    if (::ftruncate(fHandle->file.get(), 0) != 0) throw SystemError(fPath, errno);
    fPosition = 0;
}

}  // namespace platform
