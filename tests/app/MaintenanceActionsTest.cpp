/*
 * Drives the main window's maintenance buttons against a temporary system folder, scripted dialogs
 * and a clock whose sleeps return at once. Each test gets a fresh fixture: a temp dir, a Linux
 * platform rooted at its "system" folder, and the global password manager pointed at a password
 * file there. The window is wired to the scripted dialogs and the clock. Tests set up a registry
 * value, a service installation or a Firebird store, queue answers on the scripted dialogs and
 * call a click handler. They then check the requests the dialogs received, the journal lines, the
 * action states and the files on disk. Cleanups run on workers, so those tests serve the Qt event
 * loop until every worker ends before reading results.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "FirebirdServer.h"
#include "KivoInstallation.h"
#include "ScriptedDialogs.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "WindowProbes.h"
#include "TestFiles.h"
#include "app/MainFrm_KIVOBascule.h"
#include "passwords/uPasswordManager.h"
#include "platform/WorkerThread.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

namespace fs = std::filesystem;
using platform::DialogResult;
using testing::ElementsAre;

// Typed password that passes only while the password file has no SYM_DS entry under the "orvanta"
// section, as the first test's cases show.
const char* const Fallback = "tw3nty!k";
// Title of the folder cleanup's password box; its confirmation text is this string followed by one
// space.
const char* const DirsQuestion = "Vidage des répertoire /tmp /logs de KIVO ?";

// Every name under a folder, relative to it, sorted.
std::vector<std::string> tree(const std::string& folder) {
    // recursive_directory_iterator does not follow directory symlinks by default, so a link is
    // listed but not its target's contents; a missing folder throws filesystem_error, an empty one
    // gives an empty vector.
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    // Iteration order is unspecified, so sorting is what makes two trees comparable with
    // operator==.
    std::sort(names.begin(), names.end());
    return names;
}

// The cleanup's pauses pass at once, so a test does not live through them.
class InstantClock final : public platform::Clock {
public:
    // Advances the counter instead of blocking, so TickCount grows by exactly the pauses
    // requested: one 1000 ms sleep moves it from 0 to 1000.
    void Sleep(std::uint32_t aMilliseconds) override { fNow += aMilliseconds; }
    std::uint64_t TickCount() override { return fNow; }

private:
    // Atomic because Sleep may be called from worker threads while the test thread reads
    // TickCount.
    std::atomic<std::uint64_t> fNow{0};
};

// Without this wait the journal and button states would be read before the worker's completion has
// run on this thread; each round waits at most 100 ms for events.
void serveUntilWorkersEnd() {
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100); });
}

void execOnItsOwnAttachment(const std::string& path, const std::string& sql) {
    // Opens a separate SYSDBA connection of its own, apart from any connection the window holds.
    ib::firebirdClient().newConnection(testsupport::sysdbaParams(path))->executeImmediate(sql);
}

class MaintenanceActionsTest : public testing::Test {
protected:
    // Members are built in declaration order, so window, declared last, is built after the data
    // module, dialogs and clock it takes; the system folder is created in the body, after machine
    // has received its path.
    MaintenanceActionsTest()
        : system(dir.file("system")),
          machine(system),
          window(dataMod, machine.Services(dialogs, clock)) {
        fs::create_directories(system);
        // The password manager is a global: it is created here and freed in the destructor, so no
        // test sees another's. Its file may not exist until a test writes one.
        CreatePasswordManager();
        PasswordManager->SetPwdFile(dir.file("Tespwd.ini"));
        PasswordManager->SetApplicationName("orvanta");
    }
    ~MaintenanceActionsTest() override { FreePasswordManager(); }

    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
    std::vector<std::string> journal() { return windowtest::JournalMessages(window); }
    std::vector<bool> actionStates() { return windowtest::ActionStates(window); }
    // Rewrites the whole registry file, so each call replaces the previous Base0; the value
    // carries its type prefix, such as REG_SZ: or REG_DWORD:.
    void setBase0(const std::string& value) {
        testsupport::WriteFile(
            system + "/registry.ini",
            "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=" + value + "\n");
    }

    // A stopped service at ROOT/KIVO with files in its tmp and logs folders, registered under
    // ROOT/Data; the window shows it, so the folder button is on.
    std::string installService() {
        // Showing the service and applying the action rules are both needed before the folder
        // button turns on.
        const std::string root = dir.file("Tessaro");
        testsupport::KivoInstallation kivo(root, system, "KIVO", "Stopped");
        kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
        // A file with no extension, a hidden file and a nested folder prove the cleanup removes
        // everything, not only files matching a pattern.
        testsupport::WriteFile(root + "/KIVO/tmp/batch.tmp", "x");
        testsupport::WriteFile(root + "/KIVO/tmp/noextension", "x");
        testsupport::WriteFile(root + "/KIVO/tmp/.hidden", "x");
        testsupport::WriteFile(root + "/KIVO/tmp/staging/deeper/part.csv", "x");
        testsupport::WriteFile(root + "/KIVO/logs/wrapper.log", "x");
        testsupport::WriteFile(root + "/KIVO/logs/2024/symmetric.log.1", "x");
        fs::create_directories(root + "/Data");
        // The service folder is found beside the database's folder: ROOT/Data/STORE.IB leads to
        // ROOT/KIVO.
        setBase0("REG_SZ:" + root + "/Data/STORE.IB");
        window.ShowServiceInfos("KIVO");
        window.ApplyActionRules();
        return root + "/KIVO";
    }

    // A store whose builder has let go of it, as the engine has before a cleanup.
    std::string createStore(const std::string& name, bool replicated) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file(name));
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        // A store with replication objects for node s_lyon gives the SYMDS cleanup tables to drop;
        // a plain store has none of them.
        db.setGenerator("GENERAL_ID", 150'000'000);
        if (replicated) db.addReplicationObjects("s_lyon");
        return db.path();
    }

    testsupport::TempDir dir;
    std::string system;
    platform::LinuxPlatform machine;
    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    InstantClock clock;
    TForm22 window;
};

// Each case rewrites the password file and queues one answer, so every case makes exactly one
// input request. A stored entry is compared case-sensitively and excludes the fallback. An entry
// under the "orvanta.exe" section is ignored because the application name is "orvanta".
TEST_F(MaintenanceActionsTest, PasswordGateAsksMaskedAndFallsBackOnlyWithoutAStoredEntry) {
    const std::string stored = PasswordManager->CryptPassword("s3cret");
    struct Case {
        std::string file;  // empty: no password file
        std::optional<std::string> typed;
        bool accepted;
    };
    const Case cases[] = {
        {"[orvanta]\nSYM_DS=" + stored + "\n", "s3cret", true},
        {"[orvanta]\nSYM_DS=" + stored + "\n", "S3CRET", false},
        {"[orvanta]\nSYM_DS=" + stored + "\n", Fallback, false},  // a stored entry rules
        {"", Fallback, true},
        {"", "TW3NTY!K", false},
        {"", std::nullopt, false},  // cancelled: the empty text
        {"[orvanta.exe]\nSYM_DS=" + stored + "\n[orvanta]\nOTHER=1\n", Fallback, true},
        {"[orvanta.exe]\nSYM_DS=" + stored + "\n", "s3cret", false},
    };
    for (const Case& c : cases) {
        fs::remove(dir.file("Tespwd.ini"));
        if (!c.file.empty()) testsupport::WriteFile(dir.file("Tespwd.ini"), c.file);
        dialogs.inputAnswers = {c.typed};
        EXPECT_EQ(window.CheckActionPassword("Question ?"), c.accepted)
            << c.file << " / " << c.typed.value_or("(cancel)");
    }
    ASSERT_EQ(dialogs.inputRequests.size(), std::size(cases));
    const platform::InputBoxRequest& request = dialogs.inputRequests.front();
    EXPECT_EQ(request.title, "Question ?");
    EXPECT_EQ(request.prompt, "Mot de passe : ");
    EXPECT_TRUE(request.masked);
    EXPECT_EQ(request.maxLength, 255);
    EXPECT_EQ(request.okCaption, "OK");
    EXPECT_EQ(request.cancelCaption, "Annuler");
    EXPECT_EQ(PasswordManager->PasswordName(), "SYM_DS");
    EXPECT_THAT(journal(), testing::IsEmpty());  // a refusal says nothing
}

TEST_F(MaintenanceActionsTest, FolderEmptyingDeletesEverythingInTmpAndLogsOnly) {
    const std::string kivo = installService();
    testsupport::WriteFile(dir.file("elsewhere/keep.txt"), "x");
    // The symlink leads outside tmp; the tree check shows the link removed while its target
    // survives.
    fs::create_directory_symlink(dir.file("elsewhere"), kivo + "/tmp/link");
    dialogs.inputAnswers = {Fallback};
    dialogs.messageAnswers = {DialogResult::Ok};

    // Guards the precondition that installService really enabled the button; otherwise the click
    // result below would mean nothing.
    ASSERT_TRUE(button("BCleanDirs")->isEnabled());
    EXPECT_TRUE(window.BCleanDirsClick());

    EXPECT_THAT(tree(kivo + "/tmp"), testing::IsEmpty());
    EXPECT_THAT(tree(kivo + "/logs"), testing::IsEmpty());
    EXPECT_TRUE(fs::exists(kivo + "/conf/sym_service.conf"));
    EXPECT_TRUE(fs::exists(dir.file("elsewhere/keep.txt")));  // a link goes, not its target
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(dialogs.inputRequests[0].title, DirsQuestion);
    ASSERT_EQ(dialogs.messageRequests.size(), 1u);
    EXPECT_EQ(dialogs.messageRequests[0].title, "Confirmation");
    EXPECT_EQ(dialogs.messageRequests[0].text, std::string(DirsQuestion) + " ");
    EXPECT_THAT(journal(), ElementsAre("Vidage répertoire /tmp /logs de KIVO"));
    // Only the console is left; no further database can be chosen in this run.
    EXPECT_THAT(actionStates(), ElementsAre(false, false, false, false, false, true));
}

// The first click uses up "guess" and stops at the password box. The second uses up the fallback
// password, then cancels at the confirmation.
TEST_F(MaintenanceActionsTest, RefusedPasswordOrConfirmationChangesNothing) {
    const std::string kivo = installService();
    const std::vector<std::string> before = tree(kivo);
    const std::vector<bool> states = actionStates();
    dialogs.inputAnswers = {"guess", Fallback};
    dialogs.messageAnswers = {DialogResult::Cancel};

    EXPECT_FALSE(window.BCleanDirsClick());  // wrong password: no confirmation asked
    EXPECT_TRUE(dialogs.messageRequests.empty());
    EXPECT_FALSE(window.BCleanDirsClick());  // confirmation cancelled
    EXPECT_EQ(dialogs.messageRequests.size(), 1u);

    EXPECT_EQ(tree(kivo), before);
    EXPECT_EQ(actionStates(), states);
    EXPECT_THAT(journal(), testing::IsEmpty());
}

// The four cases are: no KIVO folder beside Data (KIVO_old does not count), an empty path, a path
// whose folder is missing (both fall back to /Tessaro/KIVO) and a value of the wrong type.
TEST_F(MaintenanceActionsTest, MissingServiceFolderIsAnErrorBeforeAnyPassword) {
    installService();
    const std::string other = dir.file("Other");
    fs::create_directories(other + "/Data");
    fs::create_directories(other + "/KIVO_old");
    // The second and third cases rely on the fallback folder being absent on the machine running
    // the test.
    ASSERT_FALSE(fs::exists("/Tessaro/KIVO"));  // the fallback root of this machine
    struct Case {
        std::string base0;
        std::string message;
    };
    const Case cases[] = {
        {"REG_SZ:" + other + "/Data/STORE.IB", "Répertoire " + other + "/KIVO introuvable"},
        {"REG_SZ:", "Répertoire /Tessaro/KIVO introuvable"},
        {"REG_SZ:" + other + "/Missing/STORE.IB", "Répertoire /Tessaro/KIVO introuvable"},
        {"REG_DWORD:5", "Type de données incorrect pour 'Base0'"},
    };
    for (const Case& c : cases) {
        setBase0(c.base0);
        // Cleared per case so that each case is shown to raise exactly one error box.
        dialogs.messageRequests.clear();
        EXPECT_FALSE(window.BCleanDirsClick()) << c.base0;
        ASSERT_EQ(dialogs.messageRequests.size(), 1u) << c.base0;
        const platform::MessageBoxRequest& box = dialogs.messageRequests[0];
        EXPECT_EQ(box.title, "Erreur");
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.icon, platform::DialogIcon::Error);
        EXPECT_EQ(box.buttons, platform::DialogButtons::Ok);
        EXPECT_EQ(journal().back(), c.message);
    }
    // No case asked for a password: the folder check comes first.
    EXPECT_TRUE(dialogs.inputRequests.empty());
    EXPECT_TRUE(button("BCleanDirs")->isEnabled());
}

// While the worker runs, every action but the console is off. After it ends, the node identity
// table has been dropped, so the refresh journals it as unknown and leaves the identity field
// empty.
TEST_F(MaintenanceActionsTest, CleanupKeepsTheButtonsOffUntilItsCompletionRefreshes) {
    const std::string path = createStore("store.fdb", true);
    window.RunGuarded([&] { window.ChooseDatabase(path); });
    ASSERT_TRUE(button("BClean")->isEnabled());
    dialogs.inputAnswers = {Fallback};
    dialogs.messageAnswers = {DialogResult::Ok};

    ASSERT_TRUE(window.BCleanClick());
    EXPECT_THAT(actionStates(), ElementsAre(false, false, false, false, false, true));
    EXPECT_EQ(journal().back(), "Lancement Suppression des TABLES SYMDS");
    EXPECT_EQ(dialogs.inputRequests.at(0).title, "Suppression des TABLES SYMDS ?");
    EXPECT_EQ(dialogs.messageRequests.at(0).text, "Suppression des tables SYMDS ? ");
    serveUntilWorkersEnd();

    const std::vector<std::string> lines = journal();
    EXPECT_THAT(lines, testing::Contains("Fin : Succès"));
    EXPECT_THAT(lines, testing::Not(testing::Contains(testing::StartsWith("ERREUR : "))));
    EXPECT_EQ(lines.back(), "KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue");
    EXPECT_EQ(window.findChild<QLineEdit*>("edtNodeIdentity")->text(), "");
    EXPECT_THAT(actionStates(), ElementsAre(true, true, true, true, false, true));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MaintenanceActionsTest, FailedCleanupIsJournaledAndThePanelsStillRefresh) {
    const std::string path = createStore("store.fdb", true);
    window.RunGuarded([&] { window.ChooseDatabase(path); });
    // Remembers the journal length so that the first line added by the click can be indexed.
    const std::size_t chosen = journal().size();
    // The rename happens after choosing, so the click is still accepted; the worker's first DROP
    // then fails and is journaled, yet the action states are restored.
    fs::rename(path, dir.file("moved.fdb"));  // the database is gone when the worker runs
    dialogs.inputAnswers = {Fallback};
    dialogs.messageAnswers = {DialogResult::Ok};

    ASSERT_TRUE(window.BCleanClick());
    serveUntilWorkersEnd();

    const std::vector<std::string> lines = journal();
    ASSERT_GT(lines.size(), chosen + 2);
    EXPECT_EQ(lines[chosen], "Lancement Suppression des TABLES SYMDS");
    EXPECT_EQ(lines.back(), "ERREUR : Erreur au DROP TABLE SYM_CONTEXT");
    EXPECT_THAT(actionStates(), ElementsAre(true, true, true, true, false, true));
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MaintenanceActionsTest, RefreshFailureAfterTheCleanupEndsInTheErrorBox) {
    const std::string path = createStore("plain.fdb", false);
    // The computed column divides by zero only for the row whose K_ID is 151000000. It is added
    // before choosing, and that row is inserted after, so the first panel refresh still succeeds.
    execOnItsOwnAttachment(path, "ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
    window.RunGuarded([&] { window.ChooseDatabase(path); });
    // Only the refresh after the cleanup meets the key that breaks the panel.
    execOnItsOwnAttachment(path, "INSERT INTO K (K_ID, K_ENABLED) VALUES (151000000, 1)");
    dialogs.inputAnswers = {Fallback};
    dialogs.messageAnswers = {DialogResult::Ok};

    ASSERT_TRUE(window.BCleanClick());
    serveUntilWorkersEnd();

    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_THAT(dialogs.errors[0], testing::HasSubstr("divide by zero"));
    // The enabling rules did not run: everything but the console stays off.
    EXPECT_THAT(actionStates(), ElementsAre(false, false, false, false, false, true));
}

// Grant asks for neither a password nor a confirmation. It adds one journal line and leaves the
// action states as they were. On a store without replication objects it journals "GRANT Erreur"
// instead.
TEST_F(MaintenanceActionsTest, GrantJournalsItsOutcomeAndLeavesTheButtons) {
    testsupport::StoreDatabase replicated =
        testsupport::StoreDatabase::create(dir.file("replicated.fdb"));
    replicated.addReplicationObjects("s_lyon");
    testsupport::StoreDatabase plain = testsupport::StoreDatabase::create(dir.file("plain.fdb"));

    // Before any database is chosen the button is off, and the click reports that nothing ran.
    EXPECT_FALSE(window.BGrantClick());  // off until a database is chosen
    window.RunGuarded([&] { window.ChooseDatabase(replicated.path()); });
    const std::size_t chosen = journal().size();
    const std::vector<bool> states = actionStates();
    EXPECT_TRUE(window.BGrantClick());
    EXPECT_EQ(journal().back(), "GRANT OK");
    EXPECT_GT(replicated.scalar("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
                                "'TESSARO' AND RDB$RELATION_NAME = 'SYM_NODE_IDENTITY'"),
              0);
    EXPECT_EQ(actionStates(), states);
    EXPECT_EQ(journal().size(), chosen + 1);

    window.RunGuarded([&] { window.ChooseDatabase(plain.path()); });
    EXPECT_TRUE(window.BGrantClick());
    EXPECT_EQ(journal().back(), "GRANT Erreur");
    EXPECT_TRUE(dialogs.inputRequests.empty());
    EXPECT_TRUE(dialogs.messageRequests.empty());
}

// The script writes its argument count to a marker, then sleeps 5 s. A click returning in under 4
// s shows the launch does not wait for the console.
TEST_F(MaintenanceActionsTest, ConsoleIsStartedWithoutWaitingOrJournalsItsFailure) {
    const std::string marker = dir.file("console-started");
    const std::string script = dir.file("console.sh");
    // The console keeps running after it says it started: the click must not wait for it.
    testsupport::WriteFile(script, "#!/bin/sh\necho \"$#\" > '" + marker + "'\nsleep 5\n");
    // Without the execute bit the script could not be launched.
    fs::permissions(script, fs::perms::owner_all);
    setenv("ORVANTA_CONSOLE", script.c_str(), 1);
    window.DisableActions();  // the console stays usable whatever the other buttons do
    ASSERT_TRUE(button("BOpenIBCONSOLE")->isEnabled());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(window.BOpenIBCONSOLEClick());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // Polls for at most 100 × 50 ms = 5 s for the marker, since the console starts asynchronously.
    for (int i = 0; i < 100 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream started(marker);
    std::string arguments;
    std::getline(started, arguments);
    EXPECT_EQ(arguments, "0");  // no parameters
    EXPECT_THAT(journal(), testing::IsEmpty());

    // A missing program still makes the click return true; only the journal records the failure.
    setenv("ORVANTA_CONSOLE", dir.file("no-such-console").c_str(), 1);
    EXPECT_TRUE(window.BOpenIBCONSOLEClick());
    EXPECT_THAT(journal(), ElementsAre("Erreur Lancement IbConsole"));
    // The environment is process-wide, so it is reset to keep the variable away from other tests.
    unsetenv("ORVANTA_CONSOLE");
}

TEST_F(MaintenanceActionsTest, HiddenStopButtonStopsTheServiceAndStaysOff) {
    testsupport::KivoInstallation kivo(dir.file("Tessaro"), system, "KIVO", "Running");
    kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
    // The click reports false and does nothing while the button is disabled, so the test enables
    // it by hand below.
    EXPECT_FALSE(window.BSTOPKIVOClick());  // disabled from the start: nothing happens
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(window.findChild<QLineEdit*>("edtKIVOEtat")->text(), "Running");

    button("BSTOPKIVO")->setEnabled(true);
    const std::uint64_t start = clock.TickCount();
    EXPECT_TRUE(window.BSTOPKIVOClick());
    // With the instant clock this measures requested pauses, not real time.
    EXPECT_EQ(clock.TickCount() - start, 1000u);  // one more second for the service to let go
    EXPECT_FALSE(button("BSTOPKIVO")->isEnabled());
    window.ShowServiceInfos("KIVO");
    EXPECT_EQ(window.findChild<QLineEdit*>("edtKIVOEtat")->text(), "Stopped");
    EXPECT_THAT(journal(), testing::IsEmpty());
}

}  // namespace
