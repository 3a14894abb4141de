/*
 * Runs the start-up update check against the configured server, wiring the termination signals to
 * the update window's cancel button while that window shows. fSignal records the signal that
 * cancelled it, and DoUpdateCheck reads it back through the hook to end the program.
 */
#include "app/StartUpdate.h"

#include "platform/Paths.h"
#include "update/UpdateSignature.h"

StartUpdate::StartUpdate(TerminationRequests& aTermination, platform::Dialogs& aDialogs,
                         std::vector<std::string> aParameters)
    : fTermination(aTermination), fDialogs(aDialogs), fParameters(std::move(aParameters)) {}

void StartUpdate::operator()() {
    const std::string server = ConfiguredUpdateServer();
    // Without a configured server no check runs and the program goes on.
    if (server == NoUpdateServer) return;
    const UpdateSettings settings{server, fParameters, platform::RunningExecutablePath(),
                                  std::string(update::EmbeddedUpdatePublicKey())};
    DoUpdateCheck(true, true, false, settings, platform::SystemClock(), fDialogs,
                  {[this](Tfrm_Updateur* aWindow) { Watch(aWindow); }, [this] { return fSignal; }});
}

void StartUpdate::Watch(Tfrm_Updateur* aWindow) {
    if (!aWindow) {
        fTermination.StopListening();
        return;
    }
    fTermination.Listen([this, aWindow](int aSignal) {
        // Only the first signal cancels; later ones are ignored.
        if (fSignal) return;
        fSignal = aSignal;
        aWindow->btn_AnnulerClick();
    });
}
