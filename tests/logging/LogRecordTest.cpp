/*
 * Checks the fixed 640-byte binary record of a log item. The date is stored as the eight
 * little-endian bytes of a double, and each text as a length byte followed by its characters in a
 * slot of fixed width. The data size, level, flags, frequency, count and send state follow at
 * fixed offsets, and every unused byte is zero. Decoding reads the same offsets back, drops the
 * data, clamps each length byte to its slot, and refuses any other record size.
 */
#include "logging/LogRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <stdexcept>

#include "RecordFields.h"

namespace {

using namespace logging;

// Every field holds a value of its own, so that a field written at the wrong place shows.
TLogItem DistinctItem() {
    TLogItem item;
    item.date = 45413.5;
    item.host = "POSTE-CAISSE-01";
    item.app = "orvanta";
    item.inst = "I2";
    item.srv = "SERVEUR_LYON";
    item.mdl = "Replication";
    item.dos = "TESSARO";
    item.ref = "REF-42";
    item.mag = "MAG 7";
    item.key = "GENERAL_ID";
    item.val = "151899995";
    item.data = std::string("151899995");
    item.lvl = logWarning;
    item.ovl = true;
    item.freq = -86400;
    // 0x1234 has two different bytes, so the little-endian order shows up as 34 12 at its offset.
    item.nb = 0x1234;
    item.store = true;
    item.send = sendDo;
    return item;
}

std::string Bytes(std::initializer_list<unsigned> aBytes) {
    std::string bytes;
    // Each value is truncated to a char, so the caller writes exact bytes, including those above
    // 127.
    for (const unsigned b : aBytes) bytes += static_cast<char>(b);
    return bytes;
}

std::string ShortText(std::string_view aText) {
    // Builds the layout of a text slot: a length byte, then the characters. The texts used here
    // are shorter than 256, so the cast keeps the length intact.
    return static_cast<char>(aText.size()) + std::string(aText);
}

TEST(LogRecordTest, WritesEveryFieldAtItsOffset) {
    const std::string record = EncodeLogRecord(DistinctItem());
    ASSERT_EQ(record.size(), 640u);
    // bit_cast gives the IEEE bits of the double, which are then written lowest byte first.
    const std::uint64_t dateBits = std::bit_cast<std::uint64_t>(45413.5);
    std::string date;
    for (int i = 0; i < 8; ++i) date += static_cast<char>(dateBits >> (8 * i));
    // Each slot runs up to the next offset, so host holds 1+15 bytes, inst 1+4, srv 1+31, key 1+90
    // and val 1+255. Bytes 610–611, 626–627 and 636–639 belong to no field.
    const std::pair<std::size_t, std::string> fields[] = {
        {0, date},
        {8, ShortText("POSTE-CAISSE-01")},
        {24, ShortText("orvanta")},
        {45, ShortText("I2")},
        {50, ShortText("SERVEUR_LYON")},
        {82, ShortText("Replication")},
        {103, ShortText("TESSARO")},
        {167, ShortText("REF-42")},
        {231, ShortText("MAG 7")},
        {263, ShortText("GENERAL_ID")},
        {354, ShortText("151899995")},
        {612, Bytes({0, 0, 0, 0})},               // no memory reference on disk
        {616, Bytes({10, 0, 0, 0, 0, 0, 0, 0})},  // size: 9 bytes and the zero
        {624, Bytes({5})},                        // lvl
        {625, Bytes({1})},                        // ovl
        {628, Bytes({0x80, 0xAE, 0xFE, 0xFF})},   // freq -86400
        {632, Bytes({0x34, 0x12})},               // nb
        {634, Bytes({1})},                        // store
        {635, Bytes({2})},                        // send
    };
    // The expected record starts all zero and receives each field in turn, so the final comparison
    // also checks every byte outside the listed fields.
    std::string expected(640, '\0');
    for (const auto& [offset, bytes] : fields) {
        EXPECT_EQ(record.substr(offset, bytes.size()), bytes) << "offset " << offset;
        expected.replace(offset, bytes.size(), bytes);
    }
    // Everything else, the gaps and the tails of the texts, is zero.
    EXPECT_EQ(record, expected);
}

TEST(LogRecordTest, ReadsBackWhatItWroteWithoutTheData) {
    const TLogItem item = DistinctItem();
    const TLogItem read = DecodeLogRecord(EncodeLogRecord(item));
    // Only the fields the record keeps are compared; data is written as its size alone, so it
    // cannot be read back.
    testsupport::ExpectSameRecordFields(read, item);
}

TEST(LogRecordTest, AnItemWithoutDataHasSizeZeroAndHighBytesSurvive) {
    TLogItem item;
    item.date = -1.25;                          // before 1899-12-30
    // The length argument keeps the embedded zero byte, which a plain literal would stop at. It
    // survives because a slot's length comes from its length byte, not from a terminator.
    item.val = std::string("\xE9t\xE9\0x", 5);  // single-byte texts, a zero byte among them
    // Values outside the enumerations still pass through encoding and decoding as raw bytes.
    item.lvl = static_cast<TLogLevel>(200);
    item.send = static_cast<TLogSendState>(7);
    item.nb = 65535;
    const std::string record = EncodeLogRecord(item);
    // With no data, the size field at 616 stays all zero rather than counting a terminator.
    EXPECT_EQ(record.substr(616, 8), std::string(8, '\0'));
    const TLogItem read = DecodeLogRecord(record);
    EXPECT_EQ(read.date, -1.25);
    EXPECT_EQ(read.val, item.val);
    EXPECT_EQ(read.lvl, 200);
    EXPECT_EQ(read.send, 7);
    EXPECT_EQ(read.nb, 65535);
}

TEST(LogRecordTest, CutsLongTextsToTheirFields) {
    TLogItem item;
    item.host = std::string(40, 'h');
    item.inst = "ABCDEFG";
    item.key = std::string(100, 'k');
    item.val = std::string(300, 'v');
    item.mag = std::string(31, 'm');  // exactly its width: kept whole
    const std::string record = EncodeLogRecord(item);
    // Longer texts are cut to their slot: 40 h become 15, ABCDEFG becomes ABCD, 100 k become 90,
    // and 300 v become 255.
    EXPECT_EQ(record.substr(8, 16), ShortText(std::string(15, 'h')));
    EXPECT_EQ(record.substr(45, 5), ShortText("ABCD"));
    EXPECT_EQ(record.substr(263, 91), ShortText(std::string(90, 'k')));
    EXPECT_EQ(record.substr(354, 256), ShortText(std::string(255, 'v')));
    EXPECT_EQ(record.substr(231, 32), ShortText(std::string(31, 'm')));
    // The two bytes after the val slot stay zero even when val fills it completely.
    EXPECT_EQ(record.substr(610, 2), std::string(2, '\0'));
}

TEST(LogRecordTest, ReadingCutsALengthByteLargerThanItsField) {
    std::string record(640, '\0');
    record[45] = char(200);  // inst holds at most 4
    record.replace(46, 4, "WXYZ");
    record[50] = char(255);  // srv holds at most 31: the next fields' bytes are not taken
    record.replace(51, 40, std::string(40, 's'));
    record[612] = char(0x7F);  // stale data slot and size are ignored
    record[616] = char(99);
    // Decoding takes the smaller of the length byte and the slot width. So 200 at inst reads 4
    // characters, and 255 at srv reads 31 without running into mdl.
    const TLogItem read = DecodeLogRecord(record);
    EXPECT_EQ(read.inst, "WXYZ");
    EXPECT_EQ(read.srv, std::string(31, 's'));
    EXPECT_FALSE(read.data.has_value());
}

TEST(LogRecordTest, RefusesARecordThatIsNot640Bytes) {
    // Every size other than LogRecordSize, an empty string included, throws invalid_argument.
    for (const std::size_t size : {0u, 639u, 641u, 1280u})
        EXPECT_THROW(DecodeLogRecord(std::string(size, '\0')), std::invalid_argument) << size;
    EXPECT_NO_THROW(DecodeLogRecord(std::string(LogRecordSize, '\0')));
}

}  // namespace
