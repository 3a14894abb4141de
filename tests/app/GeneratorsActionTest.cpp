// The Show-generators action in the window, its range dialog, and its completion next to a
// running cleanup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>

#include "LocalHttpServer.h"
#include "ScriptedDialogs.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "WindowProbes.h"
#include "app/ChoixGenerateurFrm.h"
#include "app/MainFrm_KIVOBascule.h"
#include "generators/RangeChoice.h"
#include "passwords/uPasswordManager.h"
#include "platform/WorkerThread.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

namespace fs = std::filesystem;
using platform::DialogResult;
using testing::ElementsAre;

// Path served on the local rules host, which the fixture points the program at through the rules
// URL variable.
constexpr const char* RulesPath = "/maj/TESSARO/recupbase.ini";
// Answer scripted for the text-input dialog in the cleanup test.
const char* const Fallback = "tw3nty!k";

// Pauses wait until the test lets them go, so a cleanup can be held in the middle of its run.
class GateClock final : public platform::Clock {
public:
    // Blocks every pause until Open has been called. Once open, pauses return at once, because the
    // flag is never reset.
    void Sleep(std::uint32_t) override {
        std::unique_lock lock(fLock);
        fOpened.wait(lock, [this] { return fOpen; });
    }
    // The clock never advances, so elapsed times come out as zero, as in the 00:00 total that the
    // analysis journals.
    std::uint64_t TickCount() override { return 0; }
    // Sets the flag under the lock before notifying, so a waiter cannot miss the wake-up between
    // its check and its wait.
    void Open() {
        const std::lock_guard lock(fLock);
        fOpen = true;
        fOpened.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fOpened;
    bool fOpen = false;
};

// Waits for every worker to end while pumping the event loop, so work that workers hand back
// through events still runs. Each pump waits at most 100 ms for events.
void serveUntilWorkersEnd() {
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
}

class GeneratorsActionTest : public testing::Test {
protected:
    // Members are built in declaration order: system comes from dir, machine from system, and the
    // window takes services built from dialogs and clock, which all exist by then.
    GeneratorsActionTest()
        : system(dir.file("system")), machine(system), window(dataMod, machine.Services(dialogs, clock)) {
        // The password manager is global and is set up before any test uses the window. The
        // environment points the program at the local rules host and keeps temporary files inside
        // the test folder.
        fs::create_directories(system);
        CreatePasswordManager();
        PasswordManager->SetPwdFile(dir.file("Tespwd.ini"));
        PasswordManager->SetApplicationName("orvanta");
        setenv("ORVANTA_RULES_URL", rulesHost.Url().c_str(), 1);
        setenv("TMPDIR", dir.path().c_str(), 1);
        rulesHost.Serve(RulesPath, "[GEN_TICKET]\r\nDef=6\r\n");
    }
    // Opens the clock first so no worker stays blocked in a pause, then waits for all workers
    // before the global manager and the variables are removed.
    ~GeneratorsActionTest() override {
        clock.Open();
        serveUntilWorkersEnd();
        FreePasswordManager();
        unsetenv("ORVANTA_RULES_URL");
        unsetenv("TMPDIR");
    }

    // Ident 1 makes the Lyon row this store's own base. Replication objects are added only when a
    // cleanup needs them.
    std::string createStore(bool replicated) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file("store.fdb"));
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        db.exec("CREATE SEQUENCE GEN_TICKET");
        if (replicated) db.addReplicationObjects("s_lyon");
        return db.path();
    }
    std::vector<std::string> journal() { return windowtest::JournalMessages(window); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
    std::vector<bool> actionStates() { return windowtest::ActionStates(window); }

    testsupport::TempDir dir;
    std::string system;
    platform::LinuxPlatform machine;
    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    GateClock clock;
    testsupport::LocalHttpServer rulesHost;
    TForm22 window;
};

