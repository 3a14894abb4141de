/*
 * Checks the mapping between log levels, their three-letter codes and their full words. Every
 * level from debug to emergency has both. logNone and any value above the last level give three
 * blanks and an empty word. Parsing accepts a code in any letter case but rejects words, partial
 * codes and padded codes.
 */
#include "logging/LogLevels.h"

#include <gtest/gtest.h>

namespace {

using namespace logging;

TEST(LogLevelsTest, EveryLevelHasItsCodeAndWord) {
    struct Case {
        unsigned level;
        const char* code;
        const char* word;
    };
    const Case cases[] = {
        {logNone, "   ", ""},
        {logDebug, "DGB", "Debug"},
        {logTrace, "TRA", "Trace"},
        {logInfo, "INF", "Info"},
        {logNotice, "NOT", "Notice"},
        {logWarning, "WAR", "Warning"},
        {logError, "ERR", "Error"},
        {logCritical, "CRI", "Critical"},
        {logEmergency, "EMG", "Emergency"},
        {9, "   ", ""},
        {255, "   ", ""},
    };
    for (const Case& c : cases) {
        // Values 9 and 255 are forced into the enumeration to check that out-of-range levels fall
        // back exactly like logNone.
        const auto level = static_cast<TLogLevel>(c.level);
        EXPECT_EQ(LogLevelToStr(level), c.code) << c.level;
        EXPECT_EQ(LogLevelToString(level), c.word) << c.level;
    }
}

TEST(LogLevelsTest, ReadsCodesInAnyCaseButNotWords) {
    const std::pair<const char*, TLogLevel> cases[] = {
        {"err", logError},  {"ERR", logError},     {"Err", logError}, {"DGB", logDebug},
        {"dgb", logDebug},  {"emg", logEmergency}, {"inf", logInfo},  {"DBG", logNone},
        {"Error", logNone}, {"", logNone},         {"ER", logNone},   {"ERR ", logNone},
        {"   ", logNone},
    };
    for (const auto& [text, level] : cases) EXPECT_EQ(StrToLogLevel(text), level) << text;
    // Round trip: each code produced for a level parses back to that same level, including the
    // unusual DGB for debug.
    for (unsigned level = logDebug; level <= logEmergency; ++level)
        EXPECT_EQ(StrToLogLevel(LogLevelToStr(TLogLevel(level))), level);
}

}  // namespace
