/*
 * Runs the update worker behind a small fixed window. Once shown, it starts TUpdateThread and
 * turns short nested event loops until the worker finishes, so its steps, progress and the cancel
 * button are served meanwhile; the outcome then becomes an UpdateWindowResult and closes the
 * window. While FThread exists, closing and Escape are refused. DoUpdateCheck runs the window
 * modally and turns its result into a return or a ProgramExit.
 */
#include "app/UpdateurFrm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "app/TerminationRequests.h"

namespace {

constexpr int ClientWidth = 452;
constexpr int ClientHeight = 64;
constexpr int WaitStepMilliseconds = 100;

std::string CancelText() {
    return "Vous avez annulé la mise-à-jour.";
}
std::string FailureText() {
    return "Erreur lors de la mise-à-jour.";
}

}  // namespace

// Outcomes other than the four listed, failures among them, give No.
UpdateWindowResult WindowResultOf(std::int32_t aOutcome) {
    switch (aOutcome) {
        case UpToDate:
        case CopyDeleted:
            return UpdateWindowResult::Ok;
        case NextProcessStarted:
            return UpdateWindowResult::Yes;
        case Cancelled:
            return UpdateWindowResult::Cancel;
        default:
            return UpdateWindowResult::No;
    }
}

Tfrm_Updateur::Tfrm_Updateur(UpdateSettings aSettings, platform::Clock& aClock,
                             platform::Dialogs& aDialogs)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      fSettings(std::move(aSettings)),
      fClock(aClock),
      fDialogs(aDialogs) {
    setObjectName("frm_Updateur");
    setWindowTitle("Updateur");
    setFont(QFont("Tahoma", 8));
    setFixedSize(ClientWidth, ClientHeight);
    setCursor(Qt::BusyCursor);

    lbl_Etape = new QLabel(this);
    lbl_Etape->setObjectName("lbl_Etape");
    lbl_Etape->setGeometry(8, 8, 355, 25);
    lbl_Etape->setAlignment(Qt::AlignCenter);
    QFont bold = font();
    bold.setBold(true);
    lbl_Etape->setFont(bold);
    lbl_Etape->setStyleSheet("color: #800000;");  // maroon

    btn_Annuler = new QPushButton("&Annuler", this);
    btn_Annuler->setObjectName("btn_Annuler");
    btn_Annuler->setGeometry(369, 8, 75, 25);
    connect(btn_Annuler, &QPushButton::clicked, this, &Tfrm_Updateur::btn_AnnulerClick);

    pb_Progress = new QProgressBar(this);
    pb_Progress->setObjectName("pb_Progress");
    pb_Progress->setGeometry(8, 40, 436, 17);
    pb_Progress->setTextVisible(false);
    // The worker sees the bar only through this wrapper, whose calls are queued to this thread and
    // dropped once the bar is gone.
    fProgress = std::make_unique<QtProgressBar>(pb_Progress);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

Tfrm_Updateur::~Tfrm_Updateur() = default;

// The work starts once the window shows, so that its steps reach the screen.
void Tfrm_Updateur::showEvent(QShowEvent* aEvent) {
    QDialog::showEvent(aEvent);
    // fStarted keeps a second show from starting a second worker.
    if (fStarted) return;
    fStarted = true;
    // The zero timer lets showEvent return and the window paint before the waiting loop starts.
    QTimer::singleShot(0, this, &Tfrm_Updateur::WMStartUpdate);
}

void Tfrm_Updateur::WMStartUpdate() {
    FThread = std::make_unique<TUpdateThread>(
        [this] { UpdateEtape(); },
        [this](const std::string& aMessage) { fDialogs.showError(aMessage); }, fProgress.get(),
        ForceMaj, fSettings, fDispatcher, fClock);
    // The window serves its events, the worker's steps among them, between two looks.
    while (!FThread->Finished()) {
        // Cancel clicks and termination responses run inside this loop, so FThread->Cancel()
        // reaches the worker while it is waited for.
        QEventLoop step;
        QTimer::singleShot(WaitStepMilliseconds, &step, &QEventLoop::quit);
        step.exec();
    }
    const std::int32_t outcome = FThread->ReturnValue();
    // The worker goes first: UpdateEtape then clears the label, and closeEvent and reject let the
    // window close again.
    FThread.reset();
    UpdateEtape();
    CloseWith(WindowResultOf(outcome));
}

void Tfrm_Updateur::UpdateEtape() {
    lbl_Etape->setText(FThread ? QString::fromStdString(FThread->EtapeLibelle()) : QString());
}

void Tfrm_Updateur::CloseWith(UpdateWindowResult aResult) {
    fResult = aResult;
    // done() ends exec() with the enum's int value; fResult keeps the typed value for
    // WindowResult().
    done(int(aResult));
}

void Tfrm_Updateur::btn_AnnulerClick() {
    if (FThread) {
        // A running worker is only asked to stop; the window closes later with the result of its
        // outcome, Cancel when it reports Cancelled.
        FThread->Cancel();
        return;
    }
    CloseWith(UpdateWindowResult::Cancel);
}

void Tfrm_Updateur::closeEvent(QCloseEvent* aEvent) {
    if (FThread) {
        aEvent->ignore();
        return;
    }
    QDialog::closeEvent(aEvent);
}

// Escape asks to close like the title bar would.
void Tfrm_Updateur::reject() {
    // Without a worker, reject ends the dialog and fResult keeps its last value, Cancel unless
    // CloseWith set another.
    if (!FThread) QDialog::reject();
}

namespace {

// The question after a cancelled or failed update; true when the program goes on.
bool GoOnAfter(const std::string& aText, int aExitCode, bool aMayContinue, bool aShowMessages,
               platform::Dialogs& aDialogs) {
    platform::MessageBoxRequest request;
    request.title = "Erreur";
    request.icon = platform::DialogIcon::Error;
    // When the program may not go on, the message shows only if messages are wanted, and the exit
    // is thrown either way.
    if (!aMayContinue) {
        if (aShowMessages) {
            request.text = aText;
            aDialogs.messageBox(request);
        }
        throw ProgramExit{aExitCode};
    }
    if (!aShowMessages) return true;
    request.text = aText + "\r\nVoulez-vous continuer avec la version non à jour ?";
    request.buttons = platform::DialogButtons::YesNo;
    if (aDialogs.messageBox(request) == platform::DialogResult::Yes) return true;
    throw ProgramExit{aExitCode};
}

}  // namespace

void DoUpdateCheck(bool aMayContinue, bool aShowMessages, bool aForceMaj,
                   const UpdateSettings& aSettings, platform::Clock& aClock,
                   platform::Dialogs& aDialogs, const UpdateCheckHooks& aHooks) {
    Tfrm_Updateur window(aSettings, aClock, aDialogs);
    window.ForceMaj = aForceMaj;
    // The hook holds the window's address only between these two calls, while exec() runs.
    if (aHooks.windowOpen) aHooks.windowOpen(&window);
    window.exec();
    if (aHooks.windowOpen) aHooks.windowOpen(nullptr);
    // A signal overrides the window's result: SIGTERM (15) ends with status 143, with no question
    // asked.
    if (aHooks.signalled)
        if (const std::optional<int> signal = aHooks.signalled())
            throw ProgramExit{ExitStatusAfterSignal(*signal)};
    switch (window.WindowResult()) {
        case UpdateWindowResult::Ok:
            return;
        case UpdateWindowResult::Yes:
            throw ProgramExit{ExitHandedOver};
        case UpdateWindowResult::Cancel:
            GoOnAfter(CancelText(), ExitCancelled, aMayContinue, aShowMessages, aDialogs);
            return;
        case UpdateWindowResult::No:
            GoOnAfter(FailureText(), ExitUpdateFailed, aMayContinue, aShowMessages, aDialogs);
            return;
    }
}
