/*
 * Turns an argument list into Options in one left-to-right pass: flags set booleans, --keys takes
 * its count from the next argument or after "=", any other argument starting with a dash is
 * refused, and the rest becomes the single database path. Every rejection throws a UsageError
 * carrying the message for the user. usage formats the help text with the key limit and the
 * default.
 */
#include "CommandLine.h"

#include <fmt/format.h>

#include <charconv>

namespace demostore {
namespace {

// from_chars accepts a leading minus but not a plus: "-5" parses and fails the range check, "+5"
// and "12x" fail to parse, and overflow returns an error code.
std::int64_t parseKeyCount(const std::string& text, std::int64_t maxKeys) {
    std::int64_t count = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 0 || count > maxKeys)
        throw UsageError(
            fmt::format("--keys takes a whole number from 0 to {}, not \"{}\"", maxKeys, text));
    return count;
}

const std::string& valueAfter(const std::vector<std::string>& args, std::size_t& i) {
    // The index is advanced past the value, so the caller's loop skips it; a trailing "--keys" has
    // no value and throws.
    if (i + 1 == args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
}

void setPath(Options& options, const std::string& path) {
    // A second positional argument is refused, and the message quotes both paths.
    if (!options.path.empty())
        throw UsageError(
            fmt::format("one database path only (\"{}\", then \"{}\")", options.path, path));
    options.path = path;
}

}  // namespace

Options parseCommandLine(const std::vector<std::string>& args, std::int64_t maxKeys) {
    static const std::string KeysPrefix = "--keys=";
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The exact "--keys" test comes before the prefix test, and both come before the general
        // dash rejection; a lone "-" counts as an unknown option.
        if (arg == "-h" || arg == "--help")
            options.help = true;
        else if (arg == "--force")
            options.force = true;
        else if (arg == "--keys")
            options.keys = parseKeyCount(valueAfter(args, i), maxKeys);
        else if (arg.starts_with(KeysPrefix))
            options.keys = parseKeyCount(arg.substr(KeysPrefix.size()), maxKeys);
        else if (arg.starts_with("-"))
            throw UsageError("unknown option " + arg);
        else
            setPath(options, arg);
    }
    // With --help the path may be left out; without it, a path is required.
    if (options.path.empty() && !options.help) throw UsageError("the database path is missing");
    return options;
}

std::string usage(std::int64_t maxKeys) {
    return fmt::format(
        "usage: orvanta-demo-store PATH [--keys N] [--force]\n"
        "\n"
        "Builds a demo store database at PATH on the Firebird server at localhost:3050: a\n"
        "central base and three stores, the database belonging to the first store.\n"
        "PATH is a file on this machine, in a folder the server's user can write.\n"
        "\n"
        "  --keys N   number of K rows, from 0 to {} (default {})\n"
        "  --force    delete an existing file at PATH first\n"
        "  --help     show this text\n",
        maxKeys, DefaultKeys);
}

}  // namespace demostore
