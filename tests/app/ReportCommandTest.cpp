/*
 * Runs the built program with --report in a child shell and checks the JSON it prints against the
 * window built in this process over the same store. Each test builds a store in a TempDir and
 * launches the program through runOrvanta, which waits for the program to end and gathers its
 * whole standard output. It then parses that output as JSON with fields, buttons, bases, journal
 * and, on failure, error keys. The cases cover a plain store, a failing read with a screenshot,
 * the demo installation, senders stored without a character set, and the command-line exit
 * statuses.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "ScriptedDialogs.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

// exitCode stays -1 when the shell could not be started or the child did not exit normally; output
// holds standard output only.
struct RunResult {
    int exitCode = -1;
    std::string output;
};

// Runs the program as a technician would over a remote shell: no display, no platform chosen.
RunResult runOrvanta(const std::string& arguments, const std::string& environment = "") {
    // The extra environment assignments sit after the unset options and before the executable, so
    // env applies them to the program alone; standard error goes to /dev/null so output holds
    // nothing but the report to parse.
    const std::string command = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY " +
                                environment + " " + std::string(ORVANTA_EXECUTABLE) + " " +
                                arguments + " 2>/dev/null";
    RunResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // Reads until fread returns zero, appending only the bytes each call returned, so a report
    // longer than the buffer arrives whole.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    // A child ended by a signal gives -1 rather than a status.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Drops everything up to and including the first " : ", so a line stamped during the program's run
// compares equal with the window's line stamped later.
std::string withoutTimeStamp(const std::string& line) {
    return line.substr(line.find(" : ") + 3);  // the tests run in the C locale
}

class ReportCommandTest : public testing::Test {
protected:
    // Store with three bases whose current base is ident 1, the one named SERVEUR_LYON.
    testsupport::StoreDatabase createStore(const std::string& name) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file(name));
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        db.addBase({"2", "SERVEUR_GRENOBLE", "152-154", "", "{GRE}", 0, true});
        db.setGenerator("GENERAL_ID", 153'000'000);  // outside the range: one warning
        return db;
    }

    testsupport::TempDir dir;
};

TEST_F(ReportCommandTest, ReportMatchesTheWindowsOwnState) {
    testsupport::StoreDatabase db = createStore("report.fdb");
    const std::string system = dir.file("system");
    // The program and the window below are given the same system directory, so both read the same
    // machine state.
    const RunResult run = runOrvanta("--report " + db.path(), "ORVANTA_SYSTEM_DIR=" + system);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json report = nlohmann::json::parse(run.output);

    TDataMod dataMod;
    testsupport::ScriptedDialogs dialogs;
    platform::LinuxPlatform machine(system);
    TForm22 window(dataMod, machine.Services(dialogs, platform::SystemClock()));
    // Loads the same store into the in-process window, the reference for every check that follows.
    window.RunGuarded([&] { window.ChooseDatabase(db.path()); });

    EXPECT_EQ(report["caption"], "Orvanta  -  Version " ORVANTA_VERSION);
    for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
        const auto& entry = report["fields"][field->objectName().toStdString()];
        EXPECT_EQ(entry["text"], field->text().toStdString()) << field->objectName().toStdString();
        EXPECT_EQ(entry["color"], FieldColourName(FieldColourOf(field)));
    }
    // Equal counts, with every window field found above, mean the report carries no field the
    // window lacks.
    EXPECT_EQ(report["fields"].size(), window.findChildren<QLineEdit*>().size());
    // The generator set outside its range is what turns this field red.
    EXPECT_EQ(report["fields"]["edtGENERAL_ID"]["color"], "red");
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        const auto& entry = report["buttons"][button->objectName().toStdString()];
        EXPECT_EQ(entry["enabled"], button->isEnabled()) << button->objectName().toStdString();
        EXPECT_EQ(entry["visible"], !button->isHidden());
    }
    EXPECT_EQ(report["bases"], window.Bases());
    // Journals are compared line by line with their timestamps dropped, since the two runs stamp
    // at different moments.
    ASSERT_EQ(report["journal"].size(), window.JournalLines().size());
    for (std::size_t i = 0; i < window.JournalLines().size(); ++i)
        EXPECT_EQ(withoutTimeStamp(report["journal"][i]),
                  withoutTimeStamp(window.JournalLines()[i]));
    ASSERT_EQ(report["journal"].size(), 2u);  // a store without replication tables
    EXPECT_THAT(report["journal"][0].get<std::string>(),
                testing::EndsWith("KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue"));
    EXPECT_THAT(report["journal"][1].get<std::string>(),
                testing::EndsWith("Attention GENERAL_ID pas dans la bonne plage"));
    EXPECT_FALSE(report.contains("error"));
}

TEST_F(ReportCommandTest, ReportCarriesTheFailureAndSavesAScreenshot) {
    testsupport::StoreDatabase db = createStore("failing.fdb");
    // K_RATIO divides 1 by K_ID - 151000000, so reading the key added below, whose id is
    // 151'000'000, divides by 0 and the choice of the store fails part way.
    db.exec("ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
    db.setGenerator("GENERAL_ID", 150'000'000);
    testsupport::KeyRow key;
    key.id = 151'000'000;
    db.addKey(key);
    const std::string picture = dir.file("window.png");
    // No system directory is passed; the program still exits 0 and puts the failure in the
    // report's error key.
    const RunResult run = runOrvanta("--report " + db.path() + " --screenshot " + picture);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_THAT(report["error"].get<std::string>(), testing::HasSubstr("divide by zero"));
    EXPECT_EQ(report["buttons"]["BClean"]["enabled"], false);  // the action stopped there

    // The screenshot must load as an image of the window at its fixed size.
    const QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(742, 606));
}

// The run command's demo: the demo store beside its replication installation.
TEST_F(ReportCommandTest, DemoStoreWithItsInstallationFillsBothPanels) {
    // Lays out the tree the demo uses: a store of 5000 keys under Data, then the install script
    // setting up the replication installation for s_lyon and magasin that the report reads.
    const std::string root = dir.file("Tessaro");
    const std::string database = root + "/Data/demo.fdb";
    const std::string system = dir.file("system");
    std::filesystem::create_directories(root + "/Data");
    // Opened to all so the database server can create the store there.
    std::filesystem::permissions(root + "/Data", std::filesystem::perms::all);
    const std::string build =
        std::string(DEMO_STORE_BINARY) + " " + database + " --keys 5000 >/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    const std::string install = std::string(ORVANTA_SOURCE_DIR) + "/scripts/demo-install.sh " +
                                root + " " + system + " " + database + " s_lyon magasin";
    ASSERT_EQ(std::system(install.c_str()), 0);

    const RunResult run = runOrvanta("--report " + database, "ORVANTA_SYSTEM_DIR=" + system);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json report = nlohmann::json::parse(run.output);
    const auto& fields = report["fields"];
    // With installation and store in agreement, the engine's node equals the node computed from
    // the store, nothing is logged, and both cleanups are allowed for the stopped service.
    EXPECT_EQ(fields["edtDOSSIER"]["text"], "demo");
    EXPECT_EQ(fields["edtKIVOEtat"]["text"], "Stopped");
    EXPECT_EQ(fields["edtKIVODIR"]["text"], root + "/KIVO");
    EXPECT_EQ(fields["edtKIVOPropFile"]["text"], "magasin-s_lyon.properties");
    EXPECT_EQ(fields["edtKIVONode"]["text"], fields["edtNodeCalcSender"]["text"]);
    EXPECT_EQ(fields["edtKIVONode"]["color"], "normal");
    EXPECT_EQ(report["journal"].size(), 0u);
    EXPECT_EQ(report["buttons"]["BClean"]["enabled"], true);
    EXPECT_EQ(report["buttons"]["BCleanDirs"]["enabled"], true);
}

// Such a store once ended the report with an encoding failure.
TEST_F(ReportCommandTest, ReportsTheAccentedSendersOfAStoreWithoutCharacterSet) {
    testsupport::StoreDatabase db = testsupport::StoreDatabase::create(dir.file("legacy.fdb"));
    // Recreates the bases table with text columns in CHARACTER SET NONE, so the names are kept as
    // bytes with no declared encoding.
    db.recreateBases("VARCHAR(64) CHARACTER SET NONE");
    db.setBaseIdent("1");
    db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
    db.addBase({"1", "", "150-152", "", "{LYON}", 0, true});
    db.addBase({"2", "", "152-154", "", "{GRE}", 0, true});
    // The senders are written as raw non-ASCII bytes; the report must still come out as valid JSON
    // holding them as the accented names expected below.
    db.exec("UPDATE GENBASES SET BAS_SENDER = x'4352C95445494C' WHERE BAS_IDENT = '1'");
    db.exec("UPDATE GENBASES SET BAS_SENDER = x'4ECE4D4553' WHERE BAS_IDENT = '2'");
    const RunResult run = runOrvanta("--report " + db.path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_EQ(report["fields"]["edtSENDER"]["text"], "CRÉTEIL");
    // Each base is listed as its sender, its ident in brackets, then its range.
    EXPECT_EQ(report["bases"], nlohmann::json::array({"CRÉTEIL (1) 150-152", "NÎMES (2) 152-154"}));
}

// Status 1 is kept for a missing option value or an unknown option; help, version and even a store
// that does not exist end with 0.
TEST_F(ReportCommandTest, OnlyBadArgumentsEndWithStatusOne) {
    EXPECT_EQ(runOrvanta("--help").exitCode, 0);
    EXPECT_THAT(runOrvanta("--help").output, testing::HasSubstr("--report PATH"));
    EXPECT_THAT(runOrvanta("--help").output, testing::HasSubstr("--version"));
    const RunResult version = runOrvanta("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "Orvanta " ORVANTA_VERSION "\n");
    EXPECT_EQ(runOrvanta("--report").exitCode, 1);
    EXPECT_EQ(runOrvanta("--unknown").exitCode, 1);
    // An absent store is not an argument error: the report still comes out, with the folder field
    // left empty.
    const RunResult missing = runOrvanta("--report " + dir.file("absent.fdb"));
    EXPECT_EQ(missing.exitCode, 0);
    EXPECT_EQ(nlohmann::json::parse(missing.output)["fields"]["edtDOSSIER"]["text"], "");
}

}  // namespace
