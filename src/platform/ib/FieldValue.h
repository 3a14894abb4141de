// Values that cross the database client: the columns of a fetched row and the parameters bound
// to a statement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/DateTimeCodec.h"

namespace ib {

using DateTime = platform::DateTime;

// One column value of a fetched row, converted on demand as the caller reads it.
class FieldValue {
public:
    enum class Kind { Null, Integer, Real, Text, Timestamp, Boolean };

    FieldValue() = default;
    static FieldValue null() { return {}; }
    static FieldValue integer(std::int64_t value, int scale = 0);
    static FieldValue real(double value);
    static FieldValue text(std::string value);
    static FieldValue timestamp(DateTime value);
    static FieldValue boolean(bool value);

    Kind kind() const { return fKind; }
    bool isNull() const { return fKind == Kind::Null; }
    std::string asString() const;  // null reads as empty text
    std::int32_t asInt32() const;  // null reads as 0; fails on text that is no whole number
    std::int64_t asInt64() const;
    DateTime asDateTime() const;  // null reads as 0

private:
    Kind fKind = Kind::Null;
    std::int64_t fInteger = 0;
    int fScale = 0;  // decimal digits after the point of a scaled integer
    double fReal = 0;
    std::string fText;
};

using Row = std::vector<FieldValue>;

struct ColumnInfo {
    std::string name;  // alias when given, else the column name
};

// A value bound to a positional parameter.
struct ParamValue {
    enum class Kind { Null, Text, Int32, Int64 };
    Kind kind = Kind::Null;
    std::string text;
    std::int64_t integer = 0;
};

}  // namespace ib
