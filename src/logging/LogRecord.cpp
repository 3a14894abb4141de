/*
 * Lays a log item out at fixed byte offsets of a LogRecordSize-byte record and reads it back field
 * by field: numbers little-endian whatever the host's order, the date as the bits of its double,
 * each short text as a length byte followed by at most its width of bytes, unused bytes zero. A
 * compile-time check makes sure the texts fill bytes 8 to 609 without gap or overlap. Only the
 * value copy's size is written; decoding reads neither it nor any data, so the item's data stays
 * none.
 */
#include "logging/LogRecord.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>

namespace logging {
namespace {

struct ShortTextField {
    std::size_t offset;
    std::size_t width;
    // A pointer to member, so that one table serves both encoding and decoding.
    std::string TLogItem::*text;
};

constexpr std::size_t DateOffset = 0;
// Each field takes a length byte plus its width: host at 8 holds 1 + 15 bytes, so app starts at
// 24.
constexpr ShortTextField ShortTextFields[] = {
    {8, HostWidth, &TLogItem::host},  {24, AppWidth, &TLogItem::app},
    {45, InstWidth, &TLogItem::inst}, {50, SrvWidth, &TLogItem::srv},
    {82, MdlWidth, &TLogItem::mdl},   {103, DosWidth, &TLogItem::dos},
    {167, RefWidth, &TLogItem::ref},  {231, MagWidth, &TLogItem::mag},
    {263, KeyWidth, &TLogItem::key},  {354, ValWidth, &TLogItem::val},
};
// 610 to 611 unused; 612 to 615 held a memory reference to the value copy, zeros on disk.
constexpr std::size_t SizeOffset = 616;
constexpr std::size_t LvlOffset = 624;
constexpr std::size_t OvlOffset = 625;
// 626 to 627 unused.
constexpr std::size_t FreqOffset = 628;
constexpr std::size_t NbOffset = 632;
constexpr std::size_t StoreOffset = 634;
constexpr std::size_t SendOffset = 635;
// 636 to 639 unused.

// Each text field starts where the previous one ends: a wrong width would shift the record.
constexpr bool TextFieldsAreContiguous() {
    std::size_t next = DateOffset + sizeof(double);
    for (const ShortTextField& field : ShortTextFields) {
        if (field.offset != next) return false;
        next = field.offset + 1 + field.width;
    }
    // The last field, val at 354, ends at 354 + 1 + 255 = 610.
    return next == 610;
}
static_assert(TextFieldsAreContiguous());

template <typename Unsigned>
void PutLittleEndian(std::string& aRecord, std::size_t aOffset, Unsigned aValue) {
    // Byte i takes bits 8i to 8i+7, so 0x0102 is written 02 01 on any host.
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        aRecord[aOffset + i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
}

template <typename Unsigned>
Unsigned GetLittleEndian(std::string_view aRecord, std::size_t aOffset) {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i)
        value |= Unsigned(static_cast<unsigned char>(aRecord[aOffset + i])) << (8 * i);
    return value;
}

void PutShortText(std::string& aRecord, const ShortTextField& aField, const std::string& aText) {
    // A longer text is cut to the width; the bytes after a shorter one keep the zeros of the new
    // record, and the record's size is unchanged since as many bytes are replaced as written.
    const std::size_t length = std::min(aText.size(), aField.width);
    aRecord[aField.offset] = static_cast<char>(length);
    aRecord.replace(aField.offset + 1, length, aText, 0, length);
}

std::string GetShortText(std::string_view aRecord, const ShortTextField& aField) {
    // The length byte is capped at the width, so a damaged byte cannot read into the next field.
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(aRecord[aField.offset]), aField.width);
    return std::string(aRecord.substr(aField.offset + 1, length));
}

}  // namespace

std::string EncodeLogRecord(const TLogItem& aItem) {
    std::string record(LogRecordSize, '\0');
    PutLittleEndian(record, DateOffset, std::bit_cast<std::uint64_t>(aItem.date));
    for (const ShortTextField& field : ShortTextFields)
        PutShortText(record, field, aItem.*field.text);
    PutLittleEndian(record, SizeOffset, static_cast<std::uint64_t>(aItem.Size()));
    record[LvlOffset] = static_cast<char>(aItem.lvl);
    record[OvlOffset] = aItem.ovl ? 1 : 0;
    // Through uint32 so a negative freq keeps its two's complement bits; decoding casts them back.
    PutLittleEndian(record, FreqOffset, static_cast<std::uint32_t>(aItem.freq));
    PutLittleEndian(record, NbOffset, aItem.nb);
    record[StoreOffset] = aItem.store ? 1 : 0;
    record[SendOffset] = static_cast<char>(aItem.send);
    return record;
}

TLogItem DecodeLogRecord(std::string_view aRecord) {
    // Checked before any offset is read, since every later access indexes the record directly.
    if (aRecord.size() != LogRecordSize)
        throw std::invalid_argument(
            fmt::format("a log record holds {} bytes, not {}", LogRecordSize, aRecord.size()));
    TLogItem item;
    item.date = std::bit_cast<double>(GetLittleEndian<std::uint64_t>(aRecord, DateOffset));
    for (const ShortTextField& field : ShortTextFields)
        item.*field.text = GetShortText(aRecord, field);
    // A byte above logEmergency is kept as it is; LogLevelToStr shows such a level as three
    // blanks.
    item.lvl = static_cast<TLogLevel>(aRecord[LvlOffset]);
    item.ovl = aRecord[OvlOffset] != 0;
    item.freq = static_cast<std::int32_t>(GetLittleEndian<std::uint32_t>(aRecord, FreqOffset));
    item.nb = GetLittleEndian<std::uint16_t>(aRecord, NbOffset);
    item.store = aRecord[StoreOffset] != 0;
    item.send = static_cast<TLogSendState>(aRecord[SendOffset]);
    return item;
}

}  // namespace logging
