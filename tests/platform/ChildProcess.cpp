/*
 * Starts real child processes for tests through forkReady, which forks, lets the child apply its
 * ChildOptions and blocks the parent on a pipe until the child closes its write end. Fork runs a
 * function and exits with its result, Spawn executes a program, and RunUnprivileged runs a body as
 * user nobody and returns its exit code. A ChildProcess kills and reaps its child on destruction
 * unless it was reaped already.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

constexpr uid_t NobodyId = 65534;

// Only root can give its rights up, so other users run on unchanged. Groups are cleared and the
// group is set before the user, since a process that is already nobody may not change them; any
// failure exits with 125.
void dropRights() {
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyId) != 0 || ::setuid(NobodyId) != 0)
        ::_exit(125);
}

void setUp(const ChildOptions& aOptions) {
    if (aOptions.ignoreTerm) ::signal(SIGTERM, SIG_IGN);
    // Set after ignoreTerm, so a handler given together with it wins.
    if (aOptions.termHandler) ::signal(SIGTERM, aOptions.termHandler);
    if (aOptions.unprivileged) dropRights();
}

// Forks a child that sets itself up as asked and then runs aRun; returns once the set-up is
// done, so the test never signals or watches a child that is not ready yet.
pid_t forkReady(const ChildOptions& aOptions, const std::function<void()>& aRun) {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    // Closing the write end after set-up is what wakes the parent. If aRun returns, as after a
    // failed execvp, the child exits with 127 instead of running on as the test.
    if (pid == 0) {
        ::close(ready[0]);
        setUp(aOptions);
        ::close(ready[1]);
        aRun();
        ::_exit(127);
    }
    ::close(ready[1]);
    char ignored;
    // The read ends only at end of file, once no write end is open, which after a failed fork is
    // at once; EINTR retries.
    while (::read(ready[0], &ignored, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    if (pid < 0) throw std::runtime_error("fork failed");
    return pid;
}

}  // namespace

ChildProcess ChildProcess::Fork(std::function<int()> aBody, ChildOptions aOptions) {
    return ChildProcess(forkReady(aOptions, [&] { ::_exit(aBody()); }));
}

namespace {

// Each child polls its own copy of this flag, which its SIGTERM handler sets; sig_atomic_t keeps
// that write valid inside a handler.
volatile sig_atomic_t stopAsked = 0;

void askStop(int) {
    stopAsked = 1;
}

}  // namespace

ChildProcess ChildProcess::ForkEndingSlowlyOnTerm(unsigned aDelayMs, int aExitCode) {
    return Fork(
        [=] {
            while (!stopAsked) ::usleep(10'000);
            ::usleep(aDelayMs * 1000);
            return aExitCode;
        },
        {.termHandler = askStop});
}

ChildProcess ChildProcess::Spawn(const std::vector<std::string>& aArguments,
                                 ChildOptions aOptions) {
    std::vector<char*> argv;
    for (const std::string& argument : aArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return ChildProcess(forkReady(aOptions, [&] { ::execvp(argv[0], argv.data()); }));
}

// Marking the source reaped keeps its destructor from killing the child this object now owns.
ChildProcess::ChildProcess(ChildProcess&& aOther) noexcept
    : fPid(aOther.fPid), fReaped(aOther.fReaped) {
    aOther.fReaped = true;
}

ChildProcess::~ChildProcess() {
    if (fReaped) return;
    ::kill(fPid, SIGKILL);
    Reap();
}

int ChildProcess::Reap() {
    int status = 0;
    while (::waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
    }
    fReaped = true;
    return status;
}

bool ChildProcess::HasEnded() {
    if (fReaped) return true;
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child runs and -1 on error; only fPid means it
    // ended, and its status is dropped.
    if (::waitpid(fPid, &status, WNOHANG) != fPid) return false;
    fReaped = true;
    return true;
}

int RunUnprivileged(const std::function<int()>& aBody) {
    ChildProcess child = ChildProcess::Fork(
        [&] {
            try {
                return aBody();
            } catch (...) {
                // An escaping exception becomes exit code 126 instead of unwinding the forked
                // test.
                return 126;
            }
        },
        {.unprivileged = true});
    const int status = child.Reap();
    // A child ended by a signal gives -1, not its signal number.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
