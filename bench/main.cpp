// orvanta-bench: the panel refresh of `orvanta --report`, and the generator analysis of
// `orvanta --analyse` for the demo store's own base, each against isql running the same
// statements over as many attachments, measured side by side in one run.
//
//   orvanta-bench [--runs N]
//
// Build it without sanitizers (RelWithDebInfo); it needs the Firebird server of the project,
// isql-fb (or the program named by ORVANTA_ISQL), and root to create its demo store. The
// analysis reads the demo's rules file from a server of its own on 127.0.0.1.
#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnalysisStatements.h"
#include "BenchStore.h"
#include "Exchanges.h"
#include "ProcessTiming.h"
#include "LocalHttpServer.h"
#include "RefreshStatements.h"
#include "platform/FileReading.h"

namespace {

using namespace bench;

constexpr int DefaultRuns = 7;
// The base that owns the demo store, whose ids the demo's rules describe.
constexpr const char* DemoOwnIdent = "1";

int runsFromArguments(int argc, char* argv[]) {
    if (argc == 1) return DefaultRuns;
    if (argc == 3 && std::string(argv[1]) == "--runs") {
        const int runs = std::atoi(argv[2]);
        if (runs > 0) return runs;
    }
    throw std::invalid_argument("usage: orvanta-bench [--runs N]");
}

std::string isqlProgram() {
    const char* chosen = std::getenv("ORVANTA_ISQL");
    return chosen ? chosen : "isql-fb";
}

// The script is kept after the run, so that its statements can be read or run again by hand.
std::string writeScript(const std::string& text) {
    char path[] = "/tmp/orvanta-bench-XXXXXX.sql";
    const int descriptor = mkstemps(path, 4);
    if (descriptor < 0) throw std::runtime_error("cannot create the isql script");
    close(descriptor);
    std::ofstream(path) << text;
    return path;
}

struct Timings {
    std::vector<double> orvanta;
    std::vector<double> isql;
};

// Alternated, so that a slower moment of the machine weighs on both alike; the first round
// warms the server's cache and is not counted.
Timings measureSideBySide(const std::vector<std::string>& orvanta,
                          const std::vector<std::string>& isql, int runs) {
    Timings timings;
    for (int round = 0; round <= runs; ++round) {
        const double orvantaSeconds = secondsToRun(orvanta);
        const double isqlSeconds = secondsToRun(isql);
        if (round == 0) continue;
        timings.orvanta.push_back(orvantaSeconds);
        timings.isql.push_back(isqlSeconds);
    }
    return timings;
}

std::size_t statementCount(const std::vector<AttachmentStatements>& attachments) {
    std::size_t count = 0;
    for (const AttachmentStatements& statements : attachments) count += statements.size();
    return count;
}

void printTimings(const Timings& timings, int runs) {
    const double orvanta = median(timings.orvanta);
    const double isql = median(timings.isql);
    fmt::print("runs            {} each, alternated, after one warm-up round\n", runs);
    fmt::print("orvanta median  {:.3f} s\n", orvanta);
    fmt::print("isql median     {:.3f} s\n", isql);
    fmt::print("ratio           {:.2f} (orvanta/isql)\n", orvanta / isql);
}

// The command against isql running the statements of its attachments.
void compare(const std::string& title, const std::string& store,
             const std::vector<AttachmentStatements>& attachments,
             const std::vector<std::string>& command, int runs) {
    const std::string script = writeScript(isqlScript(store, attachments));
    fmt::print("\n{}\n", title);
    fmt::print("statements      {} over {} attachments, isql script {}\n",
               statementCount(attachments), attachments.size(), script);
    printTimings(measureSideBySide(command, {isqlProgram(), "-q", "-b", "-i", script}, runs),
                 runs);
}

// From the process start to the window's first picture, with an update server that refuses
// the connection against no update check at all.
void compareWindowStarts(int runs) {
    const std::string picture = "/tmp/orvanta-bench-start.png";
    const std::vector<std::string> command{ORVANTA_EXECUTABLE, "--screenshot", picture};
    const std::string refusing = testsupport::RefusingUrl();
    Timings timings;
    for (int round = 0; round <= runs; ++round) {
        setenv("ORVANTA_UPDATE_URL", refusing.c_str(), 1);
        const double checked = secondsUntilFileAppears(command, picture);
        setenv("ORVANTA_UPDATE_URL", "none", 1);
        const double unchecked = secondsUntilFileAppears(command, picture);
        if (round == 0) continue;
        timings.orvanta.push_back(checked);
        timings.isql.push_back(unchecked);
    }
    unsetenv("ORVANTA_UPDATE_URL");
    fmt::print("\nWindow start to first picture (offscreen)\n");
    fmt::print("runs            {} each, alternated, after one warm-up round\n", runs);
    fmt::print("update server refusing  {:.3f} s\n", median(timings.orvanta));
    fmt::print("no update check         {:.3f} s\n", median(timings.isql));
    fmt::print("ratio           {:.2f} (refusing/none)\n",
               median(timings.orvanta) / median(timings.isql));
}

// The analysis runs after the panel refresh that choosing the database makes.
std::vector<AttachmentStatements> refreshAndAnalysisStatements(const std::string& store,
                                                               const std::string& rulesFile) {
    std::vector<AttachmentStatements> attachments = refreshStatements(store);
    const std::vector<AttachmentStatements> analysis =
        analysisStatements(store, DemoOwnIdent, platform::PrivateProfile::Load(rulesFile));
    attachments.insert(attachments.end(), analysis.begin(), analysis.end());
    return attachments;
}

int run(int runs) {
    const std::string store = benchStorePath(DEMO_STORE_BINARY);
    fmt::print("store           {}\n", store);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    compare("Panel refresh (orvanta --report)", store, refreshStatements(store),
            {ORVANTA_EXECUTABLE, "--report", store}, runs);

    testsupport::LocalHttpServer rulesHost;
    rulesHost.Serve("/maj/TESSARO/recupbase.ini", platform::ReadWholeFile(DEMO_RULES_FILE));
    setenv("ORVANTA_RULES_URL", rulesHost.Url().c_str(), 1);
    compare(fmt::format("Generator analysis (orvanta --analyse, base {})", DemoOwnIdent), store,
            refreshAndAnalysisStatements(store, DEMO_RULES_FILE),
            {ORVANTA_EXECUTABLE, "--analyse", store, DemoOwnIdent}, runs);

    compareWindowStarts(runs);
    fmt::print("\n");
    printExchangeTimes(store, std::cout);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    try {
        return run(runsFromArguments(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "orvanta-bench: " << e.what() << '\n';
        return 1;
    }
}
