/*
 * Checks the system clock's Sleep against its TickCount, read as milliseconds: forty asked give at
 * least forty and under a second, and a hundred zero sleeps stay under a hundred.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"

namespace {

TEST(SystemClock, SleepsForTheMillisecondsAsked) {
    platform::Clock& clock = platform::SystemClock();
    const std::uint64_t before = clock.TickCount();
    clock.Sleep(40);
    const std::uint64_t slept = clock.TickCount() - before;

    EXPECT_GE(slept, 40u);
    EXPECT_LT(slept, 1000u);
}

TEST(SystemClock, ZeroOnlyYields) {
    platform::Clock& clock = platform::SystemClock();
    const std::uint64_t before = clock.TickCount();
    for (int i = 0; i < 100; ++i) clock.Sleep(0);

    EXPECT_LT(clock.TickCount() - before, 100u);
}

}  // namespace
