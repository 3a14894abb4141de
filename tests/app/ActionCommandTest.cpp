/*
 * Runs the built program as a child process with no display. Each test feeds it a standard input
 * and parses the JSON report it prints on standard output. Every test gets a temporary system
 * folder whose registry.ini registers root/Data/STORE.IB. It also gets store databases under
 * root/Data and, where needed, a stopped service installation. The exit status is checked: 0 on
 * success, 1 for bad arguments, Refused for a refused action. The journal lines, the field texts,
 * the button states and the resulting database or folder contents are also checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "FirebirdServer.h"
#include "KivoInstallation.h"
#include "LocalHttpServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "passwords/uPasswordManager.h"

namespace {

namespace fs = std::filesystem;
using testing::EndsWith;

// The exit status the program gives when an action is refused or its preparation fails, as the
// tests below expect.
constexpr int Refused = 3;
// The password the tests type; it is accepted only while no Tespwd.ini beside the program stores
// another.
const char* const Fallback = "tw3nty!k";

// exitCode stays -1 when popen fails or the child does not exit normally; report stays null when
// the program prints nothing.
struct RunResult {
    int exitCode = -1;
    nlohmann::json report;
};

// Keeps what follows the first " : " of each journal line, so the tests compare messages without
// their leading part.
std::vector<std::string> messages(const nlohmann::json& report) {
    std::vector<std::string> lines;
    for (const auto& line : report["journal"]) {
        const std::string text = line.get<std::string>();
        lines.push_back(text.substr(text.find(" : ") + 3));  // the tests run in the C locale
    }
    return lines;
}

class ActionCommandTest : public testing::Test {
protected:
    ActionCommandTest() : system(dir.file("system")), root(dir.file("Tessaro")) {
        fs::create_directories(root + "/Data");
        fs::permissions(root + "/Data", fs::perms::all);  // the server creates the stores there
        // The registered base puts the installation at root, so the service folder is looked for
        // at root/KIVO, as the missing-folder test shows.
        testsupport::WriteFile(system + "/registry.ini",
                               "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\n"
                               "Base0=REG_SZ:" +
                                   root + "/Data/STORE.IB\n");
    }

    // Runs the program without a display, its standard input read from `input` (none: empty).
    RunResult run(const std::string& arguments, const std::optional<std::string>& input = {},
                  const std::string& prefix = "", const std::string& program = ORVANTA_EXECUTABLE) {
        const std::string inputFile = dir.file("stdin");
        if (input) testsupport::WriteFile(inputFile, *input);
        // The prefix goes before env, so it can add environment settings (the analysis test) or
        // wrap the call in setpriv. The display variables are removed so the program runs
        // headless. Standard error is dropped, so only the JSON report reaches the pipe.
        const std::string command = prefix +
                                    " env -u QT_QPA_PLATFORM -u DISPLAY -u "
                                    "WAYLAND_DISPLAY -u XDG_RUNTIME_DIR ORVANTA_SYSTEM_DIR=" +
                                    system + " " + program + " " + arguments + " < " +
                                    (input ? inputFile : "/dev/null") + " 2>/dev/null";
        RunResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return result;
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        // A child ended by a signal gives -1, never a status that could match an expected code.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Output that is not JSON makes parse throw, which fails the test.
        if (!output.empty()) result.report = nlohmann::json::parse(output);
        return result;
    }

    // Every store is base 1 (SERVEUR_LYON, range 150-152), with base 0 as the head office and
    // GENERAL_ID at 150000000. replicated adds the replication objects of node s_lyon.
    testsupport::StoreDatabase createStore(const std::string& name, bool replicated = false) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(root + "/Data/" + name);
        if (replicated) db.addReplicationObjects("s_lyon");
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        db.setGenerator("GENERAL_ID", 150'000'000);
        return db;
    }

    // A stopped service with content in its tmp and logs folders.
    std::string installService() {
        testsupport::KivoInstallation kivo(root, system, "KIVO", "Stopped");
        kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
        fillServiceFolders(kivo.directory());
        return kivo.directory();
    }
    static void fillServiceFolders(const std::string& kivo) {
        // Content in a subfolder too, so emptying must go deeper than the top level.
        testsupport::WriteFile(kivo + "/tmp/batch.tmp", "x");
        testsupport::WriteFile(kivo + "/tmp/staging/part.csv", "x");
        testsupport::WriteFile(kivo + "/logs/wrapper.log", "x");
    }
    static bool isEmptyFolder(const std::string& folder) {
        return fs::is_directory(folder) && fs::is_empty(folder);
    }

    testsupport::TempDir dir;
    std::string system;
    std::string root;
};

TEST_F(ActionCommandTest, GrantRunsAfterTheChoiceWhateverItsOutcome) {
    // Created without replication objects and given them afterwards, so only this store holds the
    // SYM_ tables that the grant reaches.
    testsupport::StoreDatabase replicated = createStore("replicated.fdb");
    replicated.addReplicationObjects("s_lyon");
    testsupport::StoreDatabase plain = createStore("plain.fdb");

    const RunResult granted = run("--grant " + replicated.path());
    EXPECT_EQ(granted.exitCode, 0);
    EXPECT_EQ(messages(granted.report).back(), "GRANT OK");
    EXPECT_EQ(granted.report["fields"]["edtDOSSIER"]["text"], "demo");
    EXPECT_GT(replicated.scalar("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
                                "'TESSARO' AND RDB$RELATION_NAME STARTING WITH 'SYM_'"),
              0);

    // The store without SYM_ tables still ends with status 0: the grant runs and logs its own
    // failure.
    const RunResult refused = run("--grant " + plain.path());
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_EQ(messages(refused.report).back(), "GRANT Erreur");
}

TEST_F(ActionCommandTest, AFailedChoiceLeavesTheButtonOffAndTheActionUnrun) {
    testsupport::StoreDatabase db = createStore("failing.fdb");
    // The computed column divides by zero for the key 151000000, so reading that key fails while
    // the base is being chosen. The grant then never runs.
    db.exec("ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
    testsupport::KeyRow key;
    key.id = 151'000'000;
    db.addKey(key);
    const RunResult result = run("--grant " + db.path());
    EXPECT_EQ(result.exitCode, Refused);
    EXPECT_THAT(result.report["error"].get<std::string>(), testing::HasSubstr("divide by zero"));
    EXPECT_EQ(result.report["buttons"]["BGrant"]["enabled"], false);
    EXPECT_THAT(messages(result.report), testing::Not(testing::Contains("GRANT Erreur")));
}

TEST_F(ActionCommandTest, FolderEmptyingNeedsThePasswordAndTheConfirmation) {
    testsupport::StoreDatabase db = createStore("store.fdb");
    const std::string kivo = installService();
    ASSERT_FALSE(fs::exists(fs::path(ORVANTA_EXECUTABLE).parent_path() / "Tespwd.ini"));
    struct Case {
        std::optional<std::string> input;
        bool yes;
        int exitCode;
    };
    // Only the last case empties the folders. A CR LF ending still matches, and a first empty line
    // counts as the password even with the right one after it.
    const Case cases[] = {
        {std::string("wrong\n"), true, Refused},
        {std::nullopt, true, Refused},                         // no line at all: an empty password
        {std::string("\n") + Fallback + "\n", true, Refused},  // only the first line counts
        {std::string(Fallback) + "\n", false, Refused},        // confirmation answered no
        {std::string(Fallback) + "\r\n", true, 0},
    };
    for (const Case& c : cases) {
        const RunResult result =
            run("--clean-dirs " + db.path() + (c.yes ? " --yes" : ""), c.input);
        // Labels each assertion with the input fed, so a failing case can be told apart.
        const std::string label = c.input.value_or("(none)");
        ASSERT_EQ(result.exitCode, c.exitCode) << label;
        const bool ran = c.exitCode == 0;
        EXPECT_EQ(isEmptyFolder(kivo + "/tmp"), ran) << label;
        EXPECT_EQ(isEmptyFolder(kivo + "/logs"), ran) << label;
        EXPECT_EQ(result.report["buttons"]["BCleanDirs"]["enabled"], !ran) << label;
    }
    // The conf folder of the service stays: only tmp and logs are emptied.
    EXPECT_TRUE(fs::exists(kivo + "/conf/sym_service.conf"));
}

TEST_F(ActionCommandTest, MissingServiceFolderStopsBeforeThePassword) {
    testsupport::StoreDatabase db = createStore("store.fdb");
    // The service is installed elsewhere than beside the registered database.
    testsupport::KivoInstallation kivo(dir.file("Elsewhere"), system, "KIVO", "Stopped");
    const RunResult result = run("--clean-dirs " + db.path() + " --yes", std::string(Fallback));
    EXPECT_EQ(result.exitCode, Refused);
    EXPECT_EQ(messages(result.report).back(), "Répertoire " + root + "/KIVO introuvable");
}

TEST_F(ActionCommandTest, StoredPasswordBesideTheProgramReplacesTheFallback) {
    testsupport::StoreDatabase db = createStore("store.fdb");
    const std::string kivo = installService();
    const std::string program = dir.file("bin/orvanta");
    fs::create_directories(dir.file("bin"));
    fs::copy_file(ORVANTA_EXECUTABLE, program);
    // The stored password is encrypted by the password manager for the bin folder and the name
    // orvanta, and written under key SYM_DS of section [orvanta].
    const TpasswordManager store(dir.file("bin"), "orvanta");
    testsupport::WriteFile(dir.file("bin/Tespwd.ini"),
                           "[orvanta]\nSYM_DS=" + store.CryptPassword("Magasin-42") + "\n");

    // Once a password is stored, the fallback is refused and the folders stay full.
    EXPECT_EQ(
        run("--clean-dirs " + db.path() + " --yes", std::string(Fallback), "", program).exitCode,
        Refused);
    EXPECT_FALSE(isEmptyFolder(kivo + "/tmp"));
    EXPECT_EQ(run("--clean-dirs " + db.path() + " --yes", std::string("Magasin-42"), "", program)
                  .exitCode,
              0);
    EXPECT_TRUE(isEmptyFolder(kivo + "/tmp"));
}

// Run as an ordinary user, an entry inside a folder of another owner cannot be deleted: it stays,
// and everything around it still goes.
TEST_F(ActionCommandTest, AnUndeletableEntryIsSkippedAndTheRestGoes) {
    testsupport::StoreDatabase db = createStore("store.fdb");
    const std::string kivo = installService();
    testsupport::WriteFile(kivo + "/tmp/a-first.tmp", "x");
    testsupport::WriteFile(kivo + "/tmp/locked/held.lck", "x");
    testsupport::WriteFile(kivo + "/tmp/z-last.tmp", "x");
    // 65534 is used as an unprivileged user. The chown calls need the test to run as root.
    // Everything except locked and its content goes to that user, so locked stays owned by root
    // and its file cannot be removed by the program.
    const uid_t nobody = 65534;
    for (const auto& entry : fs::recursive_directory_iterator(kivo)) {
        const bool locked = entry.path().filename() == "locked" ||
                            entry.path().parent_path().filename() == "locked";
        if (locked) continue;
        ASSERT_EQ(::chown(entry.path().c_str(), nobody, nobody), 0);
    }
    ASSERT_EQ(::chown(kivo.c_str(), nobody, nobody), 0);

    // setpriv runs the program under uid and gid 65534 with no supplementary groups.
    const RunResult result = run("--clean-dirs " + db.path() + " --yes", std::string(Fallback),
                                 "setpriv --reuid=65534 --regid=65534 --clear-groups");
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(kivo + "/tmp"))
        left.push_back(fs::relative(entry.path(), kivo + "/tmp").string());
    std::sort(left.begin(), left.end());
    // Only the folder the user could not empty remains; a-first.tmp and z-last.tmp, sorted before
    // and after it, are gone.
    EXPECT_THAT(left, testing::ElementsAre("locked", "locked/held.lck"));
    EXPECT_TRUE(isEmptyFolder(kivo + "/logs"));
}

TEST_F(ActionCommandTest, CleanupWaitsForTheWorkerAndItsCompletion) {
    // A replicated store, so there are SYM_ tables for the cleanup to delete.
    const std::string path = createStore("store.fdb", true).path();
    const RunResult result = run("--clean " + path + " --yes", std::string(Fallback));
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> lines = messages(result.report);
    EXPECT_THAT(lines, testing::Contains("Lancement Suppression des TABLES SYMDS"));
    EXPECT_THAT(lines, testing::Contains("Fin : Succès"));
    // The completion refreshed the panel: the node identity is gone with its table.
    EXPECT_EQ(lines.back(), "KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue");
    // The button is enabled again once the worker has completed.
    EXPECT_EQ(result.report["buttons"]["BClean"]["enabled"], true);
    EXPECT_EQ(testsupport::CountReplicationTables(path), 0);
}

TEST_F(ActionCommandTest, RefusedCleanupsLeaveTheReplicationTables) {
    const std::string path = createStore("store.fdb", true).path();
    // A copy named TESSARO.IB is refused. So is a symbolic link to it under another name, and a
    // remote name whose file part is TESSARO.IB.
    const std::string tessaro = root + "/Data/TESSARO.IB";
    fs::copy_file(path, tessaro);
    fs::permissions(tessaro, fs::perms::all);
    EXPECT_EQ(run("--clean " + tessaro + " --yes", std::string(Fallback)).exitCode, Refused);
    const std::string link = root + "/Data/lyon.fdb";
    fs::create_symlink(tessaro, link);
    EXPECT_EQ(run("--clean " + link + " --yes", std::string(Fallback)).exitCode, Refused);
    const RunResult remote =
        run("--clean 'dbserver/C:\\Tessaro\\Data\\TESSARO.IB' --yes", std::string(Fallback));
    EXPECT_EQ(remote.exitCode, Refused);
    EXPECT_THAT(messages(remote.report), testing::Contains(testing::StartsWith(
                                             "Interdiction de nettoyer les TABLES SYMDS si "
                                             "le fichier est TESSARO.IB")));
    // Without --yes, or with a wrong password, the cleanup is refused as well.
    EXPECT_EQ(run("--clean " + path, std::string(Fallback)).exitCode, Refused);
    EXPECT_EQ(run("--clean " + path + " --yes", std::string("nope")).exitCode, Refused);
    // Both stores still hold their replication tables after all the refused runs.
    EXPECT_GT(testsupport::CountReplicationTables(path), 0);
    EXPECT_GT(testsupport::CountReplicationTables(tessaro), 0);
}

TEST_F(ActionCommandTest, BadArgumentsEndWithStatusOne) {
    // Each set lacks a database, pairs two actions, adds an option an action does not take, or
    // gives --analyse a missing, non-numeric or negative base number.
    for (const char* arguments :
         {"--clean", "--grant a.fdb --yes", "--grant a.fdb --report a.fdb",
          "--grant a.fdb --clean a.fdb", "--yes", "--clean-dirs a.fdb --database a.fdb",
          "--analyse a.fdb", "--analyse a.fdb x", "--analyse a.fdb -1", "--analyse a.fdb 1 --yes",
          "--analyse a.fdb 1 --report a.fdb", "--analyse a.fdb 1 --grant a.fdb"})
        EXPECT_EQ(run(arguments).exitCode, 1) << arguments;
}

TEST_F(ActionCommandTest, AnalyseRunsTheGeneratorAnalysisOfTheBaseAsked) {
    testsupport::StoreDatabase db = createStore("store.fdb");
    testsupport::LocalHttpServer rulesHost;
    // The local server serves the rules file. ORVANTA_RULES_URL points the program at it, and
    // TMPDIR keeps the downloaded file inside the test's folder.
    rulesHost.Serve("/maj/TESSARO/recupbase.ini", "[GENERAL_ID]\r\nDef=6\r\n");
    const std::string settings =
        "ORVANTA_RULES_URL=" + rulesHost.Url() + " TMPDIR=" + dir.path();

    const RunResult analysed = run("--analyse " + db.path() + " 1", {}, settings);
    EXPECT_EQ(analysed.exitCode, 0);
    const std::vector<std::string> lines = messages(analysed.report);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(),
              " Générateurs : "
              R"({"BAS_IDENT":"1","BAS_SENDER":"SERVEUR_LYON","BAS_PLAGE":"150-152",)"
              R"("generateurs":{"GENERAL_ID":150000000,"AGR_ID":0}})");
    // The third line from the end marks the end of the analysis, before the lines that follow it.
    EXPECT_EQ(lines.end()[-3], "Fin");
    EXPECT_EQ(analysed.report["buttons"]["BShowGENERATORS"]["enabled"], true);

    // Base 42 is not in the store, so the run is refused before the analysis logs its start.
    const RunResult unknown = run("--analyse " + db.path() + " 42", {}, settings);
    EXPECT_EQ(unknown.exitCode, Refused);
    EXPECT_THAT(messages(unknown.report), testing::Not(testing::Contains("Start")));
}

}  // namespace
