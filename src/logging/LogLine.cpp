/*
 * Renders a log item as one line of a log file: FormatLogItem walks ColumnOrder, keeps the
 * elements set in the bit set, has ColumnText give each its fixed-width text and puts " | " after
 * every column, the last one included. Only the date is converted to the single-byte code page
 * here; the other texts are taken as they are.
 */
#include "logging/LogLine.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "logging/LogItemText.h"
#include "logging/LogLevels.h"

namespace logging {
namespace {

constexpr std::int64_t MsPerDay = 86'400'000;
constexpr std::size_t DataRuleLength = 83;
constexpr std::string_view ColumnSeparator = " | ";
constexpr std::string_view LineEnd = "\r\n";

bool Has(TLogElements aElements, TLogElement aElement) {
    return (aElements & ElementBit(aElement)) != 0;
}

// The value stays on one line: each CR LF pair becomes one blank.
std::string OnOneLine(std::string_view aText) {
    std::string line;
    line.reserve(aText.size());
    for (std::size_t i = 0; i < aText.size(); ++i) {
        if (aText.substr(i, 2) == LineEnd) {
            line += ' ';
            ++i;
        } else {
            line += aText[i];
        }
    }
    return line;
}

// Arguments: {0} the rule, {1} the line end, {2} the value, giving CR LF, rule, CR LF, value, CR
// LF, rule; the block starts on a new line and ends without a line end.
std::string DataBlock(const std::string& aData) {
    const std::string rule(DataRuleLength, '-');
    return fmt::format("{1}{0}{1}{2}{1}{0}", rule, LineEnd, aData);
}

constexpr TLogElement ColumnOrder[] = {elDate, elLevel, elKey,  elNb,  elValue, elSrv,
                                       elMdl,  elDos,   elHost, elApp, elRef,   elMag};

// The column widths are set here, apart from the record widths: a key of up to 90 bytes shows its
// first 32, and shorter texts are filled with blanks.
std::string ColumnText(const TLogItem& aItem, TLogElement aElement) {
    switch (aElement) {
        case elDate:
            return ToSingleByte(LogDateText(aItem.date));
        case elLevel:
            return LogLevelToStr(aItem.lvl);
        case elKey:
            return PadToWidth(aItem.key, 32);
        case elNb:
            return PadToWidth(std::to_string(aItem.nb), 3);
        case elValue:
            return PadToWidth(OnOneLine(aItem.val), 255);
        case elSrv:
            return PadToWidth(aItem.srv, 31);
        case elMdl:
            return PadToWidth(aItem.mdl, 63);
        case elDos:
            return PadToWidth(aItem.dos, 63);
        case elHost:
            return PadToWidth(aItem.host, 16);
        case elApp:
            return PadToWidth(aItem.app, 20);
        case elRef:
            return PadToWidth(aItem.ref, 64);
        case elMag:
            return PadToWidth(aItem.mag, 32);
        default:
            return {};
    }
}

}  // namespace

std::string PadToWidth(std::string_view aText, std::size_t aWidth, char aFill) {
    std::string text(aText.substr(0, aWidth));
    text.resize(aWidth, aFill);
    return text;
}

std::string LogDateText(platform::DateTime aDate, const std::string& aTimeSeparator) {
    // Rounded first, so that 12:00:00.9996 is 12:00:01.000 and not 12:00:00.1000.
    const auto totalMs = static_cast<std::int64_t>(std::llround(aDate * MsPerDay));
    // A second modulo keeps ms between 0 and 999 for dates before 1899-12-30: totalMs -1 gives ms
    // 999 and -1000 ms, a whole second, to decode.
    const std::int64_t ms = ((totalMs % 1000) + 1000) % 1000;
    const platform::CivilDateTime c =
        platform::DecodeDateTime(double(totalMs - ms) / double(MsPerDay));
    return fmt::format("{:04}-{:02}-{:02} {:02}{}{:02}{}{:02}.{:03}", c.year, c.month, c.day,
                       c.hour, aTimeSeparator, c.minute, aTimeSeparator, c.second, ms);
}

std::string FormatLogItem(const TLogItem& aLogItem, TLogElements aElements) {
    std::string line;
    for (const TLogElement element : ColumnOrder) {
        if (!Has(aElements, element)) continue;
        line += ColumnText(aLogItem, element);
        line += ColumnSeparator;
    }
    // Size counts the terminating zero, so the block appears once the value holds 255 bytes or
    // more.
    if (Has(aElements, elData) && aLogItem.data && aLogItem.Size() > std::int64_t(ValWidth))
        line += DataBlock(*aLogItem.data);
    return line;
}

}  // namespace logging
