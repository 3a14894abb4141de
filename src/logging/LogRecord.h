// The 640-byte record of a log item, as the storage file of unsent items holds it: every field
// at a fixed offset, integers little-endian, texts as a length byte followed by their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "logging/LogItem.h"

namespace logging {

inline constexpr std::size_t LogRecordSize = 640;

// Exactly LogRecordSize bytes. A text longer than its field is cut to the field; the gaps, the
// bytes after each text and the value reference (which means nothing on disk) are zeros.
std::string EncodeLogRecord(const TLogItem& aItem);

// aRecord must hold exactly LogRecordSize bytes, else std::invalid_argument. A length byte
// larger than its field is cut to the field. The item has no data: the value copy never
// travels through a record.
TLogItem DecodeLogRecord(std::string_view aRecord);

}  // namespace logging