TEST_F(GeneratorsActionTest, ChosenBaseIsAnalysedAndItsJsonJournaled) {
    window.RunGuarded([&] { window.ChooseDatabase(createStore(false)); });
    // Choosing the store may already journal, so only the lines the action adds are compared.
    const std::size_t before = journal().size();
    // Ok dismisses the information box, and the range answer is the text of the entry chosen in
    // the dialog.
    dialogs.messageAnswers = {DialogResult::Ok};
    dialogs.rangeAnswers = {"SERVEUR_LYON (1) 150-152"};

    // True means the analysis was started. It runs on a worker, so the test waits for workers
    // before reading the journal.
    ASSERT_TRUE(window.BShowGENERATORSClick());
    serveUntilWorkersEnd();

    ASSERT_EQ(dialogs.messageRequests.size(), 1u);
    const platform::MessageBoxRequest& information = dialogs.messageRequests[0];
    EXPECT_EQ(information.title, "Informations");
    EXPECT_EQ(information.text,
              "Aucune modification ne sera faite dans la base.\r\n"
              "C'est juste pour avoir une idée des générateurs\r\n"
              "suivant les bases dans le log ci-dessous");
    EXPECT_EQ(information.icon, platform::DialogIcon::Information);
    EXPECT_EQ(information.buttons, platform::DialogButtons::Ok);
    ASSERT_THAT(window.Bases(), ElementsAre("SERVEUR_LYON (1) 150-152"));
    // The dialog offers an entry of ident 0 ahead of the window's bases, although Bases lists only
    // the Lyon row.
    EXPECT_THAT(dialogs.rangeRequests,
                ElementsAre(ElementsAre("CORVO ROZI VERDAL (0)", "SERVEUR_LYON (1) 150-152")));
    const std::vector<std::string> lines = journal();
    const std::vector<std::string> added(lines.begin() + std::ptrdiff_t(before), lines.end());
    // Each generator gives a start line and a value line. With a still clock the total is 00:00,
    // and the last line repeats the values as one JSON object in the same order.
    EXPECT_THAT(added,
                ElementsAre("Start", "GetInfosDB", "BAS_IDENT : 1", "BAS_SENDER : SERVEUR_LYON",
                            "BAS_PLAGE : 150-152", "Récupération des ID : GENERAL_ID",
                            "Récupération des ID : GENERAL_ID : 150000000",
                            "Récupération des ID : AGR_ID", "Récupération des ID : AGR_ID : 0",
                            "Récupération des ID : GEN_TICKET",
                            "Récupération des ID : GEN_TICKET : 0", "Fin", "Temp Total : 00:00",
                            " Générateurs : "
                            R"({"BAS_IDENT":"1","BAS_SENDER":"SERVEUR_LYON",)"
                            R"("BAS_PLAGE":"150-152","generateurs":{"GENERAL_ID":150000000,)"
                            R"("AGR_ID":0,"GEN_TICKET":0}})"));
    // Once the worker has ended, the action rules leave only the fifth action off.
    EXPECT_THAT(actionStates(), ElementsAre(true, true, true, true, false, true));
}

TEST_F(GeneratorsActionTest, CancelledChoiceOrAnEntryWithoutIdentStartsNothing) {
    window.RunGuarded([&] { window.ChooseDatabase(createStore(false)); });
    const std::size_t before = journal().size();
    // A cancelled choice, and an entry whose first parentheses hold no integer and so give ident
    // -1, both return false before any worker starts or any line is journaled.
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>(), std::optional<std::string>("SERVEUR (BIS) (4) 1-2")}) {
        dialogs.messageAnswers = {DialogResult::Ok};
        dialogs.rangeAnswers = {answer};
        EXPECT_FALSE(window.BShowGENERATORSClick());
        EXPECT_EQ(platform::WorkerThread::ActiveCount(), 0);
    }
    EXPECT_EQ(journal().size(), before);
}

TEST_F(GeneratorsActionTest, FailedAnalysisJournalsItsErrorBeforeTheJson) {
    window.RunGuarded([&] { window.ChooseDatabase(createStore(false)); });
    dialogs.messageAnswers = {DialogResult::Ok};
    // Ident 77 matches no base of the store, so reading its information fails.
    dialogs.rangeAnswers = {"ELSEWHERE (77) 1-2"};
    ASSERT_TRUE(window.BShowGENERATORSClick());
    serveUntilWorkersEnd();
    const std::vector<std::string> lines = journal();
    // The error line comes just before the JSON line, and the JSON keeps only the ident that was
    // asked for.
    EXPECT_THAT(std::vector(lines.end() - 2, lines.end()),
                ElementsAre("ERREUR : GetInfosDB", R"( Générateurs : {"BAS_IDENT":"77"})"));
}

// The analysis ends while a cleanup started after it still runs: the buttons stay off until
// the cleanup's own completion.
TEST_F(GeneratorsActionTest, AnalysisEndingDuringACleanupLeavesTheButtonsOff) {
    // The slow handler holds the rules download until the promise is set, so the analysis cannot
    // finish before the cleanup has started.
    std::promise<void> releaseRules;
    std::shared_future<void> rulesReleased = releaseRules.get_future().share();
    rulesHost.Server().Get("/slow/maj/TESSARO/recupbase.ini",
                           [rulesReleased](const httplib::Request&, httplib::Response& response) {
                               rulesReleased.wait();
                               response.set_content("[GEN_TICKET]\r\nDef=7\r\n", "text/plain");
                           });
    // Points the program at the slow handler's prefix instead of the path the fixture serves.
    setenv("ORVANTA_RULES_URL", (rulesHost.Url() + "/slow").c_str(), 1);
    // Replication objects give the cleanup something to act on.
    const std::string store = createStore(true);
    window.RunGuarded([&] { window.ChooseDatabase(store); });
    // Scripted answers are consumed in order across both actions.
    dialogs.messageAnswers = {DialogResult::Ok, DialogResult::Ok};
    dialogs.rangeAnswers = {"SERVEUR_LYON (1) 150-152"};
    dialogs.inputAnswers = {Fallback};

    ASSERT_TRUE(window.BShowGENERATORSClick());
    ASSERT_TRUE(window.BCleanClick());
    // Only now can the analysis finish, while the cleanup stays held by the gate clock.
    releaseRules.set_value();
    // rfind with position 0 tests for a prefix: the loop pumps events until the analysis's JSON
    // line is the last journal line.
    while (journal().back().rfind(" Générateurs : ", 0) != 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);

    // The analysis ending must not re-enable the actions while the cleanup still runs. Only the
    // last action stays on.
    EXPECT_THAT(actionStates(), ElementsAre(false, false, false, false, false, true));
    // Releasing the clock lets the cleanup end, and its own completion turns the cleanup button
    // back on.
    clock.Open();
    serveUntilWorkersEnd();
    EXPECT_THAT(journal(), testing::Contains("Fin : Succès"));
    EXPECT_TRUE(button("BClean")->isEnabled());
}

