/*
 * Tests that platform::GetFileVersionText and ReadVersionBlock read the version block stamped into
 * the built program, and that they find such a block anywhere in any file. A block is a marker
 * byte, a header line, key=value lines and a closing NUL. The text returned is the block's
 * FixedFileVersion. It is empty when no whole, well-formed block with a four-part version is
 * found. Each case is written to its own file in a temporary directory and read back by path.
 */
#include "platform/VersionInfo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Paths.h"

namespace {

void writeFile(const std::string& path, const std::string& content) {
    // Binary mode keeps the bytes exactly as given. The temporary stream is closed at the end of
    // this statement, so the file is complete before it is read.
    std::ofstream(path, std::ios::binary) << content;
}

// The lines are appended as given, so a case can leave its last line without a line end and still
// be closed by the NUL.
std::string block(const std::string& lines) {
    return std::string("\x7f") + "ORVANTA VERSION BLOCK 1\n" + lines + '\0';
}

TEST(VersionInfoTest, ReadsTheVersionStampedIntoTheProgram) {
    EXPECT_EQ(platform::GetFileVersionText(ORVANTA_EXECUTABLE), ORVANTA_VERSION);
    const std::optional<platform::VersionBlock> stamped =
        platform::ReadVersionBlock(ORVANTA_EXECUTABLE);
    ASSERT_TRUE(stamped);
    EXPECT_EQ(stamped->texts.OriginalFileName, "orvanta");
    EXPECT_EQ(stamped->texts.FileVersion, ORVANTA_VERSION);
    EXPECT_EQ(stamped->texts.ProductName, "Orvanta");
    // This test program reads version blocks but carries none.
    EXPECT_EQ(platform::GetFileVersionText(platform::RunningExecutablePath()), "");
}

TEST(VersionInfoTest, FindsABlockAnywhereAndRejectsDamagedOnes) {
    testsupport::TempDir dir;
    // The chunk cases work as follows. With 65536-10 filler bytes, the 25-byte marker and header
    // straddle the first chunk border. With 65536-30 they fit before it, and the lines straddle it
    // instead. The last case keeps only 40 bytes, which cuts the block inside its first key and
    // before its NUL. In the seventh case the first block holds a line without '=', so it is
    // passed over for the second one.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(5000, 'x') +
             block("FixedFileVersion=20.1.12.519\nOriginalFileName=Orvanta.exe\n") + "tail",
         "20.1.12.519"},
        {block("FileDescription=sans version\n"), ""},
        {block("FixedFileVersion=1.2.3\n"), ""},
        {block("FixedFileVersion=1.2.3.70000\n"), ""},
        {block("FixedFileVersion=1.2.3.4"), "1.2.3.4"},  // the last line needs no line end
        {"plain text without any block", ""},
        {block("FixedFileVersion=9.9.9.9\nbroken line\n") + block("FixedFileVersion=1.0.0.7\n"),
         "1.0.0.7"},
        // The file is read in chunks of 64 KiB: a marker or a block across their border.
        {std::string(65536 - 10, 'x') + block("FixedFileVersion=3.1.4.1\n"), "3.1.4.1"},
        {std::string(65536 - 30, 'x') + block("FixedFileVersion=3.1.4.2\n"), "3.1.4.2"},
        {std::string(3 * 65536, 'x') + block("FixedFileVersion=3.1.4.3\n"), "3.1.4.3"},
        {std::string(65536 - 30, 'x') + block("FixedFileVersion=3.1.4.4\n").substr(0, 40), ""},
    };
    int n = 0;
    for (const auto& [content, expected] : cases) {
        const std::string path = dir.file("file" + std::to_string(n++));
        writeFile(path, content);
        EXPECT_EQ(platform::GetFileVersionText(path), expected) << path;
    }
    EXPECT_EQ(platform::GetFileVersionText(dir.file("missing")), "");
}

}  // namespace
