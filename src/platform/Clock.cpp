/*
 * Implements the Clock interface over the standard steady clock and thread sleeps, and hands out
 * one shared instance.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

class SteadyClock final : public Clock {
public:
    void Sleep(std::uint32_t aMilliseconds) override {
        if (aMilliseconds == 0) {
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
    }

    std::uint64_t TickCount() override {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return std::uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
    }
};

}  // namespace

Clock& SystemClock() {
    // A function-local static is built on the first call, safely across threads, and lives until
    // the program ends.
    static SteadyClock clock;
    return clock;
}

}  // namespace platform
