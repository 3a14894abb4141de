// The command line: orvanta-demo-store PATH [--keys N] [--force]
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace demostore {

inline constexpr std::int64_t DefaultKeys = 1'000'000;

struct Options {
    std::string path;
    std::int64_t keys = DefaultKeys;
    bool force = false;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// `args` leaves out the program name; the key count may not exceed maxKeys.
Options parseCommandLine(const std::vector<std::string>& args, std::int64_t maxKeys);
std::string usage(std::int64_t maxKeys);

}  // namespace demostore
