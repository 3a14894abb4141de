// The self-update at the start of the window, as the program runs it: against the configured
// update server, with the key the build trusts, and cancelled by a termination signal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/TerminationRequests.h"
#include "app/UpdateurFrm.h"
#include "platform/Dialogs.h"

class StartUpdate {
public:
    StartUpdate(TerminationRequests& aTermination, platform::Dialogs& aDialogs,
                std::vector<std::string> aParameters);

    // Returns when the program goes on; throws ProgramExit when it must end. A termination
    // signal while the update window shows cancels its worker and ends the program with
    // 128 + the signal's number, without the question a cancel asks.
    void operator()();

private:
    // Requests that come before or after the update window wait for the main window.
    void Watch(Tfrm_Updateur* aWindow);

    TerminationRequests& fTermination;
    platform::Dialogs& fDialogs;
    std::vector<std::string> fParameters;
    std::optional<int> fSignal;
};
