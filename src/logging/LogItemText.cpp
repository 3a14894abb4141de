/*
 * Brings callers' UTF-8 into the single-byte code page, cuts short texts to their field widths,
 * and formats numbers and Booleans as log values. A float is handled in one pass: NaN, infinities
 * and zero are answered at once; any other magnitude is rounded to 15 significant digits by
 * RoundedDigits, then laid out by FixedText or ScientificText according to its decimal exponent,
 * and the minus sign is put back in front.
 */
#include "logging/LogItemText.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/text/Windows1252.h"

namespace logging {
namespace {

constexpr int SignificantDigits = 15;
constexpr int LowestFixedExponent = -4;
// Exponent 14 is the last one whose integer digits all fit among the 15 significant ones; from 15
// on, fixed notation would need zeros that carry no digit, so scientific takes over.
constexpr int HighestFixedExponent = SignificantDigits - 1;

// aValue rounded to the significant digits: the digits without trailing zeros and the power
// of ten of the first one.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

// 0.000123 gives "1.23000000000000e-04": the point after the first digit is dropped, the trailing
// zeros trimmed, leaving digits "123" and exponent -4. The magnitude is never zero here, so the
// first digit is never 0 and the trim cannot empty the digits.
DecimalDigits RoundedDigits(long double aMagnitude) {
    // "d.dddddddddddddde±x": the library rounds the binary value correctly.
    const std::string scientific = fmt::format("{:.{}e}", aMagnitude, SignificantDigits - 1);
    const std::size_t e = scientific.find('e');
    DecimalDigits result;
    result.digits = scientific.substr(0, 1) + scientific.substr(2, e - 2);
    result.exponent = std::stoi(scientific.substr(e + 1));
    result.digits.erase(result.digits.find_last_not_of('0') + 1);
    return result;
}

std::string FixedText(const DecimalDigits& aNumber, const std::string& aDecimalSeparator) {
    const int integerDigits = aNumber.exponent + 1;
    // Exponent -4 with digits "123" means -3 integer digits: "0", the separator, three zeros, then
    // "123".
    if (integerDigits <= 0)
        return "0" + aDecimalSeparator + std::string(std::size_t(-integerDigits), '0') +
               aNumber.digits;
    const std::size_t count = std::size_t(integerDigits);
    // Exponent 4 with digits "15": five integer digits, so "15000" with no separator.
    if (aNumber.digits.size() <= count)
        return aNumber.digits + std::string(count - aNumber.digits.size(), '0');
    return aNumber.digits.substr(0, count) + aDecimalSeparator + aNumber.digits.substr(count);
}

// Digits "15" with exponent 20 give "1.5E+20"; digits "1" with exponent -5 give "1E-5".
std::string ScientificText(const DecimalDigits& aNumber, const std::string& aDecimalSeparator) {
    std::string text = aNumber.digits.substr(0, 1);
    if (aNumber.digits.size() > 1) text += aDecimalSeparator + aNumber.digits.substr(1);
    return text +
           fmt::format("E{}{}", aNumber.exponent < 0 ? '-' : '+', std::abs(aNumber.exponent));
}

}  // namespace

std::string ToSingleByte(std::string_view aText) {
    return platform::Utf8ToWindows1252(aText);
}

std::string ToShortText(std::string_view aText, std::size_t aWidth) {
    std::string bytes = ToSingleByte(aText);
    if (bytes.size() > aWidth) bytes.resize(aWidth);
    return bytes;
}

std::string IntegerValueText(std::int64_t aValue) {
    return std::to_string(aValue);
}

std::string BooleanValueText(bool aValue) {
    return aValue ? "1" : "0";
}

std::string FloatValueText(long double aValue, const std::string& aDecimalSeparator) {
    if (std::isnan(aValue)) return "NAN";
    if (std::isinf(aValue)) return aValue < 0 ? "-INF" : "INF";
    if (aValue == 0) return "0";  // negative zero too
    const DecimalDigits number = RoundedDigits(std::fabs(aValue));
    const bool fixed =
        number.exponent >= LowestFixedExponent && number.exponent <= HighestFixedExponent;
    const std::string text =
        fixed ? FixedText(number, aDecimalSeparator) : ScientificText(number, aDecimalSeparator);
    return aValue < 0 ? "-" + text : text;
}

}  // namespace logging
