// The update window and the check at the start of the window, against an update server on
// 127.0.0.1. This test program carries a version block of its own (OriginalFileName
// "update_window_tests"), which the check reads as the running program's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <future>

#include "LocalHttpServer.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "WorkerTestSupport.h"
#include "app/UpdateurFrm.h"

namespace {

using namespace std::chrono_literals;
using platform::DialogResult;

const char* const ContinueQuestion = "\r\nVoulez-vous continuer avec la version non à jour ?";

class UpdateWindowTest : public testing::Test {
protected:
    UpdateWindowTest() {
        fSettings.serverUrl = fServer.Url();
        fSettings.executable = fFolder.file("update_window_tests");
    }

    // The check's outcome: the exit code it ended the program with, or none when it went on.
    std::optional<int> Check(const UpdateCheckHooks& aHooks = {}) {
        try {
            DoUpdateCheck(true, true, false, fSettings, fClock, fDialogs, aHooks);
            return std::nullopt;
        } catch (const ProgramExit& exit) {
            return exit.exitCode;
        }
    }

    testsupport::TempDir fFolder;
    testsupport::LocalHttpServer fServer;
    testsupport::RecordingClock fClock;
    testsupport::ScriptedDialogs fDialogs;
    UpdateSettings fSettings;
};

TEST_F(UpdateWindowTest, LooksAsTheTechnicianKnowsIt) {
    Tfrm_Updateur window(fSettings, fClock, fDialogs);
    EXPECT_EQ(window.windowTitle().toStdString(), "Updateur");
    EXPECT_EQ(window.size(), QSize(452, 64));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(window.cursor().shape(), Qt::BusyCursor);
    const auto* label = window.findChild<QLabel*>("lbl_Etape");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->size(), QSize(355, 25));
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    const auto* cancel = window.findChild<QPushButton*>("btn_Annuler");
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text().toStdString(), "&Annuler");
    EXPECT_EQ(cancel->size(), QSize(75, 25));
    EXPECT_EQ(window.findChild<QProgressBar*>("pb_Progress")->size(), QSize(436, 17));
}

TEST_F(UpdateWindowTest, UpToDateProgramGoesOnWithoutAWord) {
    fServer.Serve("/outils/versions.txt", "update_window_tests=0.0.0.1\r\n");
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_TRUE(fDialogs.messageRequests.empty());
}

TEST_F(UpdateWindowTest, ServerThatRefusesGoesOnSilently) {
    fSettings.serverUrl = testsupport::RefusingUrl();
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_TRUE(fDialogs.messageRequests.empty());
}

// A manifest without the program's line is an error: the technician may go on or stop.
TEST_F(UpdateWindowTest, ErrorAsksWhetherToGoOn) {
    fServer.Serve("/outils/versions.txt", "orvanta=9.9.9.9\r\n");
    fDialogs.messageAnswers = {DialogResult::Yes, DialogResult::No};
    EXPECT_EQ(Check(), std::nullopt);
    EXPECT_EQ(Check(), 9999);
    ASSERT_EQ(fDialogs.messageRequests.size(), 2u);
    EXPECT_EQ(fDialogs.messageRequests[0].text,
              std::string("Erreur lors de la mise-à-jour.") + ContinueQuestion);
    EXPECT_EQ(fDialogs.messageRequests[0].buttons, platform::DialogButtons::YesNo);
    EXPECT_EQ(fDialogs.messageRequests[0].icon, platform::DialogIcon::Error);
}

// The cancel button stops a download that hangs at once, keeping what arrived; the window
// refuses to close while its worker runs.
class SlowUpdateServer : public UpdateWindowTest {
protected:
    SlowUpdateServer() {
        fServer.Serve("/outils/versions.txt", "update_window_tests=99.0.0.0\r\n");
        // The server outlives this fixture's members: its handlers hold their own future.
        fServer.Server().Get("/outils/Linux64/update_window_tests",
                             [released = fReleased](const httplib::Request&,
                                                    httplib::Response& aResponse) {
                                 aResponse.set_content_provider(
                                     1'000'000, "application/octet-stream",
                                     [released](std::size_t, std::size_t, httplib::DataSink&) {
                                         released.wait_for(30s);
                                         return false;
                                     });
                             });
    }
    ~SlowUpdateServer() override { fRelease.set_value(); }

    // Presses the window's cancel button once its download has begun.
    UpdateCheckHooks CancelWhenDownloading(std::function<void(Tfrm_Updateur&)> aPress) {
        return {[this, aPress](Tfrm_Updateur* aWindow) {
                    if (!aWindow) return;
                    auto* timer = new QTimer(aWindow);
                    QObject::connect(timer, &QTimer::timeout, aWindow, [aWindow, aPress, timer] {
                        const QString step = aWindow->findChild<QLabel*>("lbl_Etape")->text();
                        if (step != QString::fromUtf8("Téléchargement du nouveau fichier.")) return;
                        timer->stop();
                        EXPECT_FALSE(aWindow->close());  // refused while the worker runs
                        aPress(*aWindow);
                    });
                    timer->start(20);
                },
                {}};
    }

    std::promise<void> fRelease;
    std::shared_future<void> fReleased = fRelease.get_future().share();
};

TEST_F(SlowUpdateServer, CancelAsksWhetherToGoOnAndNoEndsTheProgram) {
    fDialogs.messageAnswers = {DialogResult::No};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Check(CancelWhenDownloading([](Tfrm_Updateur& aWindow) {
                  aWindow.findChild<QPushButton*>("btn_Annuler")->click();
              })),
              9998);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    ASSERT_EQ(fDialogs.messageRequests.size(), 1u);
    EXPECT_EQ(fDialogs.messageRequests[0].text,
              std::string("Vous avez annulé la mise-à-jour.") + ContinueQuestion);
}

// A termination signal cancels the worker like the button, and ends the program without the
// question.
TEST_F(SlowUpdateServer, SignalEndsTheProgramWithoutTheQuestion) {
    std::optional<int> signal;
    UpdateCheckHooks hooks = CancelWhenDownloading([&](Tfrm_Updateur& aWindow) {
        signal = SIGTERM;
        aWindow.btn_AnnulerClick();
    });
    hooks.signalled = [&] { return signal; };
    EXPECT_EQ(Check(hooks), 128 + SIGTERM);
    EXPECT_TRUE(fDialogs.messageRequests.empty());
}

}  // namespace
