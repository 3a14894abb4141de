// How the window writes numbers, dates and journal lines, with the user's separators.
#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTimeCodec.h"
#include "platform/LocaleSettings.h"

// ",0": the integer with the thousands separator between groups of three digits.
std::string NumberDisplay(std::int64_t value, const platform::LocaleSeparators& separators =
                                                  platform::CurrentLocaleSeparators());

// "dd/mm/yyyy hh:nn:ss"; the zero date shows as 30/12/1899 00:00:00.
std::string DateDisplay(platform::DateTime value, const platform::LocaleSeparators& separators =
                                                      platform::CurrentLocaleSeparators());

// "dd/mm/yyyy hh:nn:ss : " followed by the message; the ":" of " : " is a time separator too.
std::string JournalLine(
    const std::string& message, platform::DateTime now,
    const platform::LocaleSeparators& separators = platform::CurrentLocaleSeparators());
