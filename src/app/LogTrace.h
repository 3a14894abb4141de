// The dated trace of the window: when the logging facility's configuration file lies beside
// the executable, the process's log is opened at start and receives every journal line and
// every failure that reaches the top-level handler. Without that file the log stays closed.
#pragma once

#include <string>

#include "platform/PlatformServices.h"

// Opens GlobalLog when its configuration file exists; false when it does not or when the
// facility refuses it (the program then runs on without a trace).
bool OpenTraceWhenConfigured();

// Hands the window's journal lines and failures to GlobalLog; for an opened trace only.
void RouteWindowTrace(platform::PlatformServices& aServices);
