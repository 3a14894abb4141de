// The texts of a log item: the callers' UTF-8 brought to the single-byte code page that the
// records and the log files carry, and the value texts of numbers and Booleans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/LocaleSettings.h"

namespace logging {

// Windows-1252 bytes of aText; a character the code page lacks becomes "?".
std::string ToSingleByte(std::string_view aText);

// ToSingleByte cut to its first aWidth bytes, as a field of aWidth characters holds it.
std::string ToShortText(std::string_view aText, std::size_t aWidth);

// Decimal, with a minus sign when negative.
std::string IntegerValueText(std::int64_t aValue);

// "1" or "0".
std::string BooleanValueText(bool aValue);

// The general form: rounded to 15 significant digits without trailing zeros; fixed notation
// when the decimal exponent lies between -4 and 14 ("0.0001", "123456789012345"), else
// scientific with a signed exponent of as few digits as needed ("1E-5", "1.5E+20"). Zero is
// "0", the special values "NAN", "INF" and "-INF".
std::string FloatValueText(long double aValue, const std::string& aDecimalSeparator =
                                                   platform::CurrentLocaleSeparators().decimal);

}  // namespace logging
