// Pauses and elapsed time. Everything that waits goes through this interface, so a test can
// hand in a clock of its own and check long pauses and retry delays without living through them.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Blocks the calling thread for about aMilliseconds; 0 only yields.
    virtual void Sleep(std::uint32_t aMilliseconds) = 0;
    // Milliseconds from an arbitrary start; never goes back.
    virtual std::uint64_t TickCount() = 0;
};

// The real clock, shared by every thread.
Clock& SystemClock();

}  // namespace platform
