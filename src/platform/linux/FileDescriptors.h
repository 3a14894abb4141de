// File descriptors and whole-file replacement for the Linux implementations: what the portable
// file reading and writing, and the system folder's tables, are built on.
#pragma once

#include <sys/stat.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform::posix {

// "path : reason", the system's reason for errno aError.
std::runtime_error SystemError(const std::string& aPath, int aError);

// Closes its descriptor when it goes, whichever way the function holding it ends.
class Descriptor {
public:
    explicit Descriptor(int aFd) : fFd(aFd) {}
    Descriptor(Descriptor&& aOther) noexcept : fFd(std::exchange(aOther.fFd, -1)) {}
    ~Descriptor();
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fFd; }

private:
    int fFd;
};

// SystemError when the file cannot be opened.
Descriptor OpenOrThrow(const std::string& aPath, int aFlags);

// The rest of the file; std::system_error with errno when a read fails.
std::string ReadAll(int aFd);

void SyncOrThrow(int aFd, const std::string& aPath);
struct stat StatusOf(int aFd, const std::string& aPath);

// The file a symbolic link leads to: rewriting it, not the link, keeps the file where its
// owner chose to keep it.
std::string ResolvedPath(const std::string& aPath);
std::string FolderOf(const std::string& aAbsolutePath);

// The next content of a file, written beside it and removed again unless it took the file's
// place, so that a full disk or a crash leaves the file as it was.
class Replacement {
public:
    explicit Replacement(const std::string& aTarget);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    void Write(std::string_view aBytes);
    // Only root may give a file away; any other user's rewrite becomes that user's file.
    void TakeOwnerAndModeOf(const struct stat& aOriginal);
    void UseMode(mode_t aMode);
    void Commit();

private:
    std::string fTarget;
    std::string fPath;
    Descriptor fFile;
};

}  // namespace platform::posix
