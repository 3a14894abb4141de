/*
 * Builds FieldValue objects with one factory per kind and converts them when they are read. Each
 * factory sets only the members its kind uses: timestamps share the real member and booleans share
 * the integer one. Each reader switches on the kind. Scaled integers become decimal text or are
 * cut to whole numbers, reals and timestamps are rounded, and text is parsed. A conversion that
 * fails throws ib::Error.
 */
#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/DateTimeCodec.h"
#include "platform/ib/InterBaseClient.h"

namespace ib {
namespace {

// The exponent counts repeated multiplications by ten, so 3 gives 1000, and 0 or a negative
// exponent gives 1.
std::int64_t powerOfTen(int exponent) {
    std::int64_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= 10;
    return result;
}

// The scale is the number of digits after the point, so -12345 with scale 2 gives "-123.45". The
// remainder is zero-padded to the scale, so 5 with scale 3 gives "0.005".
std::string scaledIntegerText(std::int64_t value, int scale) {
    if (scale <= 0) return std::to_string(value);
    const std::int64_t divisor = powerOfTen(scale);
    // Work on the magnitude as unsigned so that INT64_MIN does not overflow.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    return fmt::format("{}{}.{:0{}}", negative ? "-" : "", magnitude / std::uint64_t(divisor),
                       magnitude % std::uint64_t(divisor), scale);
}

// Whole-number text as the store application writes it: optional leading blanks, sign, digits.
std::int64_t parseWholeNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    // The last character that strtoll consumed must be a digit, so a lone "+" or "-" is rejected.
    // Any character after the digits, trailing blanks included, fails the end check.
    const bool digitsRead = end != begin && std::isdigit(static_cast<unsigned char>(end[-1]));
    if (!digitsRead || *end != '\0' || errno == ERANGE)
        throw Error(fmt::format("'{}' is not a valid integer value", text));
    return value;
}

std::int64_t roundedToInteger(double value) {
    // 9.2e18 stays just under the int64 maximum of about 9.22e18, so llround cannot overflow. NaN
    // and infinities are refused along with out-of-range values.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw Error(fmt::format("{} is out of the integer range", value));
    return std::llround(value);
}

}  // namespace

FieldValue FieldValue::integer(std::int64_t value, int scale) {
    FieldValue v;
    v.fKind = Kind::Integer;
    v.fInteger = value;
    v.fScale = scale;
    return v;
}

FieldValue FieldValue::real(double value) {
    FieldValue v;
    v.fKind = Kind::Real;
    v.fReal = value;
    return v;
}

FieldValue FieldValue::text(std::string value) {
    FieldValue v;
    v.fKind = Kind::Text;
    v.fText = std::move(value);
    return v;
}

// The timestamp is kept in the real member, which is where asDateTime and asString read it back.
FieldValue FieldValue::timestamp(DateTime value) {
    FieldValue v;
    v.fKind = Kind::Timestamp;
    v.fReal = value;
    return v;
}

FieldValue FieldValue::boolean(bool value) {
    FieldValue v;
    v.fKind = Kind::Boolean;
    v.fInteger = value ? 1 : 0;
    return v;
}

// Reals are written by fmt's default format, and timestamps go through FormatDateTime with "/"
// between date parts and ":" between time parts.
std::string FieldValue::asString() const {
    switch (fKind) {
        case Kind::Null:
            return {};
        case Kind::Integer:
            return scaledIntegerText(fInteger, fScale);
        case Kind::Real:
            return fmt::format("{}", fReal);
        case Kind::Text:
            return fText;
        case Kind::Timestamp:
            return platform::FormatDateTime(fReal, "/", ":");
        case Kind::Boolean:
            return fInteger ? "True" : "False";
    }
    return {};
}

std::int64_t FieldValue::asInt64() const {
    switch (fKind) {
        case Kind::Null:
            return 0;
        case Kind::Integer:
            // Integer division drops the fraction toward zero, so 12345 with scale 2 gives 123 and
            // -12345 gives -123.
            return fScale > 0 ? fInteger / powerOfTen(fScale) : fInteger;
        case Kind::Real:
        case Kind::Timestamp:
            // llround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
            return roundedToInteger(fReal);
        case Kind::Text:
            return parseWholeNumber(fText);
        case Kind::Boolean:
            return fInteger;
    }
    return 0;
}

// The value is read as 64 bits first and then range-checked, so 3000000000 throws instead of
// wrapping.
std::int32_t FieldValue::asInt32() const {
    const std::int64_t value = asInt64();
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        throw Error(fmt::format("{} is out of the 32-bit integer range", value));
    return static_cast<std::int32_t>(value);
}

DateTime FieldValue::asDateTime() const {
    switch (fKind) {
        case Kind::Null:
            return 0;
        case Kind::Timestamp:
        case Kind::Real:
            return fReal;
        case Kind::Integer:
        case Kind::Boolean:
            // These go through asInt64, so a scaled integer loses its fraction before it becomes a
            // date value.
            return static_cast<DateTime>(asInt64());
        case Kind::Text:
            break;
    }
    // Text is never parsed as a date, so every text value reaches this throw.
    throw Error(fmt::format("'{}' is not a valid date and time", fText));
}

}  // namespace ib
