// A user-interface thread and a clock for worker tests that run without a window.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "platform/WorkerThread.h"

namespace testsupport {

using namespace std::chrono_literals;

// The test thread plays the user-interface thread: it serves the hand-overs that the worker
// queues, one at a time, until the worker has freed itself.
class QueueDispatcher final : public platform::UiDispatcher {
public:
    void runBlocking(const std::function<void()>& call) override {
        if (std::this_thread::get_id() == fUiThread) {
            call();
            return;
        }
        bool done = false;
        std::unique_lock lock(fLock);
        fCalls.push_back([&] {
            call();
            const std::lock_guard doneLock(fLock);
            done = true;
        });
        fChanged.notify_all();
        fChanged.wait(lock, [&] { return done; });
    }

    void post(std::function<void()> call) override {
        const std::lock_guard lock(fLock);
        fCalls.push_back(std::move(call));
        fChanged.notify_all();
    }

    // Serves hand-overs until every worker has completed and freed itself.
    void serveUntilWorkersEnd() {
        serveUntil([] { return platform::WorkerThread::ActiveCount() == 0; });
    }

    // Serves hand-overs until aDone, asked between them, says so.
    void serveUntil(const std::function<bool()>& aDone) {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!aDone()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never ended";
            std::function<void()> call;
            {
                std::unique_lock lock(fLock);
                if (!fChanged.wait_for(lock, 50ms, [&] { return !fCalls.empty(); })) continue;
                call = std::move(fCalls.front());
                fCalls.pop_front();
            }
            call();
            fChanged.notify_all();
        }
    }

private:
    const std::thread::id fUiThread = std::this_thread::get_id();
    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<std::function<void()>> fCalls;
};

// Records the pauses asked of it and returns at once.
class RecordingClock final : public platform::Clock {
public:
    void Sleep(std::uint32_t aMilliseconds) override {
        const std::lock_guard lock(fLock);
        fSleeps.push_back(aMilliseconds);
        fNow += aMilliseconds;
    }
    std::uint64_t TickCount() override {
        const std::lock_guard lock(fLock);
        return fNow;
    }
    std::vector<std::uint32_t> sleeps() {
        const std::lock_guard lock(fLock);
        return fSleeps;
    }

private:
    std::mutex fLock;
    std::vector<std::uint32_t> fSleeps;
    std::uint64_t fNow = 0;
};

}  // namespace testsupport
