/*
 * Checks the text the window shows for numbers, date serials and journal lines under given locale
 * separators, and how the command line becomes options or is refused. The separator sets are built
 * here, so the expected text does not depend on the machine's locale.
 */
#include "app/DisplayFormats.h"

#include <gtest/gtest.h>

#include "app/AppCommandLine.h"

namespace {

// Groups thousands with a narrow no-break space, so a grouped number holds multi-byte UTF-8
// separators.
platform::LocaleSeparators french() {
    platform::LocaleSeparators s;
    s.thousands = "\u202f";
    s.decimal = ",";
    s.date = "/";
    s.time = ":";
    return s;
}

platform::LocaleSeparators german() {
    platform::LocaleSeparators s;
    s.thousands = ".";
    s.decimal = ",";
    s.date = ".";
    s.time = ":";
    return s;
}

TEST(DisplayFormatsTest, NumbersGroupThousandsWithTheLocaleSeparator) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {-1234567, "-1.234.567"},
        {151899999, "151.899.999"},
        {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    // INT64_MIN is the one value whose magnitude does not fit in int64, so this case checks that
    // grouping keeps it whole.
    for (const auto& [value, text] : cases) EXPECT_EQ(NumberDisplay(value, german()), text);
    // Default-constructed separators group with a comma.
    EXPECT_EQ(NumberDisplay(1000, platform::LocaleSeparators{}), "1,000");
    EXPECT_EQ(NumberDisplay(1234567, french()), "1\u202f234\u202f567");
}

TEST(DisplayFormatsTest, DatesUseTheLocaleSeparatorsAndShowTheZeroDate) {
    // Serial 0 is the zero date and still prints in full. Whole days count from it and the
    // fraction is the time of day, so .5 is noon.
    EXPECT_EQ(DateDisplay(0, french()), "30/12/1899 00:00:00");
    EXPECT_EQ(DateDisplay(45413.5 + 1.0 / 86400, german()), "01.05.2024 12:00:01");
    EXPECT_EQ(DateDisplay(platform::EncodeDateTime({2000, 2, 29, 23, 59, 59}), french()),
              "29/02/2000 23:59:59");
    // A journal line is the date, then the time separator between spaces, then the message.
    EXPECT_EQ(JournalLine("GRANT : OK", 45413.25, german()), "01.05.2024 06:00:00 : GRANT : OK");
}

// Rounded to the millisecond, then cut to the second.
TEST(DisplayFormatsTest, DatesShowTheWholeSecondsReached) {
    const double noon = 45413.5;  // 01/05/2024 12:00:00
    // 0.6 s is 600 ms and is cut to :00. 0.9996 s rounds to 1000 ms and shows :01, while 0.9994 s
    // rounds to 999 ms and stays :00. 0.0004 s before midnight rounds up into the next day.
    const std::pair<double, const char*> cases[] = {
        {noon + 0.6 / 86400, "01/05/2024 12:00:00"},
        {noon + (40 * 60 + 59.7) / 86400, "01/05/2024 12:40:59"},
        {noon + 0.9996 / 86400, "01/05/2024 12:00:01"},
        {noon + 0.9994 / 86400, "01/05/2024 12:00:00"},
        {noon + (12 * 3600 - 0.4) / 86400, "01/05/2024 23:59:59"},
        {noon + (12 * 3600 - 0.0004) / 86400, "02/05/2024 00:00:00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(DateDisplay(value, french()), text) << text;
}

TEST(AppCommandLineTest, ReadsTheOptionsAndRefusesWhatItDoesNotKnow) {
    const AppOptions report =
        ParseAppCommandLine({"--report", "/d/a.fdb", "--screenshot", "/t/a.png"});
    EXPECT_EQ(report.report, "/d/a.fdb");
    EXPECT_EQ(report.screenshot, "/t/a.png");
    EXPECT_FALSE(report.database);
    EXPECT_TRUE(ParseAppCommandLine({"--help"}).help);
    EXPECT_TRUE(ParseAppCommandLine({"--version"}).version);
    // The markers of an update's hand-over are the update check's, wherever they stand.
    const AppOptions handedOver = ParseAppCommandLine(
        {"__AUTOUPDATE__=\"/opt/a b=c/orvanta\"", "--database", "/d/a.fdb",
         "__deleteupdate__=\"/opt/tmp_maj_orvanta\"", "--screenshot", "/t/a.png"});
    EXPECT_EQ(handedOver.database, "/d/a.fdb");
    EXPECT_EQ(handedOver.screenshot, "/t/a.png");
    // Each of these throws: a missing value, an empty value, an unknown option, a marker without
    // its value, and two modes at once.
    const std::vector<std::vector<std::string>> bad = {{"--report"},
                                                       {"--database", ""},
                                                       {"--frobnicate"},
                                                       {"__AUTOUPDATE__"},
                                                       {"--database", "a", "--report", "b"}};
    for (const auto& arguments : bad) EXPECT_THROW(ParseAppCommandLine(arguments), AppUsageError);
}

}  // namespace
