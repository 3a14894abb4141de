// The trace that the log facility keeps of the window when its configuration file lies beside
// the program: run as a technician would, from a copy of the program in a folder of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "StoreDatabase.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "logging/LogFiles.h"
#include "logging/LogSettings.h"
#include "platform/DateTimeCodec.h"
#include "platform/FileReading.h"

namespace {

namespace fs = std::filesystem;

class LogTraceTest : public testing::Test {
protected:
    LogTraceTest() {
        fs::copy_file(ORVANTA_EXECUTABLE, Program());
        fs::permissions(Program(), fs::perms::owner_all);
    }

    std::string Program() const { return fDir.file("orvanta"); }

    // The report's journal and first error; the exit status must be 0.
    nlohmann::json Report(const std::string& aDatabase) const {
        const std::string command = "env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "
                                    "ORVANTA_SYSTEM_DIR=" + fDir.file("system") + " " +
                                    Program() + " --report " + aDatabase + " 2>/dev/null";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {};
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        return nlohmann::json::parse(output, nullptr, false);
    }

    // Today's log file of the copy, as the facility names it by default.
    std::string TraceFile() const {
        const logging::TLogSettings settings(Program(), "");
        return logging::LogFilePathFor(settings,
                                       logging::LogFileDateText(platform::NowAsDateTime()));
    }

    testsupport::TempDir fDir;
};

TEST_F(LogTraceTest, WithItsConfigurationEveryJournalLineAndFailureIsTraced) {
    testsupport::WriteFile(fDir.file("orvanta.ini"), "[Log]\r\nnbServers=0\r\n");
    testsupport::StoreDatabase db = testsupport::StoreDatabase::create(fDir.file("store.fdb"));
    db.setBaseIdent("1");
    db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
    db.setGenerator("GENERAL_ID", 153'000'000);  // outside the range: a journal line

    // A key row whose computed column fails: the panel's read reaches the top-level handler.
    testsupport::StoreDatabase failing = testsupport::StoreDatabase::create(fDir.file("failing.fdb"));
    failing.setBaseIdent("1");
    failing.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
    failing.exec("ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
    testsupport::KeyRow key;
    key.id = 151'000'000;
    failing.addKey(key);

    const nlohmann::json store = Report(db.path());
    const nlohmann::json garbage = Report(failing.path());
    ASSERT_FALSE(store["journal"].empty());
    ASSERT_TRUE(garbage.contains("error")) << garbage.dump();

    const std::string trace = platform::ReadWholeFile(TraceFile());
    EXPECT_NE(trace.find("INF | Journal"), std::string::npos) << trace;
    for (const nlohmann::json& line : store["journal"]) {
        // The journal line without its time stamp, which the trace has its own way of writing.
        const std::string journalLine = line.get<std::string>();
        const std::string text = journalLine.substr(journalLine.find(" : ") + 3);
        EXPECT_NE(trace.find(text.substr(0, 60)), std::string::npos) << text;
    }
    const std::string error = garbage["error"].get<std::string>();
    EXPECT_NE(trace.find("ERR | Erreur"), std::string::npos) << trace;
    EXPECT_NE(trace.find(error.substr(0, 60)), std::string::npos) << trace;
}

TEST_F(LogTraceTest, WithoutItsConfigurationTheProgramWritesNoTrace) {
    Report(fDir.file("absent.fdb"));
    EXPECT_FALSE(fs::exists(fDir.file("logs")));
    EXPECT_FALSE(fs::exists(fDir.file("orvanta.log.tmp")));
}

TEST_F(LogTraceTest, AConfigurationTheFacilityRefusesDoesNotStopTheProgram) {
    testsupport::WriteFile(fDir.file("orvanta.ini"), "[Log]\r\nnbServers=-1\r\n");
    const nlohmann::json report = Report(fDir.file("absent.fdb"));
    EXPECT_TRUE(report.contains("journal"));
    EXPECT_FALSE(fs::exists(fDir.file("logs")));
}

}  // namespace
