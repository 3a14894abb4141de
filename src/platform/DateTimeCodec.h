// Date-times as the store and the window count them: days since 30 December 1899, the time of
// day as the fraction.
#pragma once

#include <string>

namespace platform {

// 0 stands for no date.
using DateTime = double;

struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

CivilDateTime DecodeDateTime(DateTime value);
DateTime EncodeDateTime(const CivilDateTime& civil);
DateTime NowAsDateTime();  // local time
// Local time to the millisecond, cheap enough to stamp every log item.
DateTime NowAsDateTimeWithMilliseconds();

// "dd/mm/yyyy hh:nn:ss" with the given separators in place of "/" and ":".
std::string FormatDateTime(DateTime value, const std::string& dateSeparator,
                           const std::string& timeSeparator);

}  // namespace platform
