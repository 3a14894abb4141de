// The program's signal set-up. The database client library takes over the handlers of SIGINT
// and SIGTERM at its first attachment, so those requests never reach a handler: they stay
// blocked in every thread and are read from the event loop (see TerminationRequests).
#pragma once

#include <signal.h>

// SIGINT, SIGTERM and SIGHUP: a user, a terminal or a service manager asking the program to end.
sigset_t TerminationSignalSet();

// Call first in main, before any library starts a thread, so that every thread inherits the
// mask. Also ignores SIGPIPE: a peer closing a pipe or socket must never end the program. A
// child started by fork() gets back the mask and the SIGPIPE handling the program started
// with, before it runs anything.
void SetUpProcessSignals();
