// The logging facility's two costs that matter: the producer call, which runs on the program's
// own threads, and the worker writing a large backlog to the log file. Run with
// --benchmark_repetitions to compare medians; targets: a producer call of at most 1 µs, and
// 100,000 lines written in under 1 s.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "logging/uLog.h"

namespace {

using namespace logging;
using namespace std::chrono_literals;

// Time moves only when the benchmark says so: the worker takes the queue exactly then.
class SteppedClock final : public platform::Clock {
public:
    void Sleep(std::uint32_t) override {
        ++fSleeps;
        std::this_thread::sleep_for(200us);
    }
    std::uint64_t TickCount() override { return fNow; }
    // One tick, and the wait until the worker is back to waiting for the next.
    void Tick() {
        fNow += 1000;
        WaitForIdle();
    }
    // Returns once the worker has started a pause after this call.
    void WaitForIdle() {
        const std::uint64_t before = fSleeps;
        while (fSleeps < before + 2) std::this_thread::sleep_for(50us);
    }

private:
    std::atomic<std::uint64_t> fNow{1'000'000};
    std::atomic<std::uint64_t> fSleeps{0};
};

// A folder of its own for the files, removed at the end.
struct BenchFolder {
    BenchFolder() {
        path = std::filesystem::temp_directory_path() /
               ("orvanta-log-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TLogSettings BenchSettings(const BenchFolder& aFolder) {
    TLogSettings settings((aFolder.path / "Orvanta").string(), "caisse-1");
    settings.fConfigured = true;
    settings.fMaxNewItems = 65535;
    settings.fMaxLogItems = 65535;
    return settings;
}

// An open facility whose worker has passed once and now waits for the clock.
struct IdleLog {
    BenchFolder folder;
    SteppedClock clock;
    TLog log{BenchSettings(folder), clock};
    IdleLog() {
        log.Open();
        clock.WaitForIdle();
    }
};

std::string Key(int aNumber) { return "GENERAL_ID." + std::to_string(aNumber); }

// Each call is compared with the 100 items queued and merged into the last of them, so the
// queue keeps its 100 items however long the run.
void BM_ProducerCallWithHundredQueued(benchmark::State& state) {
    IdleLog idle;
    TLog& log = idle.log;
    for (int i = 1; i <= 100; ++i)
        log.Log("KIVO", Key(i), "plage 1000000-1999999", logInfo, false, -1, ltBoth);
    for (auto _ : state)
        log.Log("KIVO", Key(100), "plage 1000000-1999999", logInfo, false, -1, ltBoth);
    if (log.QueuedCount() != 100) state.SkipWithError("the queue did not keep its 100 items");
}
BENCHMARK(BM_ProducerCallWithHundredQueued);

// The worker's tick for 100,000 queued lines, in two ticks since the queue holds at most
// 65,535: taking the items, writing them and rewriting the storage file.
void BM_WorkerWritesHundredThousandLines(benchmark::State& state) {
    IdleLog idle;
    TLog& log = idle.log;
    const std::string value(120, 'v');
    for (auto _ : state) {
        double seconds = 0;
        for (int half = 0; half < 2; ++half) {
            for (int i = 0; i < 50'000; ++i)
                log.Log("KIVO", Key(half * 50'000 + i), value, logInfo, false, -1, ltLocal);
            const auto start = std::chrono::steady_clock::now();
            idle.clock.Tick();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                           .count();
        }
        state.SetIterationTime(seconds);
    }
    state.counters["lines"] = 100'000;
}
BENCHMARK(BM_WorkerWritesHundredThousandLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
