// The worker base without a window: the test thread plays the user-interface thread, so the
// hand-overs, the completion and the self-deletion run under the thread checker too.
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "WorkerTestSupport.h"

namespace {

// Everything one worker records, read by the test once the dispatcher has stopped; destroyed is
// atomic, while the other fields are written only from hand-overs and the completion.
struct Seen {
    std::vector<int> lines;  // touched on the user-interface thread only
    bool linesOnUiThread = true;
    bool completedOnUiThread = false;
    int completions = 0;
    std::atomic<bool> destroyed = false;
};

class LineWorker final : public platform::WorkerThread {
public:
    // The lambda captures the constructing thread's id, which is the test thread playing the
    // user-interface thread, and compares it with the thread running the completion.
    LineWorker(platform::UiDispatcher& aDispatcher, Seen& aSeen, int aLines, bool aFail)
        : WorkerThread(aDispatcher,
                       [&aSeen, ui = std::this_thread::get_id()](platform::WorkerThread&) {
                           aSeen.completedOnUiThread = std::this_thread::get_id() == ui;
                           ++aSeen.completions;
                       }),
          fSeen(aSeen),
          fLines(aLines),
          fFail(aFail) {}
    ~LineWorker() override { fSeen.destroyed = true; }

private:
    // Runs on the worker thread: each Synchronize hands one line to the dispatcher, and the throw
    // after the last line checks that a failing body still reaches its completion.
    void Execute() override {
        for (int line = 1; line <= fLines; ++line)
            Synchronize([this, line] {
                fSeen.linesOnUiThread &= std::this_thread::get_id() == fUiThread;
                fSeen.lines.push_back(line);
            });
        if (fFail) throw std::runtime_error("the body failed");
    }

    Seen& fSeen;
    const int fLines;
    const bool fFail;
    // Initialised during construction, so it holds the thread that created the worker, not the one
    // running Execute.
    const std::thread::id fUiThread = std::this_thread::get_id();
};

TEST(WorkerBase, HandsOverInOrderThenCompletesAndFreesItselfOnTheUiThread) {
    for (const bool fail : {false, true}) {
        testsupport::QueueDispatcher dispatcher;
        Seen seen;
        (new LineWorker(dispatcher, seen, 50, fail))->Start();
        EXPECT_EQ(platform::WorkerThread::ActiveCount(), 1);

        dispatcher.serveUntilWorkersEnd();

        std::vector<int> expected(50);
        for (int i = 0; i < 50; ++i) expected[i] = i + 1;
        EXPECT_EQ(seen.lines, expected) << "fail=" << fail;
        EXPECT_TRUE(seen.linesOnUiThread);
        EXPECT_EQ(seen.completions, 1) << "a failing body still completes";
        EXPECT_TRUE(seen.completedOnUiThread);
        EXPECT_TRUE(seen.destroyed);
    }
}

TEST(WorkerBase, WaitForAllWorkersServesEveryWorkerToItsEnd) {
    testsupport::QueueDispatcher dispatcher;
    Seen seen[4];
    for (Seen& s : seen) (new LineWorker(dispatcher, s, 20, false))->Start();

    // Each round serves at most one hand-over, as an event loop's round does.
    platform::WaitForAllWorkers([&dispatcher] {
        // The first check returns false and the next returns true, so each round serves at most
        // one hand-over.
        bool served = false;
        dispatcher.serveUntil([&served] { return std::exchange(served, true); });
    });

    // WaitForAllWorkers returns only once no worker is active, so all four have completed and
    // freed themselves.
    EXPECT_EQ(platform::WorkerThread::ActiveCount(), 0);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.lines.size(), 20u);
        EXPECT_EQ(s.completions, 1);
        EXPECT_TRUE(s.destroyed);
    }
}

}  // namespace
