// The command line of the program, for technicians who work over a remote shell.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A maintenance action of the window run without showing it.
enum class AppAction { Grant, Clean, CleanDirs };

struct AppOptions {
    std::optional<std::string> database;    // --database PATH: choose it once the window shows
    std::optional<std::string> report;      // --report PATH: print the window's state, no window
    std::optional<std::string> screenshot;  // --screenshot FILE: save the window as PNG
    std::optional<AppAction> action;        // --grant, --clean, --clean-dirs PATH
    std::optional<std::string> actionPath;  // the database those choose first
    std::optional<std::string> analyse;     // --analyse PATH IDENT: the generator analysis
    int analyseIdent = -1;                  // of the base IDENT, printed as --report does
    bool yes = false;                       // --yes: answer the confirmation with yes
    bool help = false;
    bool version = false;  // --version: the program's name and file version
};

class AppUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

AppOptions ParseAppCommandLine(const std::vector<std::string>& aArguments);
std::string AppUsage();
// The program's name and the file version that its caption shows.
std::string AppVersionLine();
