#include "logging/StorageFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "logging/LogRecord.h"
#include "platform/FileWriting.h"
#include "platform/linux/FileDescriptors.h"

namespace logging {
namespace {

using platform::posix::Descriptor;
using platform::posix::SystemError;

constexpr const char* HeaderApp = "LOGFILE";
constexpr const char* HeaderKey = "VERSION";

// The storage file itself cannot carry the lock: each rewrite renames a new file over it, and
// a lock held on the old one would guard nothing. The side file stays for good, since removing
// it while another copy waits on it would let two holders in at once.
std::string LockPathOf(const std::string& aPath) {
    return aPath + ".lock";
}

// The descriptor of the lock file, created when missing, or -1 with errno set. Read access
// suffices for either kind of lock, and lets a reader use a lock file it does not own.
int OpenLockFile(const std::string& aPath) {
    return ::open(LockPathOf(aPath).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
}

void Hold(const Descriptor& aLock, int aOperation, const std::string& aPath) {
    while (::flock(aLock.get(), aOperation) != 0) {
        if (errno != EINTR) throw SystemError(LockPathOf(aPath), errno);
    }
}

// Every byte of the file, or none when there is no file at aPath.
std::optional<std::string> ReadIfPresent(const std::string& aPath) {
    const int fd = ::open(aPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) throw SystemError(aPath, errno);
    const Descriptor file(fd);
    try {
        return platform::posix::ReadAll(file.get());
    } catch (const std::system_error& e) {
        throw SystemError(aPath, e.code().value());
    }
}

// A file too short to hold a header counts as one of zeros: not ours either.
bool HasOwnHeader(std::string_view aBytes) {
    if (aBytes.size() < LogRecordSize) return false;
    const TLogItem header = DecodeLogRecord(aBytes.substr(0, LogRecordSize));
    return header.app == HeaderApp && header.key == HeaderKey && header.val == StorageFormatVersion;
}

}  // namespace

std::string StorageHeaderRecord(double aNow) {
    TLogItem header;
    header.date = aNow;
    header.app = HeaderApp;
    header.key = HeaderKey;
    header.val = StorageFormatVersion;
    header.nb = 0;  // an item starts at 1; the header counts nothing
    return EncodeLogRecord(header);
}

void WriteStorageFile(const std::string& aPath, std::string_view aRecords) {
    const Descriptor lock(OpenLockFile(aPath));
    if (lock.get() < 0) throw SystemError(LockPathOf(aPath), errno);
    Hold(lock, LOCK_EX, aPath);
    platform::ReplaceFileContents(aPath, aRecords);
}

std::vector<TLogItem> ReadStorageFile(const std::string& aPath) {
    // Nothing to read leaves no lock file behind either.
    if (::access(aPath.c_str(), F_OK) != 0 && errno == ENOENT) return {};
    // A folder this user cannot write still holds a file worth reading: the lock is then
    // done without, the file being only ever replaced whole.
    const Descriptor lock(OpenLockFile(aPath));
    if (lock.get() >= 0) Hold(lock, LOCK_SH, aPath);
    const std::optional<std::string> bytes = ReadIfPresent(aPath);
    if (!bytes || !HasOwnHeader(*bytes)) return {};
    const std::string_view records = std::string_view(*bytes).substr(LogRecordSize);
    std::vector<TLogItem> items;
    items.reserve(records.size() / LogRecordSize);
    for (std::size_t at = 0; at + LogRecordSize <= records.size(); at += LogRecordSize)
        items.push_back(DecodeLogRecord(records.substr(at, LogRecordSize)));
    return items;
}

}  // namespace logging
