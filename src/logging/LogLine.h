// The line of a log file for one item: the chosen columns in a fixed order, each at a fixed
// width and followed by " | ", and optionally the complete value between two rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "logging/LogItem.h"
#include "platform/DateTimeCodec.h"
#include "platform/LocaleSettings.h"

namespace logging {

// aText cut to, or filled up with aFill to, exactly aWidth characters.
std::string PadToWidth(std::string_view aText, std::size_t aWidth, char aFill = ' ');

// "yyyy-mm-dd hh:nn:ss.zzz", rounded to the millisecond, aTimeSeparator in place of ":".
std::string LogDateText(platform::DateTime aDate, const std::string& aTimeSeparator =
                                                      platform::CurrentLocaleSeparators().time);

// The line without its line end, in the single-byte code page of the item's texts. Columns in
// this order whatever the order of the elements: date, level, key, nb, value, srv, mdl, dos,
// host, app, ref, mag; elInst selects none. With elData, a value longer than its field follows
// in full between two lines of hyphens.
std::string FormatLogItem(const TLogItem& aLogItem, TLogElements aElements);

}  // namespace logging
