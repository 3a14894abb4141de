// Real child processes for tests that stop, signal or watch processes, and a way to run a
// check as a user without root's rights (tests run as root, which every file lets write).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// How a started child treats SIGTERM and whose rights it has. Starting a child returns only
// once it is set up so, and the test can signal it at once.
struct ChildOptions {
    bool ignoreTerm = false;
    void (*termHandler)(int) = nullptr;
    bool unprivileged = false;  // drops root's rights to those of user nobody
};

// A child process that the test started. It is killed and reaped with the object unless
// the test reaped it first.
class ChildProcess {
public:
    // Runs aBody in a forked copy of the test, which exits with its result.
    static ChildProcess Fork(std::function<int()> aBody, ChildOptions aOptions = {});
    // A child that plays a service finishing its work when asked to stop: it ends
    // aDelayMs after SIGTERM, with exit code aExitCode.
    static ChildProcess ForkEndingSlowlyOnTerm(unsigned aDelayMs, int aExitCode);
    // Executes aArguments, the program found on the PATH.
    static ChildProcess Spawn(const std::vector<std::string>& aArguments,
                              ChildOptions aOptions = {});

    ChildProcess(ChildProcess&& aOther) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess();

    pid_t pid() const { return fPid; }
    // Waits for the child to end and returns its wait status.
    int Reap();
    // True once the child has ended (it is reaped then).
    bool HasEnded();

private:
    explicit ChildProcess(pid_t aPid) : fPid(aPid) {}

    pid_t fPid = 0;
    bool fReaped = false;
};

// Runs aBody in a forked copy of the test with the rights of user nobody and returns its
// exit code (-1 when it did not exit normally).
int RunUnprivileged(const std::function<int()>& aBody);

}  // namespace testsupport
