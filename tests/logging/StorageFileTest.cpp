/*
 * Checks the storage file as a run of LogRecordSize-byte records: a header record from
 * StorageHeaderRecord, then one EncodeLogRecord record per item, written by WriteStorageFile and
 * read back by ReadStorageFile. Reading returns the items in order and drops an incomplete last
 * record. It returns nothing for a missing file or for a file whose first record has another
 * format, and it leaves such files untouched. Writing throws when the folder cannot hold the file,
 * leaves the old file as it was, and concurrent rewrites are never seen half done.
 */
#include "logging/StorageFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "RecordFields.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "logging/LogRecord.h"
#include "platform/FileReading.h"

namespace {

using namespace logging;
using testsupport::TempDir;

// Every field set, texts with bytes of the upper half, so that a field lost or misplaced shows.
TLogItem FullItem(int aSeed) {
    TLogItem item;
    // Seeds change the date, the numbered texts, the value byte, the flags and the send state, so
    // records built from different seeds differ.
    item.date = 45000.25 + aSeed;
    item.host = "POSTE-" + std::to_string(aSeed);
    item.app = "Orvanta";
    item.inst = "I" + std::to_string(aSeed);
    item.srv = "SERVEUR";
    item.mdl = "R\xE9plication";
    item.dos = "DOSSIER \x80\xFF";
    item.ref = "REF-" + std::to_string(aSeed);
    item.mag = "Magasin \xE0";
    item.key = "CL\xC9_" + std::to_string(aSeed);
    // 255 copies of one upper-half byte that depends on the seed; seed 2, for example, gives 0x82.
    item.val = std::string(255, static_cast<char>(0x80 + aSeed));
    item.data = item.val;
    item.lvl = static_cast<TLogLevel>(logDebug + aSeed);
    item.ovl = aSeed % 2 == 0;
    item.freq = -86400 * (aSeed + 1);
    item.nb = static_cast<std::uint16_t>(1000 + aSeed);
    item.store = aSeed % 2 == 1;
    item.send = static_cast<TLogSendState>(aSeed % 4);
    return item;
}

std::string StorageBytes(const std::vector<TLogItem>& aItems) {
    // The header carries its own date, separate from the items' dates.
    std::string bytes = StorageHeaderRecord(45000.5);
    for (const TLogItem& item : aItems) bytes += EncodeLogRecord(item);
    return bytes;
}

TEST(StorageFileTest, GivesBackTheItemsWrittenInOrder) {
    const TempDir dir;
    const std::vector<TLogItem> items = {FullItem(0), FullItem(1), FullItem(2), FullItem(3)};
    WriteStorageFile(dir.file("Orvanta.log.tmp"), StorageBytes(items));
    const std::vector<TLogItem> read = ReadStorageFile(dir.file("Orvanta.log.tmp"));
    ASSERT_EQ(read.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        testsupport::ExpectSameRecordFields(read[i], items[i]);
    }
}

// Bytes 0 to 7 hold the date's bits, lowest byte first, as the loop builds them. At 24, 263 and
// 354 each text follows a count byte equal to its length: 7 for LOGFILE and VERSION, 1 for the
// digit. The next test builds records with app LOGFILE and key VERSION but another value, and
// those read as another format.
TEST(StorageFileTest, HeaderIsZerosButItsDateAndItsNames) {
    const std::string header = StorageHeaderRecord(45000.25);
    ASSERT_EQ(header.size(), LogRecordSize);
    std::string expected(LogRecordSize, '\0');
    const std::uint64_t dateBits = std::bit_cast<std::uint64_t>(45000.25);
    for (int i = 0; i < 8; ++i) expected[i] = static_cast<char>(dateBits >> (8 * i));
    expected.replace(24, 8, "\x07LOGFILE");
    expected.replace(263, 8, "\x07VERSION");
    expected.replace(354, 2, std::string{'\x01', '4'});
    EXPECT_EQ(header, expected);
}

TEST(StorageFileTest, IgnoresAFileOfAnotherFormatAndLeavesIt) {
    TLogItem other;
    other.app = "LOGFILE";
    other.key = "VERSION";
    other.val = "3";
    TLogItem lowerCase = other;
    lowerCase.key = "version";
    lowerCase.val = "4";
    const std::string record = EncodeLogRecord(FullItem(1));
    // Each file must read as empty and stay byte for byte as written: a version-3 first record, a
    // key in lower case, 639 bytes that stop one short of a record, and no bytes at all.
    const std::pair<const char*, std::string> files[] = {
        {"older version", EncodeLogRecord(other) + record},
        {"key in another case", EncodeLogRecord(lowerCase) + record},
        {"shorter than a header", StorageHeaderRecord(1).substr(0, 639)},
        {"empty", ""},
    };
    const TempDir dir;
    for (const auto& [name, bytes] : files) {
        const std::string path = dir.file(name);
        testsupport::WriteFile(path, bytes);
        EXPECT_TRUE(ReadStorageFile(path).empty()) << name;
        EXPECT_EQ(platform::ReadWholeFile(path), bytes) << name;
    }
}

TEST(StorageFileTest, StopsAtAnIncompleteLastRecord) {
    const TempDir dir;
    const std::string bytes = StorageBytes({FullItem(1), FullItem(2), FullItem(3)});
    // Dropping the last byte leaves the third record at 639 bytes. The header and the first two
    // records still read.
    testsupport::WriteFile(dir.file("cut"), bytes.substr(0, bytes.size() - 1));
    const std::vector<TLogItem> read = ReadStorageFile(dir.file("cut"));
    ASSERT_EQ(read.size(), 2u);
    // read[1] holds the second item written, so the order survives the cut.
    testsupport::ExpectSameRecordFields(read[1], FullItem(2));
}

TEST(StorageFileTest, AMissingFileHoldsNoItems) {
    const TempDir dir;
    EXPECT_TRUE(ReadStorageFile(dir.file("absent")).empty());
    // A missing folder on the path counts as a missing file, not as an error.
    EXPECT_TRUE(ReadStorageFile(dir.file("absent/absent")).empty());
}

TEST(StorageFileTest, AnEntryThatCannotBeReadIsReported) {
    const TempDir dir;
    testsupport::MakeFolder(dir.file("dossier"));
    // A folder at the path exists but cannot be read as a file, so unlike a missing file it
    // throws.
    EXPECT_THROW(ReadStorageFile(dir.file("dossier")), std::runtime_error);
}

TEST(StorageFileTest, AFolderThatCannotHoldTheFileIsReported) {
    const TempDir dir;
    testsupport::WriteFile(dir.file("fichier"), "x");
    // A regular file where the folder should be makes the write throw.
    EXPECT_THROW(WriteStorageFile(dir.file("fichier/Orvanta.log.tmp"), StorageBytes({})),
                 std::runtime_error);
}

TEST(StorageFileTest, AReadOnlyFolderIsReadButNotRewritten) {
    // The superuser ignores the folder's mode bits, so the write would succeed and the test would
    // prove nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes in read-only folders";
    const TempDir dir;
    const std::string folder = dir.file("lecture");
    const std::string path = folder + "/Orvanta.log.tmp";
    const std::string old = StorageBytes({FullItem(1)});
    testsupport::WriteFile(path, old);
    // 0555 takes away write permission on the folder, so no file can be created or renamed in it,
    // while the existing file stays readable.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_EQ(ReadStorageFile(path).size(), 1u);
    EXPECT_THROW(WriteStorageFile(path, StorageBytes({FullItem(2)})), std::runtime_error);
    ::chmod(folder.c_str(), 0755);
    // The mode is restored first so the temporary folder can be removed. The unchanged bytes show
    // that the failed write changed nothing.
    EXPECT_EQ(platform::ReadWholeFile(path), old);
}

std::vector<std::string> KeysOf(const std::vector<TLogItem>& aItems) {
    std::vector<std::string> keys;
    for (const TLogItem& item : aItems) keys.push_back(item.key);
    return keys;
}

// Two writers alternate between a 1-record file and a 40-record file while this thread reads. A
// read that shows neither key list counts as torn, and that includes an empty one from a missing
// or header-only file.
TEST(StorageFileTest, ConcurrentRewritesNeverShowPartOfAFile) {
    const TempDir dir;
    const std::string path = dir.file("Orvanta.log.tmp");
    const std::vector<TLogItem> few = {FullItem(1)};
    std::vector<TLogItem> many;
    for (int i = 0; i < 40; ++i) many.push_back(FullItem(i % 8));
    WriteStorageFile(path, StorageBytes(few));

    std::atomic<int> writersLeft = 2;
    const auto rewrite = [&](const std::vector<TLogItem>& aItems) {
        for (int i = 0; i < 30; ++i) WriteStorageFile(path, StorageBytes(aItems));
        --writersLeft;
    };
    std::thread first(rewrite, few);
    std::thread second(rewrite, many);
    int reads = 0;
    int torn = 0;
    // Keeps reading until both writers are done and at least ten reads have been made.
    while (writersLeft > 0 || reads < 10) {
        const std::vector<std::string> keys = KeysOf(ReadStorageFile(path));
        if (keys != KeysOf(few) && keys != KeysOf(many)) ++torn;
        ++reads;
    }
    first.join();
    second.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

}  // namespace
