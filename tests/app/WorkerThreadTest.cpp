/*
 * Tests platform::WorkerThread driven by a Qt dispatcher. A worker is created suspended and runs
 * Execute on its own thread after Start. It hands closures to the UI thread through Synchronize,
 * then runs its completion callback and is deleted without the test deleting it. ActiveCount reads
 * 0 before Start and again once the workers are done. WaitForAllWorkers returns only after the
 * started workers are gone, calling the given pump while it waits. An exception thrown inside a
 * hand-over comes back to the worker's Synchronize call.
 */
#include "platform/WorkerThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <chrono>

#include "app/QtUiDispatcher.h"

namespace {

using namespace std::chrono_literals;

// Written by the hand-over closures, the completion and the destructor. bodyEnded alone is atomic
// because the worker thread writes it while the completion reads it.
struct Observations {
    std::vector<int> lines;
    bool linesOnUiThread = true;
    int completions = 0;
    bool bodyEndedBeforeCompletion = false;
    bool destroyed = false;
    std::atomic<bool> bodyEnded = false;
};

class CountingWorker final : public platform::WorkerThread {
public:
    CountingWorker(platform::UiDispatcher& dispatcher, Observations& seen, int lines,
                   std::chrono::milliseconds pause = 0ms)
        : WorkerThread(dispatcher,
                       [&seen](platform::WorkerThread&) {
                           ++seen.completions;
                           seen.bodyEndedBeforeCompletion = seen.bodyEnded;
                       }),
          fSeen(seen),
          fLines(lines),
          fPause(pause) {}
    // The tests never delete a worker. They wait for this flag to know it has gone after its
    // completion.
    ~CountingWorker() override { fSeen.destroyed = true; }

protected:
    void Execute() override {
        // The pause keeps each body running long enough for the leaving test to count both workers
        // as active.
        std::this_thread::sleep_for(fPause);
        for (int i = 0; i < fLines; ++i)
            Synchronize([this, i] {
                fSeen.lines.push_back(i);
                // The &= keeps the flag false once any closure has run off the UI thread.
                fSeen.linesOnUiThread &= QThread::currentThread() == qApp->thread();
            });
        fSeen.bodyEnded = true;
    }

private:
    Observations& fSeen;
    int fLines;
    std::chrono::milliseconds fPause;
};

// Pumps events for at most 30 s, waking at least every 50 ms to check done again. A stuck worker
// therefore fails the test instead of hanging it.
void serveUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(WorkerThreadTest, HandsOverInOrderWhileTheUiThreadKeepsWorking) {
    QtUiDispatcher dispatcher;
    Observations seen;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 1 ms timer gives the UI thread work of its own, which must keep running while the 1000
    // hand-overs arrive.
    timer.start(1);

    auto* worker = new CountingWorker(dispatcher, seen, 1000);
    EXPECT_EQ(platform::WorkerThread::ActiveCount(), 0);  // created suspended
    worker->Start();
    serveUntil([&] { return seen.destroyed; });

    ASSERT_EQ(seen.lines.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(seen.lines[std::size_t(i)], i);
    EXPECT_TRUE(seen.linesOnUiThread);
    EXPECT_EQ(seen.completions, 1);
    EXPECT_TRUE(seen.bodyEndedBeforeCompletion);
    EXPECT_GT(ticks, 0);  // the timer went on firing between hand-overs
    EXPECT_EQ(platform::WorkerThread::ActiveCount(), 0);
}

TEST(WorkerThreadTest, LeavingWaitsForRunningWorkersAndServesThem) {
    QtUiDispatcher dispatcher;
    Observations first;
    Observations second;
    (new CountingWorker(dispatcher, first, 20, 200ms))->Start();
    (new CountingWorker(dispatcher, second, 5, 50ms))->Start();
    EXPECT_EQ(platform::WorkerThread::ActiveCount(), 2);
    // The pump lets the UI thread serve hand-overs while it waits. The checks below need all 25 of
    // them done before this returns.
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50); });
    EXPECT_EQ(first.lines.size(), 20u);
    EXPECT_EQ(second.lines.size(), 5u);
    EXPECT_TRUE(first.destroyed);
    EXPECT_TRUE(second.destroyed);
}

TEST(WorkerThreadTest, AFailingHandOverReachesTheWorkerAndTheCompletionStillRuns) {
    QtUiDispatcher dispatcher;
    bool caught = false;
    bool completed = false;
    class FailingWorker final : public platform::WorkerThread {
    public:
        FailingWorker(platform::UiDispatcher& d, bool& caught, bool& completed)
            : WorkerThread(d, [&completed](platform::WorkerThread&) { completed = true; }),
              fCaught(caught) {}

    protected:
        void Execute() override {
            try {
                // The exception thrown on the UI thread is expected back out of this call, with
                // its message intact.
                Synchronize([] { throw std::runtime_error("refusé"); });
            } catch (const std::runtime_error& e) {
                fCaught = std::string(e.what()) == "refusé";
            }
            // Left uncaught, so Execute ends by an exception. The completion must run all the
            // same.
            Synchronize([] { throw std::logic_error("non rattrapée"); });
        }

    private:
        bool& fCaught;
    };
    (new FailingWorker(dispatcher, caught, completed))->Start();
    platform::WaitForAllWorkers(
        [] { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50); });
    EXPECT_TRUE(caught);
    EXPECT_TRUE(completed);
}

}  // namespace
