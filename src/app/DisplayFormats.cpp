/*
 * Formats numbers, dates and journal lines by handing them to the platform formatters with the
 * given separators. A journal line is the date, a space, the time separator, a space and then the
 * message.
 */
#include "app/DisplayFormats.h"

std::string NumberDisplay(std::int64_t value, const platform::LocaleSeparators& separators) {
    return platform::FormatThousands(value, separators.thousands);
}

std::string DateDisplay(platform::DateTime value, const platform::LocaleSeparators& separators) {
    return platform::FormatDateTime(value, separators.date, separators.time);
}

std::string JournalLine(const std::string& message, platform::DateTime now,
                        const platform::LocaleSeparators& separators) {
    return DateDisplay(now, separators) + " " + separators.time + " " + message;
}
