#include "Progress.h"

#include <fmt/format.h>

#include <cstdio>

namespace demostore {

void Progress::report(std::string_view what) const {
    fmt::print("[{:6.1f} s] {}\n", elapsedSeconds(), what);
    // Flushed at once, so that a redirected output still shows where a long step stands.
    std::fflush(stdout);
}

double Progress::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - fStart).count();
}

}  // namespace demostore
