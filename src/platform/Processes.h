// The running processes: their list with the executable each one runs, and waits for a
// process to end.
#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace platform {

struct TProcessInfo {
    std::uint32_t PID = 0;
    std::string Name;  // the executable's file name, without folder
    std::string Cmd;   // the executable's full path; no arguments

    void Initialize(std::uint32_t aPid, std::string aName, std::string aCmd) {
        PID = aPid;
        Name = std::move(aName);
        Cmd = std::move(aCmd);
    }
};

// Appends the running processes to aList, in ascending order of their numbers and at most
// 2048 of them. A process whose executable cannot be read is listed with empty texts.
// 0 on success; the system's error code when the processes cannot be enumerated; -1 when a
// failure interrupts the filling, the entries appended so far staying in aList.
int GetProcessList(std::vector<TProcessInfo>& aList);

// The executable of process aPid: its full path as the system reports it, which ends in
// " (deleted)" once the file was removed or replaced, and its file name. Paths are kept
// whole, however long. False with both texts empty when the process cannot be read (ended,
// or another user's without the rights to see it).
bool GetProcessNames(std::uint32_t aPid, std::string& aName, std::string& aCmd);

// An open process, to wait on; closed with the object.
class ProcessHandle {
public:
    // Takes over aFd, the system's descriptor of the process.
    explicit ProcessHandle(int aFd) : fFd(aFd) {}
    ProcessHandle(ProcessHandle&& aOther) noexcept;
    ProcessHandle& operator=(ProcessHandle&& aOther) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;
    ~ProcessHandle();

    int get() const { return fFd; }

private:
    int fFd;
};

// None when the process does not exist or cannot be opened.
std::optional<ProcessHandle> OpenProcessHandle(std::uint32_t aPid);

// Waits, aStepMs at a time, until the process ends or aStop is requested, and closes the
// handle. Returns the exit code of the process; -1 when it cannot be read (a process that
// is not our child, or one killed by a signal, has none to read) or when aStop ended the
// wait; the system's error code when waiting failed. Our own child is reaped by the wait.
// aNoPump is there for platforms whose waiting thread runs an event loop between steps;
// here no waiting thread has one, and it changes nothing.
int WaitForProcessHandle(ProcessHandle&& aHandle, bool aNoPump, std::uint32_t aStepMs,
                         std::stop_token aStop = {});

// The same for process aPid, without its result; returns at once when the process cannot
// be opened, as if it had already ended.
void WaitForProcessId(std::uint32_t aPid, bool aNoPump, std::uint32_t aStepMs,
                      std::stop_token aStop = {});

}  // namespace platform
