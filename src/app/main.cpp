// Orvanta: start-up in the order the modules depend on each other, and the command line.
#include <QTimer>
#include <cstdlib>
#include <iostream>

#include "app/AppCommandLine.h"
#include "app/CommandLineDialogs.h"
#include "app/HeadlessDialogs.h"
#include "app/MainFrm_KIVOBascule.h"
#include "app/OrvantaApplication.h"
#include "app/QtDialogs.h"
#include "app/WindowReport.h"
#include "database/uDataMod.h"
#include "passwords/uPasswordManager.h"
#include "platform/LocaleSettings.h"
#include "platform/WorkerThread.h"
#include "services/UWMI.h"

namespace {

// The password store lives from start-up to exit, like the modules created before the window.
struct PasswordStoreLifetime {
    PasswordStoreLifetime() { CreatePasswordManager(); }
    ~PasswordStoreLifetime() { FreePasswordManager(); }
    PasswordStoreLifetime(const PasswordStoreLifetime&) = delete;
    PasswordStoreLifetime& operator=(const PasswordStoreLifetime&) = delete;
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

int RunReport(TForm22& window, const AppOptions& options) {
    window.RunGuarded([&] { window.ChooseDatabase(*options.report); });
    if (options.screenshot) SaveScreenshot(window, *options.screenshot);
    std::cout << WindowReportJson(window) << std::endl;
    return 0;
}

// Who answers the window's questions: the user, nobody, or the command line.
platform::Dialogs& DialogsFor(const AppOptions& options, QtDialogs& windowDialogs,
                              HeadlessDialogs& headlessDialogs,
                              CommandLineDialogs& commandLineDialogs) {
    if (options.action) return commandLineDialogs;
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

int RunAction(TForm22& window, const AppOptions& options) {
    window.RunGuarded([&] { window.ChooseDatabase(*options.actionPath); });
    bool ran = false;
    window.RunGuarded([&] { ran = RunWindowAction(window, *options.action); });
    // The report must show what the worker and its completion handler journaled.
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
    if (options.screenshot) SaveScreenshot(window, *options.screenshot);
    std::cout << WindowReportJson(window) << std::endl;
    return ran ? 0 : ActionRefused;
}

int RunWindow(OrvantaApplication& application, TForm22& window, const AppOptions& options) {
    window.show();
    if (options.database) {
        QTimer::singleShot(0, &window, [&window, &options] {
            window.RunGuarded([&] { window.ChooseDatabase(*options.database); });
            if (options.screenshot) SaveScreenshot(window, *options.screenshot);
        });
    }
    const int exitCode = application.exec();
    // Workers still running go on to their end; their hand-overs are served meanwhile.
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
    return exitCode;
}

}  // namespace

int main(int argc, char* argv[]) {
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
    UseOffscreenWithoutDisplay();
    OrvantaApplication application(argc, argv);
    // Qt adopts the environment's locale for the C library too; ours comes after it.
    platform::InitLocaleFromEnvironment();

    // The modules in the order they depend on each other; they go in the reverse order.
    VGSE.Init();
    const PasswordStoreLifetime passwords;
    TDataMod dataMod;
    QtDialogs windowDialogs;
    HeadlessDialogs headlessDialogs;
    CommandLineDialogs commandLineDialogs(std::cin, options.yes);
    TForm22 window(dataMod,
                   DialogsFor(options, windowDialogs, headlessDialogs, commandLineDialogs));
    windowDialogs.setOwner(&window);
    application.setFailureHandler(
        [&window](const std::string& message) { window.ReportFailure(message); });
    if (options.action) return RunAction(window, options);
    return options.report ? RunReport(window, options) : RunWindow(application, window, options);
}
