/*
 * Holds the process-wide separators in one static object. That object keeps the LocaleSeparators
 * defaults until SetLocaleSeparators replaces it. The file also groups integer digits for display.
 */
#include "platform/LocaleSettings.h"

namespace platform {
namespace {

LocaleSeparators gSeparators;

}  // namespace

void SetLocaleSeparators(const LocaleSeparators& aSeparators) {
    gSeparators = aSeparators;
}

const LocaleSeparators& CurrentLocaleSeparators() {
    return gSeparators;
}

std::string FormatThousands(long long value, const std::string& separator) {
    const bool negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest long long in range.
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value)
                                                  : static_cast<unsigned long long>(value);
    const std::string digits = std::to_string(magnitude);
    std::string result;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Example: -1234567 with "," gives digits "1234567"; separators go before indices 1 and 4,
        // so the result is "-1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
        result += digits[i];
    }
    return negative ? "-" + result : result;
}

}  // namespace platform
