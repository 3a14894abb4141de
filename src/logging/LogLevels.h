// The levels as the log files and the configuration write them: a three-letter code per level
// and a word for people.
#pragma once

#include <string>
#include <string_view>

#include "logging/LogItem.h"

namespace logging {

// "DGB", "TRA", ... "EMG"; three blanks for logNone and for any value above logEmergency.
std::string LogLevelToStr(TLogLevel aLogLevel);

// "Debug", "Trace", ... "Emergency"; empty for logNone and for any value above logEmergency.
std::string LogLevelToString(TLogLevel aLogLevel);

// The level whose code equals aLevel in upper case ("err" is logError); logNone when none does.
TLogLevel StrToLogLevel(std::string_view aLevel);

}  // namespace logging
