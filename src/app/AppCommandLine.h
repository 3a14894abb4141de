// The command line of the program, for technicians who work over a remote shell.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct AppOptions {
    std::optional<std::string> database;    // --database PATH: choose it once the window shows
    std::optional<std::string> report;      // --report PATH: print the window's state, no window
    std::optional<std::string> screenshot;  // --screenshot FILE: save the window as PNG
    bool help = false;
};

class AppUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

AppOptions ParseAppCommandLine(const std::vector<std::string>& aArguments);
std::string AppUsage();
