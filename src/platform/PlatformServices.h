// What the window and its actions ask of the machine, handed in as one set: whoever builds it
// chooses the implementations, so the logic never picks one on its own and a test hands in
// implementations over its own folders.
#pragma once

#include <functional>
#include <string>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Instrumentation.h"
#include "platform/Registry.h"
#include "platform/ServiceManager.h"

namespace platform {

// The objects live at least as long as the set. The service manager serves the thread that
// runs the actions.
struct PlatformServices {
    Dialogs& dialogs;
    Clock& clock;
    InstrumentationProvider& instrumentation;
    ServiceManager& serviceManager;
    Registry& registry;
    // Run as the window is created, before anything else of it: the self-update. It may end
    // the program by throwing. None: no check (the commands without a window, the tests).
    std::function<void()> updateCheck = {};
    // Told each journal line and each failure shown to the user, for a trace kept elsewhere.
    // None: no trace.
    std::function<void(const std::string&)> traceJournalLine = {};
    std::function<void(const std::string&)> traceFailure = {};
};

}  // namespace platform
