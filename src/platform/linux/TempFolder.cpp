/*
 * Gives the program a per-user temporary folder named after the effective user id. It lives under
 * TMPDIR when that is absolute, otherwise under /tmp. Missing levels are created with mode 0700,
 * and the folder is refused unless it is a real directory owned by this user that group and others
 * cannot write. CreateUniqueFile makes an empty, uniquely named file in a given folder.
 */
#include "platform/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>

#include "platform/Paths.h"
#include "platform/linux/FileDescriptors.h"

namespace platform {
namespace {

std::string SystemTempFolder() {
    const char* configured = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is ignored, so TMPDIR=tmp gives /tmp.
    if (configured && *configured == '/') return ExcludeTrailingPathDelimiter(configured);
    return "/tmp";
}

void CreateFolders(const std::string& aFolder) {
    const std::string parent = ParentFolder(aFolder);
    // Missing ancestors are created first, top down; the parent != aFolder test stops the
    // recursion when a path is its own parent.
    if (!parent.empty() && parent != aFolder && ::access(parent.c_str(), F_OK) != 0)
        CreateFolders(parent);
    // EEXIST is accepted, so a folder that already exists, or one made at the same moment, passes.
    // Its mode is not set here; CheckOwnFolder checks it.
    if (::mkdir(aFolder.c_str(), 0700) != 0 && errno != EEXIST)
        throw posix::SystemError(aFolder, errno);
}

// The folder must be a real folder that only this user can write, or the rules read from it
// could be someone else's.
void CheckOwnFolder(const std::string& aFolder) {
    struct stat status {};
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test below.
    if (::lstat(aFolder.c_str(), &status) != 0) throw posix::SystemError(aFolder, errno);
    if (!S_ISDIR(status.st_mode))
        throw std::runtime_error(fmt::format("{} : ce n'est pas un dossier", aFolder));
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw std::runtime_error(
            fmt::format("{} : dossier d'un autre utilisateur ou ouvert aux autres", aFolder));
}

}  // namespace

std::string GetTempDir() {
    const std::string folder =
        ChildPath(SystemTempFolder(), fmt::format("orvanta-{}", ::geteuid()));
    CreateFolders(folder);
    CheckOwnFolder(folder);
    return folder;
}

std::string CreateUniqueFile(const std::string& aFolder, const std::string& aPrefix) {
    std::string path = ChildPath(aFolder, aPrefix + "XXXXXX");
    // mkostemp replaces the six X's in path with unique characters and creates the file
    // exclusively. The descriptor is closed at once, so only the name goes back to the caller.
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) throw posix::SystemError(path, errno);
    ::close(fd);
    return path;
}

}  // namespace platform
