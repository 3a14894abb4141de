#include "logging/LogLevels.h"

#include <array>

#include "platform/text/TextCase.h"

namespace logging {
namespace {

struct LevelNames {
    std::string_view code;
    std::string_view word;
};

// Indexed by level. The debug code has its G before the B: files already written use it.
constexpr std::array<LevelNames, logEmergency + 1> Levels = {{
    {"   ", ""},
    {"DGB", "Debug"},
    {"TRA", "Trace"},
    {"INF", "Info"},
    {"NOT", "Notice"},
    {"WAR", "Warning"},
    {"ERR", "Error"},
    {"CRI", "Critical"},
    {"EMG", "Emergency"},
}};

const LevelNames& NamesOf(TLogLevel aLogLevel) {
    return aLogLevel < Levels.size() ? Levels[aLogLevel] : Levels[logNone];
}

}  // namespace

std::string LogLevelToStr(TLogLevel aLogLevel) {
    return std::string(NamesOf(aLogLevel).code);
}

std::string LogLevelToString(TLogLevel aLogLevel) {
    return std::string(NamesOf(aLogLevel).word);
}

TLogLevel StrToLogLevel(std::string_view aLevel) {
    // The codes are plain ASCII, so only a to z change case.
    const std::string code = platform::UpperAscii(aLevel);
    for (std::size_t level = 0; level < Levels.size(); ++level)
        if (Levels[level].code == code) return static_cast<TLogLevel>(level);
    return logNone;
}

}  // namespace logging
