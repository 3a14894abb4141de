/*
 * Checks how one log item becomes a line of text. Each chosen element gives a column padded or cut
 * to a fixed width and followed by " | ", and columns come in a fixed order whatever bits are set.
 * Dates are rendered to the millisecond with the locale time separator. When elData is chosen,
 * data of at least 255 characters is followed by the full text between two dashed rules. Elements
 * builds the bit set and Blanks gives the padding, so expected lines are written as text plus
 * explicit fill.
 */
#include "logging/LogLine.h"

#include <gtest/gtest.h>

#include "platform/DateTimeCodec.h"

namespace {

using namespace logging;

constexpr double Noon = 45413.5;  // 2024-05-01 12:00:00
// The line of 83 dashes that frames the full data block, above and below it.
const std::string Rule(83, '-');

TLogElements Elements(std::initializer_list<TLogElement> aElements) {
    TLogElements set = 0;
    // ORs the bit of each listed element, so the order of the list has no effect on the set
    // produced.
    for (const TLogElement element : aElements) set |= ElementBit(element);
    return set;
}

std::string Blanks(std::size_t aCount) {
    return std::string(aCount, ' ');
}

TEST(LogLineTest, PadsOrCutsToTheWidth) {
    // Padding uses the given fill character, a blank by default; a longer text is cut, never
    // wrapped.
    EXPECT_EQ(PadToWidth("abc", 6), "abc   ");
    EXPECT_EQ(PadToWidth("abcdef", 3), "abc");
    EXPECT_EQ(PadToWidth("abc", 3), "abc");
    EXPECT_EQ(PadToWidth("", 2, '*'), "**");
    EXPECT_EQ(PadToWidth("abc", 0), "");
}

// Rounded to the millisecond first, so that no carry shows as ".1000".
TEST(LogLineTest, DatesToTheMillisecond) {
    // A date is a day count with the time as a fraction of a day, so offsets are seconds divided
    // by 86400. Adding 0.9996 s rounds up to the next second, and 12 h less 0.4 ms rounds across
    // midnight into the next day. With 0.6 ms less, the time stays at .999 of the last second.
    const std::pair<double, const char*> cases[] = {
        {0, "1899-12-30 00:00:00.000"},
        {Noon, "2024-05-01 12:00:00.000"},
        {Noon + 0.123 / 86400, "2024-05-01 12:00:00.123"},
        {Noon + 0.9994 / 86400, "2024-05-01 12:00:00.999"},
        {Noon + 0.9996 / 86400, "2024-05-01 12:00:01.000"},
        {Noon + 0.0004 / 86400, "2024-05-01 12:00:00.000"},
        {Noon + (59 * 60 + 59.9996) / 86400, "2024-05-01 13:00:00.000"},
        {Noon + (12 * 3600 - 0.0004) / 86400, "2024-05-02 00:00:00.000"},
        {Noon + (12 * 3600 - 0.0006) / 86400, "2024-05-01 23:59:59.999"},
        {platform::EncodeDateTime({2000, 2, 29, 23, 59, 59}) + 0.5 / 86400,
         "2000-02-29 23:59:59.500"},
    };
    for (const auto& [date, text] : cases) EXPECT_EQ(LogDateText(date, ":"), text) << text;
    // The second argument separates hours, minutes and seconds only; the dot before the
    // milliseconds does not change.
    EXPECT_EQ(LogDateText(Noon + 0.25 / 86400, "."), "2024-05-01 12.00.00.250");
}

TEST(LogLineTest, DateAndKeyColumns) {
    TLogItem item;
    item.date = Noon + 0.5 / 86400;
    item.key = "abc";
    // The key column is 32 wide: "abc" is followed by 29 blanks, and a 40-character key loses its
    // last 8.
    EXPECT_EQ(FormatLogItem(item, Elements({elDate, elKey})),
              "2024-05-01 12:00:00.500 | abc" + Blanks(29) + " | ");
    item.key = std::string(32, 'k') + "TAIL-CUT";
    EXPECT_EQ(FormatLogItem(item, Elements({elKey})), std::string(32, 'k') + " | ");
}

TEST(LogLineTest, DateUsesTheLocaleTimeSeparator) {
    const platform::LocaleSeparators saved = platform::CurrentLocaleSeparators();
    platform::LocaleSeparators dotted = saved;
    dotted.time = ".";
    platform::SetLocaleSeparators(dotted);
    TLogItem item;
    item.date = Noon;
    const std::string line = FormatLogItem(item, Elements({elDate}));
    platform::SetLocaleSeparators(saved);
    EXPECT_EQ(line, "2024-05-01 12.00.00.000 | ");
}

TEST(LogLineTest, LevelsAndCounts) {
    TLogItem item;
    // The level column shows the three-letter code, or blanks for logNone and for out-of-range
    // values. The count column is 3 wide, so 1000 shows as 100 and 65535 as 655, by cutting rather
    // than rounding.
    const std::tuple<unsigned, std::uint16_t, std::string> cases[] = {
        {logError, 1, "ERR | 1   | "},
        {logDebug, 42, "DGB | 42  | "},
        {logNone, 999, "    | 999 | "},
        {9, 1000, "    | 100 | "},  // above the last level; a count cut to three digits
        {255, 65535, "    | 655 | "},
    };
    for (const auto& [level, nb, line] : cases) {
        item.lvl = static_cast<TLogLevel>(level);
        item.nb = nb;
        EXPECT_EQ(FormatLogItem(item, Elements({elNb, elLevel})), line) << level;
    }
}

// Columns come in their own order, whatever the order of the elements; elInst shows nothing.
TEST(LogLineTest, EveryColumnInItsOrderAndWidth) {
    TLogItem item;
    item.date = Noon;
    item.host = "HOST";
    item.app = "APP";
    item.inst = "INST";
    item.srv = "SRV";
    item.mdl = "MDL";
    item.dos = "DOS";
    item.ref = "REF";
    item.mag = "MAG";
    item.key = "KEY";
    item.val = "VAL";
    item.lvl = logInfo;
    item.nb = 3;
    const TLogElements all = Elements({elMag, elRef, elApp, elHost, elDos, elMdl, elSrv, elValue,
                                       elNb, elKey, elLevel, elDate, elInst, elData});
    // The widths follow from the fill: date 23, level 3, key 32, count 3, value 255, srv 31, mdl
    // 63, dos 63, host 16, app 20, ref 64 and mag 32.
    const std::string expected =
        "2024-05-01 12:00:00.000 | INF | KEY" + Blanks(29) + " | 3   | " + "VAL" + Blanks(252) +
        " | SRV" + Blanks(28) + " | MDL" + Blanks(60) + " | DOS" + Blanks(60) + " | HOST" +
        Blanks(12) + " | APP" + Blanks(17) + " | REF" + Blanks(61) + " | MAG" + Blanks(29) + " | ";
    EXPECT_EQ(FormatLogItem(item, all), expected);
    EXPECT_EQ(FormatLogItem(item, Elements({elInst})), "");
    // An empty element set gives an empty line, not a lone separator.
    EXPECT_EQ(FormatLogItem(item, 0), "");
}

TEST(LogLineTest, ValueLineEndsBecomeBlanks) {
    TLogItem item;
    item.val = "a\r\nb\nc\rd\r\n\r\ne";  // only CR LF pairs count
    // Each CR LF pair becomes one blank, while a lone LF or CR stays. So "a\r\nb" becomes "a b",
    // and the two pairs before e become two blanks.
    EXPECT_EQ(FormatLogItem(item, Elements({elValue})), PadToWidth("a b\nc\rd  e", 255) + " | ");
}

TEST(LogLineTest, ALongValueFollowsInFullOnlyWithData) {
    std::string value;
    for (int i = 0; i < 30; ++i) value += "0123456789";  // 300 characters
    TLogItem item;
    item.val = value.substr(0, 255);
    item.data = value;
    // Size is the data length plus one, so 300 characters give 301.
    ASSERT_EQ(item.Size(), 301);
    const std::string valueColumn = value.substr(0, 255) + " | ";
    EXPECT_EQ(FormatLogItem(item, Elements({elValue})), valueColumn);
    // The block is CR LF, rule, CR LF, the full data, CR LF, rule. It is appended after the
    // columns and has no trailing separator.
    EXPECT_EQ(FormatLogItem(item, Elements({elValue, elData})),
              valueColumn + "\r\n" + Rule + "\r\n" + value + "\r\n" + Rule);
    // The block alone, when no column is chosen.
    EXPECT_EQ(FormatLogItem(item, Elements({elData})),
              "\r\n" + Rule + "\r\n" + value + "\r\n" + Rule);
}

TEST(LogLineTest, TheBlockStartsAtAValueOf255Characters) {
    // Only the length of data decides whether the block is added, from 255 characters up. A
    // 255-character val with no data therefore gives nothing.
    const std::pair<std::size_t, bool> cases[] = {{254, false}, {255, true}, {256, true}};
    for (const auto& [length, block] : cases) {
        TLogItem item;
        item.data = std::string(length, 'x');
        const std::string line = FormatLogItem(item, Elements({elData}));
        EXPECT_EQ(line.empty(), !block) << length;
    }
    TLogItem noData;
    noData.val = std::string(255, 'x');
    EXPECT_EQ(FormatLogItem(noData, Elements({elData})), "");
}

}  // namespace
