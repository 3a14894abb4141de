#include "app/AppCommandLine.h"

namespace {

std::string valueAfter(const std::vector<std::string>& aArguments, std::size_t& aIndex) {
    const std::string& option = aArguments[aIndex];
    if (aIndex + 1 >= aArguments.size() || aArguments[aIndex + 1].empty())
        throw AppUsageError(option + " needs a value");
    return aArguments[++aIndex];
}

}  // namespace

AppOptions ParseAppCommandLine(const std::vector<std::string>& aArguments) {
    AppOptions options;
    for (std::size_t i = 0; i < aArguments.size(); ++i) {
        const std::string& argument = aArguments[i];
        if (argument == "--database") {
            options.database = valueAfter(aArguments, i);
        } else if (argument == "--report") {
            options.report = valueAfter(aArguments, i);
        } else if (argument == "--screenshot") {
            options.screenshot = valueAfter(aArguments, i);
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            throw AppUsageError("unknown argument: " + argument);
        }
    }
    if (options.database && options.report)
        throw AppUsageError("--database and --report cannot be used together");
    if (options.screenshot && !options.database && !options.report)
        throw AppUsageError("--screenshot goes with --database or --report");
    return options;
}

std::string AppUsage() {
    return "usage: orvanta [--database PATH | --report PATH] [--screenshot FILE]\n"
           "\n"
           "  --database PATH    start as usual, then choose PATH as if picked in the dialog\n"
           "  --report PATH      without showing the window, choose PATH, print the window's\n"
           "                     state as one JSON object on standard output and exit\n"
           "  --screenshot FILE  after choosing the database, save the window as a PNG picture\n"
           "  --help             show this text\n"
           "\n"
           "Without a display the program uses Qt's offscreen platform by itself.\n";
}
