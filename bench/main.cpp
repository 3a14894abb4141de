// orvanta-bench: the panel refresh of `orvanta --report` against isql running the same
// statements over as many attachments, measured side by side in one run.
//
//   orvanta-bench [--runs N]
//
// Build it without sanitizers (RelWithDebInfo); it needs the Firebird server of the project,
// isql-fb (or the program named by ORVANTA_ISQL), and root to create its demo store.
#include <stdlib.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchStore.h"
#include "Exchanges.h"
#include "ProcessTiming.h"
#include "RefreshStatements.h"

namespace {

using namespace bench;

constexpr int DefaultRuns = 7;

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

int run(int runs) {
    const std::string store = benchStorePath(DEMO_STORE_BINARY);
    const std::vector<AttachmentStatements> attachments = refreshStatements(store);
    const std::string script = writeScript(isqlScript(store, attachments));
    fmt::print("store           {}\n", store);
    fmt::print("statements      {} over {} attachments, isql script {}\n",
               statementCount(attachments), attachments.size(), script);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const Timings timings = measureSideBySide({ORVANTA_EXECUTABLE, "--report", store},
                                              {isqlProgram(), "-q", "-b", "-i", script}, runs);
    printTimings(timings, runs);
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
