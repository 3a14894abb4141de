#include "platform/FileWriting.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/FileReading.h"
#include "platform/linux/FileDescriptors.h"

namespace platform {
namespace {

// A link counts even when it leads nowhere: resolving it then fails, rather than the link
// being replaced by a plain file.
bool EntryExists(const std::string& aPath) {
    struct stat status {};
    return ::lstat(aPath.c_str(), &status) == 0;
}

struct stat StatusOfPath(const std::string& aPath) {
    struct stat status {};
    if (::stat(aPath.c_str(), &status) != 0) throw posix::SystemError(aPath, errno);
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
    posix::Replacement next(target);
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
