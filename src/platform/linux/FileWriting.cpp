#include "platform/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileReading.h"
#include "platform/linux/FileDescriptors.h"

namespace platform {
namespace {

using posix::SystemError;

// The next content of a file, written beside it and removed again unless it took the file's
// place, so that a full disk or a crash leaves the file as it was.
class Replacement {
public:
    explicit Replacement(const std::string& aTarget)
        : fTarget(aTarget), fPath(aTarget + ".XXXXXX"), fFile(::mkostemp(fPath.data(), O_CLOEXEC)) {
        if (fFile.get() < 0) {
            fPath.clear();
            throw SystemError(fTarget, errno);
        }
    }
    ~Replacement() {
        if (!fPath.empty()) ::unlink(fPath.c_str());
    }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void Write(std::string_view aBytes) {
        while (!aBytes.empty()) {
            const ssize_t count = ::write(fFile.get(), aBytes.data(), aBytes.size());
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) throw SystemError(fTarget, errno);
            aBytes.remove_prefix(std::size_t(count));
        }
    }

    // Only root may give a file away; any other user's rewrite becomes that user's file.
    void TakeOwnerAndModeOf(const struct stat& aOriginal) {
        if (::geteuid() == 0 && ::fchown(fFile.get(), aOriginal.st_uid, aOriginal.st_gid) != 0)
            throw SystemError(fTarget, errno);
        UseMode(aOriginal.st_mode & 07777);
    }

    void UseMode(mode_t aMode) {
        if (::fchmod(fFile.get(), aMode) != 0) throw SystemError(fTarget, errno);
    }

    void Commit() {
        posix::SyncOrThrow(fFile.get(), fTarget);
        if (::rename(fPath.c_str(), fTarget.c_str()) != 0) throw SystemError(fTarget, errno);
        fPath.clear();
    }

private:
    std::string fTarget;
    std::string fPath;
    posix::Descriptor fFile;
};

// A link counts even when it leads nowhere: resolving it then fails, rather than the link
// being replaced by a plain file.
bool EntryExists(const std::string& aPath) {
    struct stat status {};
    return ::lstat(aPath.c_str(), &status) == 0;
}

struct stat StatusOfPath(const std::string& aPath) {
    struct stat status {};
    if (::stat(aPath.c_str(), &status) != 0) throw SystemError(aPath, errno);
    return status;
}

// What a plain creation would have given the file. The mask is read, not set and restored,
// which would briefly change it for every thread of the program.
mode_t NewFileMode() {
    const std::string status = ReadWholeFileIfReadable("/proc/self/status").value_or("");
    const std::size_t at = status.find("Umask:");
    if (at == std::string::npos) return 0644;
    return 0666 & ~mode_t(std::strtoul(status.c_str() + at + 6, nullptr, 8));
}

}  // namespace

void ReplaceFileContents(const std::string& aPath, std::string_view aBytes) {
    const bool existing = EntryExists(aPath);
    const std::string target = existing ? posix::ResolvedPath(aPath) : aPath;
    Replacement next(target);
    next.Write(aBytes);
    if (existing) {
        next.TakeOwnerAndModeOf(StatusOfPath(target));
    } else {
        next.UseMode(NewFileMode());
    }
    next.Commit();
    const std::string folder = posix::FolderOf(target);
    const posix::Descriptor folderFd = posix::OpenOrThrow(folder, O_RDONLY | O_DIRECTORY);
    posix::SyncOrThrow(folderFd.get(), folder);
}

}  // namespace platform
