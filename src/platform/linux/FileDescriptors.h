// File descriptors for the Linux implementations: what the portable file reading and writing,
// and the system folder's tables, are built on.
#pragma once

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

// The file a symbolic link leads to: rewriting it, not the link, keeps the file where its
// owner chose to keep it.
std::string ResolvedPath(const std::string& aPath);
std::string FolderOf(const std::string& aAbsolutePath);

}  // namespace platform::posix
