/*
 * Turns the program's arguments into AppOptions in one pass from left to right. Each option reads
 * its value through valueAfter, which advances the shared index; --analyse reads two values, its
 * path and then its ident. After the pass, checkCombinations rejects options that cannot go
 * together. Every failure is thrown as AppUsageError with a readable message. AppUsage and
 * AppVersionLine supply the texts printed for --help and --version.
 */
#include "app/AppCommandLine.h"

#include <charconv>
#include <utility>

#include "platform/Paths.h"
#include "platform/VersionInfo.h"
#include "update/UpdateCommandLine.h"

namespace {

// Returns the argument after the option at aIndex and moves aIndex onto it, so the caller's loop
// increment then skips the value. A missing or empty next argument throws, naming the option.
std::string valueAfter(const std::vector<std::string>& aArguments, std::size_t& aIndex) {
    const std::string& option = aArguments[aIndex];
    if (aIndex + 1 >= aArguments.size() || aArguments[aIndex + 1].empty())
        throw AppUsageError(option + " needs a value");
    return aArguments[++aIndex];
}

// Reads the next argument as a non-negative decimal int. from_chars must consume the whole text,
// so "12x", "+5", "-3" or a value beyond int's range all throw, while "42" gives 42.
int identAfter(const std::vector<std::string>& aArguments, std::size_t& aIndex) {
    const std::string text = valueAfter(aArguments, aIndex);
    int ident = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ident);
    if (error != std::errc() || end != text.data() + text.size() || ident < 0)
        throw AppUsageError("the base ident of --analyse is a whole number: " + text);
    return ident;
}

// The options that pick an action; each one needs a PATH.
const std::pair<const char*, AppAction> ActionOptions[] = {
    {"--grant", AppAction::Grant},
    {"--clean", AppAction::Clean},
    {"--clean-dirs", AppAction::CleanDirs},
};

std::optional<AppAction> actionNamed(const std::string& aArgument) {
    for (const auto& [name, action] : ActionOptions)
        if (aArgument == name) return action;
    return std::nullopt;
}

void checkCombinations(const AppOptions& aOptions) {
    // Counts the commands given: --database with --analyse makes 2 and throws, while zero or one
    // passes.
    const int commands = int(aOptions.database.has_value()) + int(aOptions.report.has_value()) +
                         int(aOptions.analyse.has_value());
    if (commands > 1)
        throw AppUsageError("--database, --report and --analyse cannot be used together");
    if (aOptions.action && aOptions.analyse)
        throw AppUsageError("--analyse goes without --grant, --clean and --clean-dirs");
    if (aOptions.action && (aOptions.database || aOptions.report))
        throw AppUsageError("--grant, --clean and --clean-dirs go without --database and --report");
    // --yes only answers the confirmation of the clean actions, so it is refused with no action or
    // with --grant.
    if (aOptions.yes && aOptions.action != AppAction::Clean &&
        aOptions.action != AppAction::CleanDirs)
        throw AppUsageError("--yes goes with --clean or --clean-dirs");
}

}  // namespace

// Repeating a value option such as --database overwrites the earlier value; only the action
// options refuse a second one.
AppOptions ParseAppCommandLine(const std::vector<std::string>& aArguments) {
    AppOptions options;
    for (std::size_t i = 0; i < aArguments.size(); ++i) {
        const std::string& argument = aArguments[i];
        // The self-update's hand-over: read by the update check, not by the window.
        if (IsUpdateMarker(argument)) continue;
        if (argument == "--database") {
            options.database = valueAfter(aArguments, i);
        } else if (argument == "--report") {
            options.report = valueAfter(aArguments, i);
        } else if (argument == "--analyse") {
            options.analyse = valueAfter(aArguments, i);
            // The ident follows the path: "--analyse base.ib 7" sets analyse to "base.ib" and
            // analyseIdent to 7, and leaves i on "7".
            options.analyseIdent = identAfter(aArguments, i);
        } else if (argument == "--screenshot") {
            options.screenshot = valueAfter(aArguments, i);
        } else if (const std::optional<AppAction> action = actionNamed(argument)) {
            // A second action throws before its path is read, even when it repeats the first.
            if (options.action) throw AppUsageError("only one action at a time");
            options.action = action;
            options.actionPath = valueAfter(aArguments, i);
        } else if (argument == "--yes") {
            options.yes = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else {
            // Any unrecognised argument, including a stray positional value, stops the parsing at
            // once.
            throw AppUsageError("unknown argument: " + argument);
        }
    }
    // Combinations are checked only after the whole pass, so the order of the options on the line
    // does not matter.
    checkCombinations(options);
    return options;
}

std::string AppUsage() {
    return "usage: orvanta [--database PATH | --report PATH] [--screenshot FILE]\n"
           "       orvanta --analyse PATH IDENT [--screenshot FILE]\n"
           "       orvanta --version\n"
           "       orvanta (--grant PATH | --clean PATH | --clean-dirs PATH) [--yes]\n"
           "               [--screenshot FILE]\n"
           "\n"
           "  --database PATH    start as usual, then choose PATH as if picked in the dialog\n"
           "  --report PATH      without showing the window, choose PATH, print the window's\n"
           "                     state as one JSON object on standard output and exit\n"
           "  --analyse PATH IDENT\n"
           "                     as --report, then run \"Show GENERATORS\" for the base IDENT\n"
           "                     and print the report once the analysis has ended. Exit\n"
           "                     status 3 when no base of the choice has that ident. The\n"
           "                     rules come from $ORVANTA_RULES_URL/maj/TESSARO/recupbase.ini.\n"
           "  --grant PATH       as --report, then run the GRANT button\n"
           "  --clean PATH       as --report, then run the cleanup of the replication tables\n"
           "                     and wait for its end\n"
           "  --clean-dirs PATH  as --report, then empty the service's tmp and logs folders\n"
           "  --yes              answer the action's confirmation with yes (else: no)\n"
           "                     The password is the first line of standard input. Exit\n"
           "                     status 3 when the action did not run (button disabled,\n"
           "                     password or confirmation refused, service folder missing).\n"
           "  --screenshot FILE  once the window shows (after choosing the database, if any),\n"
           "                     save it as a PNG picture\n"
           "  --version          print the program's name and file version\n"
           "  --help             show this text\n"
           "\n"
           "Without a display the program uses Qt's offscreen platform by itself. The console\n"
           "button starts $ORVANTA_CONSOLE, by default /usr/bin/flamerobin.\n";
}

// The file version is read from the running executable's own file.
std::string AppVersionLine() {
    return "Orvanta " + platform::GetFileVersionText(platform::RunningExecutablePath()) + "\n";
}
