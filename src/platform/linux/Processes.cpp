// The processes as the proc file system shows them, and waits on process descriptors: a
// descriptor stays bound to its process, where a number could be reused once it has ended.
#include "platform/Processes.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

#include "platform/Paths.h"
#include "platform/linux/ProcessNumbers.h"

namespace platform {
namespace {

constexpr std::size_t MaxListedProcesses = 2048;

// waitid's selection by process descriptor (Linux 5.4), which the C library's headers may
// not name yet.
constexpr idtype_t ByProcessDescriptor = idtype_t(3);

std::optional<std::uint32_t> processNumber(const char* aName) {
    const char* const end = aName + std::strlen(aName);
    std::uint32_t number = 0;
    const auto [next, error] = std::from_chars(aName, end, number);
    if (error != std::errc() || next == aName || next != end) return std::nullopt;
    return number;
}

struct FolderCloser {
    void operator()(DIR* aFolder) const { ::closedir(aFolder); }
};

// Reaps our own child and returns its exit code. Another parent's process cannot be reaped
// here, so its code is not ours to read: -1, as for a process that a signal ended.
int exitCode(const ProcessHandle& aProcess) {
    siginfo_t info{};
    while (::waitid(ByProcessDescriptor, id_t(aProcess.get()), &info, WEXITED) != 0)
        if (errno != EINTR) return -1;
    return info.si_code == CLD_EXITED ? info.si_status : -1;
}

}  // namespace

namespace posix {

int ListProcessNumbers(const std::string& aFolder, std::size_t aLimit,
                       std::vector<std::uint32_t>& aNumbers) {
    const std::unique_ptr<DIR, FolderCloser> folder(::opendir(aFolder.c_str()));
    if (!folder) return errno;
    aNumbers.clear();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(folder.get());
        if (!entry && errno != 0) return errno;
        if (!entry) break;
        if (const std::optional<std::uint32_t> number = processNumber(entry->d_name))
            aNumbers.push_back(*number);
    }
    std::sort(aNumbers.begin(), aNumbers.end());
    if (aNumbers.size() > aLimit) aNumbers.resize(aLimit);
    return 0;
}

}  // namespace posix

int GetProcessList(std::vector<TProcessInfo>& aList) {
    try {
        std::vector<std::uint32_t> numbers;
        if (const int error = posix::ListProcessNumbers("/proc", MaxListedProcesses, numbers))
            return error;
        for (const std::uint32_t pid : numbers) {
            std::string name;
            std::string cmd;
            GetProcessNames(pid, name, cmd);
            TProcessInfo info;
            info.Initialize(pid, std::move(name), std::move(cmd));
            aList.push_back(std::move(info));
        }
        return 0;
    } catch (const std::exception&) {
        return -1;
    }
}

bool GetProcessNames(std::uint32_t aPid, std::string& aName, std::string& aCmd) {
    aName.clear();
    aCmd.clear();
    std::error_code error;
    const std::filesystem::path executable =
        std::filesystem::read_symlink("/proc/" + std::to_string(aPid) + "/exe", error);
    if (error) return false;
    aCmd = executable.string();
    aName = ExtractFileName(aCmd);
    return true;
}

ProcessHandle::ProcessHandle(ProcessHandle&& aOther) noexcept
    : fFd(std::exchange(aOther.fFd, -1)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& aOther) noexcept {
    if (this != &aOther) {
        if (fFd >= 0) ::close(fFd);
        fFd = std::exchange(aOther.fFd, -1);
    }
    return *this;
}

ProcessHandle::~ProcessHandle() {
    if (fFd >= 0) ::close(fFd);
}

std::optional<ProcessHandle> OpenProcessHandle(std::uint32_t aPid) {
    if (aPid == 0 || aPid > std::uint32_t(std::numeric_limits<pid_t>::max())) return std::nullopt;
    const long fd = ::syscall(SYS_pidfd_open, pid_t(aPid), 0U);
    if (fd < 0) return std::nullopt;
    return ProcessHandle(int(fd));
}

int WaitForProcessHandle(ProcessHandle&& aHandle, bool /*aNoPump*/, std::uint32_t aStepMs,
                         std::stop_token aStop) {
    const ProcessHandle process = std::move(aHandle);
    // poll() skips a negative descriptor and would wait for ever.
    if (process.get() < 0) return EBADF;
    const int step = int(std::min<std::uint32_t>(aStepMs, std::numeric_limits<int>::max()));
    for (;;) {
        pollfd entry{process.get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, step);
        if (ready > 0 && (entry.revents & POLLNVAL)) return EBADF;
        if (ready > 0) return exitCode(process);
        if (ready < 0 && errno != EINTR) return errno;
        if (aStop.stop_requested()) return -1;
    }
}

void WaitForProcessId(std::uint32_t aPid, bool aNoPump, std::uint32_t aStepMs,
                      std::stop_token aStop) {
    if (std::optional<ProcessHandle> process = OpenProcessHandle(aPid))
        WaitForProcessHandle(std::move(*process), aNoPump, aStepMs, std::move(aStop));
}

}  // namespace platform
