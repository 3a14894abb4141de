// orvanta-demo-store: builds a realistic store database to try the tool on.
// Exit codes: 0 built, 1 failed (the reason on standard error), 2 bad arguments.
#include <fmt/format.h>

#include <chrono>
#include <iostream>

#include "CommandLine.h"
#include "DemoPlan.h"
#include "DemoStoreBuilder.h"
#include "TargetFile.h"

namespace {

using namespace demostore;

void printSummary(const std::string& path, const BuildSummary& summary, const Progress& progress) {
    fmt::print(
        "Demo store database ready\n"
        "  path        {}\n"
        "  keys        {}\n"
        "  own base    {} ({}, range {})\n"
        "  GENERAL_ID  {}\n"
        "  AGR_ID      {}\n"
        "  built in    {:.1f} s\n",
        path, summary.keys, summary.ownIdent, summary.ownSender, summary.ownRange,
        summary.generalId, summary.agrId, progress.elapsedSeconds());
}

void build(const Options& options, const DemoPlan& plan) {
    const std::string path = absoluteDatabasePath(options.path);
    // clearTarget stays outside the try, so refusing to replace an existing file never deletes
    // that file.
    clearTarget(path, options.force);
    // The clock starts once the target is cleared, so the time in the summary and in each progress
    // line counts only the build.
    const Progress progress;
    try {
        printSummary(path, buildDemoStore(path, plan, options.keys, progress), progress);
    } catch (...) {
        // Any exception removes the partial database before being passed on to the caller.
        discardPartialDatabase(path);
        throw;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    // The plan is fixed to today, rounded down to the start of the system clock's day, so the key
    // limit in the usage text and the build use the same plan.
    const DemoPlan plan =
        demoPlan(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
    Options options;
    try {
        // argv[0] is skipped, and the requested key count is checked against the plan's maximum.
        options = parseCommandLine({argv + 1, argv + argc}, maxKeys(plan));
    } catch (const UsageError& e) {
        std::cerr << "orvanta-demo-store: " << e.what() << "\n\n" << usage(maxKeys(plan));
        return 2;
    }
    if (options.help) {
        std::cout << usage(maxKeys(plan));
        return 0;
    }
    try {
        build(options, plan);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "orvanta-demo-store: " << e.what() << '\n';
        return 1;
    }
}
