#include "app/ProcessSignals.h"

#include <pthread.h>

namespace {

// What the program inherited, for the children it starts; written once, before any thread.
sigset_t gInheritedMask;
struct sigaction gInheritedPipeAction;

// Runs in the child right after fork(), where only async-signal-safe calls are allowed. A
// program started from here (the database console) would otherwise ignore Ctrl-C and SIGTERM.
void RestoreInheritedInChild() {
    sigaction(SIGPIPE, &gInheritedPipeAction, nullptr);
    sigprocmask(SIG_SETMASK, &gInheritedMask, nullptr);  // async-signal-safe, unlike pthread_'s
}

}  // namespace

sigset_t TerminationSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

void SetUpProcessSignals() {
    const sigset_t termination = TerminationSignalSet();
    pthread_sigmask(SIG_BLOCK, &termination, &gInheritedMask);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &gInheritedPipeAction);
    pthread_atfork(nullptr, nullptr, RestoreInheritedInChild);
}
