#include "logging/LogFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/DateTimeCodec.h"
#include "platform/Paths.h"
#include "platform/linux/FileDescriptors.h"

namespace logging {
namespace {

using platform::posix::SystemError;

constexpr std::int64_t SecondsPerDay = 86400;
constexpr mode_t LogFileMode = 0644;
// "????-??-??", escaped where "??-" would read as a trigraph to the compiler's warnings.
constexpr const char* AnyDate = "??\?\?-?\?-??";

// Every occurrence, scanning on after the inserted text so that a value holding the token
// itself is not expanded again.
void ReplaceAll(std::string& aText, std::string_view aToken, std::string_view aValue) {
    for (std::size_t at = aText.find(aToken); at != std::string::npos;
         at = aText.find(aToken, at + aValue.size()))
        aText.replace(at, aToken.size(), aValue);
}

// "?" stands for exactly one byte and every other character for itself, a "*" included: the
// templates only ever carry the date's question marks, so nothing richer is needed.
bool MatchesDatePattern(std::string_view aName, std::string_view aPattern) {
    if (aName.size() != aPattern.size()) return false;
    for (std::size_t i = 0; i < aName.size(); ++i)
        if (aPattern[i] != '?' && aPattern[i] != aName[i]) return false;
    return true;
}

// Writes every byte, however many calls the system needs; the errno of the failure, or 0.
int WriteFully(int aFd, std::string_view aBytes) {
    while (!aBytes.empty()) {
        const ssize_t count = ::write(aFd, aBytes.data(), aBytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        aBytes.remove_prefix(std::size_t(count));
    }
    return 0;
}

void CreateFolderOf(const std::string& aPath) {
    const std::string folder = platform::ParentFolder(aPath);
    if (folder.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error(aPath + " : " + error.message());
}

struct DirectoryCloser {
    void operator()(DIR* aDirectory) const { ::closedir(aDirectory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// A link counts by its own date and is removed itself: whatever it leads to, a folder above
// all, stays out of reach.
bool IsOlderFile(int aFolderFd, const char* aName, std::int64_t aLimit) {
    struct stat status {};
    if (::fstatat(aFolderFd, aName, &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) return false;
    return std::int64_t(status.st_mtim.tv_sec) < aLimit;
}

}  // namespace

std::string LogFilePathFor(const TLogSettings& aSettings, std::string_view aDate) {
    std::string path =
        aSettings.fRelativPath
            ? std::filesystem::path(platform::ExtractFilePath(aSettings.ModuleFileName) +
                                    aSettings.fLogFilePath + aSettings.fLogFileName)
                  .lexically_normal()
                  .string()
            : aSettings.fLogFilePath + aSettings.fLogFileName;
    ReplaceAll(path, "{%DATE}", aDate);
    ReplaceAll(path, "{%APP}", aSettings.fApp);
    ReplaceAll(path, "{%INST}", aSettings.fInst);
    return path;
}

std::string LogFileDateText(double aDate) {
    const platform::CivilDateTime civil = platform::DecodeDateTime(aDate);
    return fmt::format("{:04}-{:02}-{:02}", civil.year, civil.month, civil.day);
}

struct LogFileAppender::Handle {
    std::string path;
    int fd = -1;
    std::string pending;

    // The errno of the first failure, or 0; the descriptor is closed either way.
    int WriteAndClose() {
        const int written = WriteFully(fd, pending);
        pending.clear();
        const int closed = ::close(fd) == 0 ? 0 : errno;
        fd = -1;
        return written != 0 ? written : closed;
    }

    ~Handle() {
        // Lines gathered before an exception still reach the file; nobody is left to hear
        // of a failure.
        if (fd >= 0) WriteAndClose();
    }
};

LogFileAppender LogFileAppender::Open(const std::string& aPath) {
    CreateFolderOf(aPath);
    auto handle = std::make_unique<Handle>();
    handle->path = aPath;
    handle->fd = ::open(aPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, LogFileMode);
    if (handle->fd < 0) throw SystemError(aPath, errno);
    return LogFileAppender(std::move(handle));
}

LogFileAppender::LogFileAppender(std::unique_ptr<Handle> aHandle) : fHandle(std::move(aHandle)) {}
LogFileAppender::LogFileAppender(LogFileAppender&&) noexcept = default;
LogFileAppender::~LogFileAppender() = default;

void LogFileAppender::AddLine(std::string_view aLine) {
    fHandle->pending.append(aLine);
    fHandle->pending.append("\r\n");
}

void LogFileAppender::Close() {
    if (fHandle->fd < 0) return;
    if (const int error = fHandle->WriteAndClose(); error != 0)
        throw SystemError(fHandle->path, error);
}

void CleanupLogFiles(const TLogSettings& aSettings, std::int64_t aNowUnixSeconds) {
    if (aSettings.fLogKeepDays <= 0) return;
    const std::string pattern = LogFilePathFor(aSettings, AnyDate);
    std::string folder = platform::ExtractFilePath(pattern);
    if (folder.empty()) folder = ".";
    const std::string namePattern = platform::ExtractFileName(pattern);
    const Directory directory(::opendir(folder.c_str()));
    if (!directory) {
        if (errno == ENOENT) return;
        throw SystemError(folder, errno);
    }
    const int folderFd = ::dirfd(directory.get());
    const std::int64_t limit = aNowUnixSeconds - aSettings.fLogKeepDays * SecondsPerDay;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry && errno != 0) throw SystemError(folder, errno);
        if (!entry) return;
        if (MatchesDatePattern(entry->d_name, namePattern) &&
            IsOlderFile(folderFd, entry->d_name, limit))
            ::unlinkat(folderFd, entry->d_name, 0);  // one that resists waits for the next run
    }
}

}  // namespace logging
