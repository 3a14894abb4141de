// Progress lines on standard output, each stamped with the seconds since the build started.
#pragma once

#include <chrono>
#include <string_view>

namespace demostore {

class Progress {
public:
    void report(std::string_view what) const;
    double elapsedSeconds() const;

private:
    std::chrono::steady_clock::time_point fStart = std::chrono::steady_clock::now();
};

}  // namespace demostore
