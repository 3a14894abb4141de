// The update window: shown at every start of the window while the update worker asks the
// update server for a newer build, fetches it and hands over to it.
#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "app/QtProgressBar.h"
#include "app/QtUiDispatcher.h"
#include "platform/Dialogs.h"
#include "update/UpdateThread.h"

class QLabel;
class QProgressBar;
class QPushButton;

// How the update window closed, from the worker's outcome.
enum class UpdateWindowResult { Ok, Yes, Cancel, No };
UpdateWindowResult WindowResultOf(std::int32_t aOutcome);

class Tfrm_Updateur final : public QDialog {
    Q_OBJECT

public:
    Tfrm_Updateur(UpdateSettings aSettings, platform::Clock& aClock, platform::Dialogs& aDialogs);
    ~Tfrm_Updateur() override;

    bool ForceMaj = false;
    UpdateWindowResult WindowResult() const { return fResult; }
    bool Running() const { return FThread != nullptr; }
    void btn_AnnulerClick();

protected:
    void showEvent(QShowEvent* aEvent) override;
    void closeEvent(QCloseEvent* aEvent) override;
    void reject() override;

private:
    void WMStartUpdate();
    void UpdateEtape();
    void CloseWith(UpdateWindowResult aResult);

    UpdateSettings fSettings;
    platform::Clock& fClock;
    platform::Dialogs& fDialogs;
    QtUiDispatcher fDispatcher;
    QLabel* lbl_Etape;
    QPushButton* btn_Annuler;
    QProgressBar* pb_Progress;
    std::unique_ptr<QtProgressBar> fProgress;
    std::unique_ptr<TUpdateThread> FThread;
    UpdateWindowResult fResult = UpdateWindowResult::Cancel;
    bool fStarted = false;
};

// Ends the program with exitCode once the stack has unwound: the next process of an update
// runs already, or the technician refused to go on without the update.
struct ProgramExit {
    int exitCode;
};

inline constexpr int ExitHandedOver = 9990;
inline constexpr int ExitCancelled = 9998;
inline constexpr int ExitUpdateFailed = 9999;

// The check at the start of the window: returns when the program goes on, throws ProgramExit
// when it must end. aWindowOpen, when given, is told of the update window while it shows (so
// that a termination signal can cancel it); a signal that cancelled it is returned by
// aSignalled, which ends the program without a question.
struct UpdateCheckHooks {
    std::function<void(Tfrm_Updateur*)> windowOpen;
    std::function<std::optional<int>()> signalled;
};
void DoUpdateCheck(bool aMayContinue, bool aShowMessages, bool aForceMaj,
                   const UpdateSettings& aSettings, platform::Clock& aClock,
                   platform::Dialogs& aDialogs, const UpdateCheckHooks& aHooks = {});
