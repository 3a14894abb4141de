// Orvanta: start-up in the order the modules depend on each other, and the command line.
#include <unistd.h>

#include <QTimer>
#include <cstdlib>
#include <functional>
#include <iostream>

#include "app/AnalyseDialogs.h"
#include "app/AppCommandLine.h"
#include "app/CommandLineDialogs.h"
#include "app/HeadlessDialogs.h"
#include "app/InterruptibleInput.h"
#include "app/LogTrace.h"
#include "app/MainFrm_KIVOBascule.h"
#include "app/OrvantaApplication.h"
#include "app/ProcessSignals.h"
#include "app/QtDialogs.h"
#include "app/TerminationRequests.h"
#include "app/StartUpdate.h"
#include "app/WindowClosing.h"
#include "app/WindowReport.h"
#include "database/uDataMod.h"
#include "logging/uLog.h"
#include "passwords/uPasswordManager.h"
#include "platform/HttpTransport.h"
#include "platform/LocaleSettings.h"
#include "platform/Paths.h"
#include "platform/WorkerThread.h"
#include "platform/linux/LinuxPlatform.h"
#include "services/UWMI.h"

namespace {

// The password store lives from start-up to exit, like the modules created before the window.
struct PasswordStoreLifetime {
    PasswordStoreLifetime() { CreatePasswordManager(); }
    ~PasswordStoreLifetime() { FreePasswordManager(); }
    PasswordStoreLifetime(const PasswordStoreLifetime&) = delete;
    PasswordStoreLifetime& operator=(const PasswordStoreLifetime&) = delete;
};

// The process's log lives from start-up to exit, like the password store. On this system its
// sockets need no library to be started before it, nor shut down after it.
struct GlobalLogLifetime {
    GlobalLogLifetime() { logging::CreateGlobalLog(); }
    ~GlobalLogLifetime() { logging::FreeGlobalLog(); }
    GlobalLogLifetime(const GlobalLogLifetime&) = delete;
    GlobalLogLifetime& operator=(const GlobalLogLifetime&) = delete;
};

// A server reached over a remote shell has no screen: draw offscreen rather than fail.
void UseOffscreenWithoutDisplay() {
    const bool platformChosen = std::getenv("QT_QPA_PLATFORM") != nullptr;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (!platformChosen && !display) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void SaveScreenshot(TForm22& window, const std::string& file) {
    if (!window.grab().save(QString::fromStdString(file), "PNG"))
        window.ReportFailure("Impossible d'enregistrer la capture " + file);
}

// A command stopped by a termination signal says so by its exit status, as shells do.
int CommandExitStatus(TerminationRequests& termination, int completedStatus) {
    const std::optional<int> signal = termination.Collect();
    return signal ? ExitStatusAfterSignal(*signal) : completedStatus;
}

void PrintReport(TForm22& window, const AppOptions& options) {
    if (options.screenshot) SaveScreenshot(window, *options.screenshot);
    std::cout << WindowReportJson(window) << std::endl;
}

int RunReport(TForm22& window, const AppOptions& options, TerminationRequests& termination) {
    window.RunGuarded([&] { window.ChooseDatabase(*options.report); });
    PrintReport(window, options);
    return CommandExitStatus(termination, 0);
}

// Who answers the window's questions: the user, nobody, or the command line.
platform::Dialogs& DialogsFor(const AppOptions& options, QtDialogs& windowDialogs,
                              HeadlessDialogs& headlessDialogs,
                              CommandLineDialogs& commandLineDialogs,
                              AnalyseDialogs& analyseDialogs) {
    if (options.action) return commandLineDialogs;
    if (options.analyse) return analyseDialogs;
    if (options.report) return headlessDialogs;
    return windowDialogs;
}

// The button's own handler; false when the action stopped at one of its gates.
bool RunWindowAction(TForm22& window, AppAction action) {
    switch (action) {
        case AppAction::Grant:
            return window.BGrantClick();
        case AppAction::Clean:
            return window.BCleanClick();
        case AppAction::CleanDirs:
            return window.BCleanDirsClick();
    }
    return false;
}

constexpr int ActionRefused = 3;

// A termination request ends the command after the step in progress: a request that came
// during the choice leaves the action unrun; one during the action lets it, its worker and its
// completion finish. The report is printed either way.
int RunButtonCommand(TForm22& window, const AppOptions& options,
                     TerminationRequests& termination, const std::string& path,
                     const std::function<bool()>& pressButton) {
    window.RunGuarded([&] { window.ChooseDatabase(path); });
    bool ran = false;
    if (!termination.Collect()) window.RunGuarded([&] { ran = pressButton(); });
    // The report must show what the worker and its completion handler journaled.
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
    PrintReport(window, options);
    return CommandExitStatus(termination, ran ? 0 : ActionRefused);
}

int RunAction(TForm22& window, const AppOptions& options, TerminationRequests& termination) {
    return RunButtonCommand(window, options, termination, *options.actionPath,
                            [&] { return RunWindowAction(window, *options.action); });
}

int RunAnalyse(TForm22& window, const AppOptions& options, TerminationRequests& termination) {
    return RunButtonCommand(window, options, termination, *options.analyse,
                            [&] { return window.BShowGENERATORSClick(); });
}

// The window listens from its first event on, so a request never skips the database given on
// the command line. Closed on request, the window ends the program as its user would: status 0.
void StartWindow(TForm22& window, const AppOptions& options, TerminationRequests& termination) {
    termination.Listen([&window](int) { CloseWindowAsItsUser(window); });
    if (options.database) window.RunGuarded([&] { window.ChooseDatabase(*options.database); });
    if (options.screenshot) SaveScreenshot(window, *options.screenshot);
}

int RunWindow(OrvantaApplication& application, TForm22& window, const AppOptions& options,
              TerminationRequests& termination) {
    window.show();
    QTimer::singleShot(0, &window, [&window, &options, &termination] {
        StartWindow(window, options, termination);
    });
    const int exitCode = application.exec();
    // Workers still running go on to their end; their hand-overs are served meanwhile.
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
    return exitCode;
}

bool IsWindowRun(const AppOptions& options) {
    return !options.action && !options.report && !options.analyse;
}

// A command has nothing left to save once its report is out, so it ends there: the database
// client library's exit handlers would wait about 50 ms for threads it no longer needs.
// Sanitized builds take the long way, which runs the leak check at exit.
int EndCommand(int aStatus) {
    // The trace's last lines reach its file before the process ends.
    logging::FreeGlobalLog();
#if !defined(__SANITIZE_ADDRESS__)
    std::cout.flush();
    std::_Exit(aStatus);
#endif
    return aStatus;
}

}  // namespace

int main(int argc, char* argv[]) {
    SetUpProcessSignals();  // before Qt or the database client library starts a thread
    platform::StartHttpTransport();  // once, before any thread can download
    AppOptions options;
    try {
        options = ParseAppCommandLine({argv + 1, argv + argc});
    } catch (const AppUsageError& e) {
        std::cerr << "orvanta: " << e.what() << "\n\n" << AppUsage();
        return 1;
    }
    if (options.help) {
        std::cout << AppUsage();
        return 0;
    }
    if (options.version) {
        std::cout << AppVersionLine();
        return 0;
    }
    UseOffscreenWithoutDisplay();
    OrvantaApplication application(argc, argv);
    // Qt adopts the environment's locale for the C library too; ours comes after it.
    platform::InitLocaleFromEnvironment();
    TerminationRequests termination;

    // The modules in the order they depend on each other; they go in the reverse order.
    platform::LinuxPlatform machine;
    VGSE.Init(machine.Instrumentation());
    const GlobalLogLifetime globalLog;
    const bool traced = OpenTraceWhenConfigured();
    const PasswordStoreLifetime passwords;
    TDataMod dataMod;
    QtDialogs windowDialogs;
    HeadlessDialogs headlessDialogs;
    InterruptibleInput standardInputLines(STDIN_FILENO, termination.Descriptor());
    std::istream standardInput(&standardInputLines);
    CommandLineDialogs commandLineDialogs(standardInput, options.yes);
    AnalyseDialogs analyseDialogs(options.analyseIdent);
    platform::PlatformServices services = machine.Services(
        DialogsFor(options, windowDialogs, headlessDialogs, commandLineDialogs, analyseDialogs),
        platform::SystemClock());
    if (traced) RouteWindowTrace(services);
    if (IsWindowRun(options))
        services.updateCheck = StartUpdate(termination, windowDialogs, {argv + 1, argv + argc});
    std::unique_ptr<TForm22> created;
    try {
        created = std::make_unique<TForm22>(dataMod, services);
    } catch (const ProgramExit& exit) {
        return exit.exitCode;
    }
    TForm22& window = *created;
    windowDialogs.setOwner(&window);
    application.setFailureHandler(
        [&window](const std::string& message) { window.ReportFailure(message); });
    if (options.action) return EndCommand(RunAction(window, options, termination));
    if (options.analyse) return EndCommand(RunAnalyse(window, options, termination));
    if (options.report) return EndCommand(RunReport(window, options, termination));
    return RunWindow(application, window, options, termination);
}
