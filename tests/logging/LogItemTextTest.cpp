/*
 * Checks the text conversions that log items rely on. UTF-8 is brought to a single-byte code page,
 * with '?' for characters outside it and for bytes that are not UTF-8. Text is cut to a width
 * counted in converted characters, and integers, booleans and long double values are rendered.
 * Floats take a general form with 15 significant digits and a decimal separator that is either
 * passed in or, by default, read from the platform locale separators.
 */
#include "logging/LogItemText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using namespace logging;

TEST(LogItemTextTest, BringsUtf8ToTheSingleByteCodePage) {
    // Each pair is the input text and the expected single-byte result. The last input splits its
    // literal so that the escape \xFF is not read together with the following hex digit b as one
    // longer escape.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"KIVO 2.0", "KIVO 2.0"},
        {"Générateurs", "G\xE9n\xE9rateurs"},
        {"€ 5", "\x80 5"},  // in the code page's own row
        {"Ω", "?"},         // not in the code page
        {"a\xFF"
         "b",
         "a?b"},  // not UTF-8
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(ToSingleByte(text), bytes) << text;
}

TEST(LogItemTextTest, CutsToTheWidthInSingleByteCharacters) {
    // The width counts characters after conversion, not UTF-8 bytes: six two-byte é become six
    // single bytes, of which four are kept. A width of zero gives an empty string.
    const std::tuple<std::string, std::size_t, std::string> cases[] = {
        {"abcdef", 4, "abcd"},
        {"abcd", 4, "abcd"},
        {"ab", 4, "ab"},
        {"éééééé", 4, "\xE9\xE9\xE9\xE9"},  // 12 bytes of UTF-8, 4 characters kept
        {"abc", 0, ""},
    };
    for (const auto& [text, width, bytes] : cases)
        EXPECT_EQ(ToShortText(text, width), bytes) << text << " at " << width;
}

TEST(LogItemTextTest, IntegersAndBooleans) {
    // The int64 minimum has no positive counterpart, so printing it in full shows that the sign is
    // not handled by negating the value.
    const std::pair<std::int64_t, const char*> integers[] = {
        {0, "0"},
        {151899995, "151899995"},
        {-42, "-42"},
        {std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& [value, text] : integers) EXPECT_EQ(IntegerValueText(value), text);
    EXPECT_EQ(BooleanValueText(true), "1");
    EXPECT_EQ(BooleanValueText(false), "0");
}

// 15 significant digits, no trailing zeros; fixed notation for decimal exponents -4 to 14.
TEST(LogItemTextTest, FloatsInTheGeneralForm) {
    // 999999999999999.9 rounds at 15 digits to 1000000000000000, whose exponent 15 lies outside
    // the fixed range, so the form switches to scientific. Both signs of zero print as 0, and NaN
    // and the infinities print in capitals.
    const std::pair<long double, const char*> cases[] = {
        {0.0L, "0"},
        {-0.0L, "0"},
        {1.5L, "1.5"},
        {-0.1L, "-0.1"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {100.0L, "100"},
        {1e20L, "1E+20"},
        {-2.5e20L, "-2.5E+20"},
        {123456789012345678.0L, "1.23456789012346E+17"},
        {123456789012345.0L, "123456789012345"},
        {999999999999999.0L, "999999999999999"},
        {999999999999999.9L, "1E+15"},  // rounding carries into the next power of ten
        {1e15L, "1E+15"},
        {0.0001L, "0.0001"},
        {0.00012345L, "0.00012345"},
        {1e-5L, "1E-5"},
        {-1.25e-7L, "-1.25E-7"},
        {1e-300L, "1E-300"},
        {std::numeric_limits<long double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<long double>::infinity(), "INF"},
        {-std::numeric_limits<long double>::infinity(), "-INF"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FloatValueText(value, "."), text) << text;
}

TEST(LogItemTextTest, FloatsTakeTheGivenDecimalSeparator) {
    // Only the decimal point is replaced: the exponent mark and signs stay as they are, and a
    // whole number shows no separator at all.
    EXPECT_EQ(FloatValueText(1.5L, ","), "1,5");
    EXPECT_EQ(FloatValueText(-1.25e-7L, ","), "-1,25E-7");
    EXPECT_EQ(FloatValueText(1e20L, ","), "1E+20");
    EXPECT_EQ(FloatValueText(42.0L, ","), "42");
}

TEST(LogItemTextTest, FloatsFollowTheLocaleByDefault) {
    // The locale separators are process-wide state. The test saves them, formats through the
    // one-argument overload, and restores them before checking, so no other test sees the comma.
    const platform::LocaleSeparators saved = platform::CurrentLocaleSeparators();
    platform::LocaleSeparators german = saved;
    german.decimal = ",";
    platform::SetLocaleSeparators(german);
    const std::string text = FloatValueText(0.5L);
    platform::SetLocaleSeparators(saved);
    EXPECT_EQ(text, "0,5");
}

}  // namespace