class RangeDialogTest : public testing::Test {
protected:
    // Entries are added out of order and in mixed case to exercise the dialog's sorting.
    RangeDialogTest() : dialog(&owner) {
        for (const char* entry : {"b-store (3) 1-2", "CORVO ROZI VERDAL (0)", "ATELIER (2) 5-6",
                                  "a-store (12) 3-4"})
            dialog.AddEntry(entry);
    }
    QComboBox* list() { return dialog.findChild<QComboBox*>("cbx_ChoixGenerateur"); }
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(name); }

    QWidget owner;
    TFrm_ChoixGenerateur dialog;
};

TEST_F(RangeDialogTest, LooksAsTheTechnicianKnowsIt) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Choix de la plage de générateur");
    // Minimum and maximum equal the size, so the dialog cannot be resized.
    EXPECT_EQ(dialog.size(), QSize(373, 91));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(dialog.font().family().toStdString(), "Tahoma");
    EXPECT_EQ(dialog.font().pointSize(), 8);
    EXPECT_EQ(list()->geometry(), QRect(8, 19, 357, 21));
    EXPECT_FALSE(list()->isEditable());
    EXPECT_EQ(button("Btn_Cancel")->geometry(), QRect(209, 58, 75, 25));
    EXPECT_EQ(button("Btn_Cancel")->text().toStdString(), "Annuler");
    EXPECT_EQ(button("Btn_Valider")->geometry(), QRect(290, 58, 75, 25));
    EXPECT_EQ(button("Btn_Valider")->text().toStdString(), "Valider");
    EXPECT_TRUE(button("Btn_Valider")->isDefault());
}

TEST_F(RangeDialogTest, EntriesAreSortedWithoutRegardToCaseAndNoneIsSelected) {
    std::vector<std::string> items;
    for (int i = 0; i < list()->count(); ++i) items.push_back(list()->itemText(i).toStdString());
    EXPECT_THAT(items, ElementsAre("a-store (12) 3-4", "ATELIER (2) 5-6", "b-store (3) 1-2",
                                   "CORVO ROZI VERDAL (0)"));
    // Nothing is selected at first: the index is -1, the ident is -1 and Valider is off.
    EXPECT_EQ(list()->currentIndex(), -1);
    EXPECT_EQ(dialog.Ident(), -1);
    EXPECT_FALSE(button("Btn_Valider")->isEnabled());
}

// Enter does nothing until an entry is chosen, then validates it; Escape cancels.
TEST_F(RangeDialogTest, KeysAnswerAsTheButtonsDo) {
    const auto press = [this](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    // -2 is neither dialog result, so a missing assignment shows up.
    int result = -2;
    // Runs once exec's event loop has started. The first Return is ignored because nothing is
    // chosen. Then index 1 of the sorted list, ATELIER (2) 5-6, gives ident 2, and the second
    // Return accepts.
    QTimer::singleShot(0, [&] {
        press(Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        list()->setCurrentIndex(1);
        EXPECT_TRUE(button("Btn_Valider")->isEnabled());
        EXPECT_EQ(dialog.Ident(), 2);
        press(Qt::Key_Return);
    });
    result = dialog.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Escape rejects the same dialog on a second exec.
    QTimer::singleShot(0, [&] { press(Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(RangeChoiceIdent, IdentIsTheIntegerBetweenTheFirstParentheses) {
    // Only the first parentheses count, so (RUE) gives -1 despite the later (4). A closing
    // parenthesis with no opening one takes the digits before it, so 12) gives 12. Empty,
    // unclosed, non-numeric and out-of-int values give -1, and a leading minus is kept.
    const std::pair<const char*, int> cases[] = {
        {"CORVO ROZI VERDAL (0)", 0},  {"SERVEUR_LYON (1) 150-152", 1},
        {"X (123456) 1-2", 123456},    {"MAGASIN (RUE) (4) 1-2", -1},
        {"MAGASIN ) (4) 1-2", -1},     {"12) sans ouvrante", 12},
        {"()", -1},                    {"", -1},
        {"(4", -1},                    {"(4x)", -1},
        {"(-3) négatif", -3},          {"(99999999999) trop grand", -1},
    };
    for (const auto& [entry, ident] : cases)
        EXPECT_EQ(generators::IdentOfEntry(entry), ident) << entry;
}

}  // namespace
