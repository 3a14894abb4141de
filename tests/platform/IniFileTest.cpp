/*
 * Tests IniFile parsing and loading, and WriteIniValue, which edits one value of an existing file
 * in place. The write tests use a fixture that stores given bytes, applies one write and returns
 * the file's bytes, so each case compares whole files and shows which bytes change and which are
 * kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "ChildProcess.h"
#include "FileBytes.h"
#include "TempDir.h"
#include "platform/IniFile.h"

namespace {

using platform::IniFile;
using platform::WriteIniValue;
using testing::ElementsAre;
using testing::Field;

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

TEST(IniFileParse, ReadsSectionsKeysAndLiteralValues) {
    // The text covers a key before any section, which belongs to none; comments with ; or #,
    // indented or not; a key whose blanks are trimmed while its value stays literal; a value
    // holding a further equals sign; a line with no equals; an empty value; and one key twice in
    // different case.
    const IniFile ini = IniFile::Parse(
        "orphan=before any section\n"
        "; a comment\n"
        "# another one\n"
        "[KIVO]\n"
        "  ; an indented comment=with equals\n"
        "  State  =Running\n"
        "PathName=\"/opt/kivo/bin/sym_service\" init \"/opt/kivo/conf/a=b.conf\"\n"
        "a line without equals\n"
        "Padded= two blanks  \n"
        "Empty=\n"
        "state=second definition\n"
        "\n"
        "[ Other ]\n"
        "#State=commented\n"
        "State=Stopped\n");

    ASSERT_EQ(ini.Sections().size(), 2u);
    // Blanks inside the brackets are trimmed from a section name.
    EXPECT_EQ(ini.Sections()[1].name, "Other");
    EXPECT_THAT(ini.Sections()[0].entries, ElementsAre(Field(&platform::IniEntry::key, "State"),
                                                       Field(&platform::IniEntry::key, "PathName"),
                                                       Field(&platform::IniEntry::key, "Padded"),
                                                       Field(&platform::IniEntry::key, "Empty"),
                                                       Field(&platform::IniEntry::key, "state")));
    // Section and key lookups ignore case, and a repeated key answers with its first value,
    // Running, though both entries are kept.
    EXPECT_EQ(ini.Value("kivo", "STATE"), "Running");
    EXPECT_EQ(ini.Value("KIVO", "PathName"),
              "\"/opt/kivo/bin/sym_service\" init \"/opt/kivo/conf/a=b.conf\"");
    EXPECT_EQ(ini.Value("KIVO", "Padded"), " two blanks  ");
    EXPECT_EQ(ini.Value("KIVO", "Empty"), "");
    EXPECT_EQ(ini.Value("OTHER", "state"), "Stopped");
    EXPECT_EQ(ini.Value("KIVO", "orphan"), std::nullopt);
    EXPECT_EQ(ini.Value("KIVO", "a line without equals"), std::nullopt);
    EXPECT_EQ(ini.Value("Missing", "State"), std::nullopt);
}

TEST(IniFileParse, AcceptsWindowsLineEndsAndAByteOrderMark) {
    // The byte order mark before the first section and the CR before each LF are both removed.
    const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[KIVO]\r\nState=Running\r\nPid=42\r\n");

    EXPECT_EQ(ini.Value("KIVO", "State"), "Running");
    EXPECT_EQ(ini.Value("KIVO", "Pid"), "42");
}

TEST(IniFileLoad, MissingOrUnreadableFileIsEmpty) {
    testsupport::TempDir dir;
    std::filesystem::create_directory(dir.file("folder.ini"));

    // Load turns a missing file and a folder into an empty IniFile rather than an error.
    EXPECT_TRUE(IniFile::Load(dir.file("missing.ini")).Sections().empty());
    EXPECT_TRUE(IniFile::Load(dir.file("folder.ini")).Sections().empty());
}

class WriteIniValueTest : public testing::Test {
protected:
    // Stores content at path, applies one write and returns the bytes the file then holds.
    std::string write(const std::string& content, const std::string& section,
                      const std::string& key, const std::string& value) {
        WriteFileBytes(path, content);
        WriteIniValue(path, section, key, value);
        return ReadFileBytes(path);
    }

    testsupport::TempDir dir;
    const std::string path = dir.file("services.ini");
};

TEST_F(WriteIniValueTest, ReplacesTheValueOfItsOwnSectionOnly) {
    const std::string before =
        "; The machine's services\n"
        "[Other]\n"
        "State=Running\n"
        "\n"
        "[kivo]\n"
        "; State=commented out\n"
        "  STATE = Running  \n"
        "Pid=1234\n"
        "[Last]\n"
        "State=Running";

    // Only the kivo section is touched, found in any case, and its commented State line is
    // skipped; the found line keeps its key spelling, indent and blanks before the equals sign,
    // and all after it becomes the new value.
    EXPECT_EQ(write(before, "KIVO", "State", "Stopped"),
              "; The machine's services\n"
              "[Other]\n"
              "State=Running\n"
              "\n"
              "[kivo]\n"
              "; State=commented out\n"
              "  STATE =Stopped\n"
              "Pid=1234\n"
              "[Last]\n"
              "State=Running");
}

TEST_F(WriteIniValueTest, AddsAMissingKeyAtTheEndOfItsSection) {
    struct Case {
        const char* before;
        const char* after;
    };
    // The new line goes after the section's last entry, before blank lines, or at the end of the
    // file; a file without a final line end gets one before the new line and still ends without
    // one, and a CRLF section gets a CRLF line.
    const Case cases[] = {
        {"[KIVO]\nPid=1\n\n\n[Other]\nx=1\n", "[KIVO]\nPid=1\nState=Stopped\n\n\n[Other]\nx=1\n"},
        {"[Other]\nx=1\n[KIVO]\nPid=1\n", "[Other]\nx=1\n[KIVO]\nPid=1\nState=Stopped\n"},
        {"[KIVO]\nPid=1", "[KIVO]\nPid=1\nState=Stopped"},
        {"[KIVO]\n", "[KIVO]\nState=Stopped\n"},
        {"[KIVO]\r\nPid=1\r\n[Other]\r\n", "[KIVO]\r\nPid=1\r\nState=Stopped\r\n[Other]\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write(c.before, "KIVO", "State", "Stopped"), c.after) << c.before;
}

TEST_F(WriteIniValueTest, KeepsWindowsLineEndsAndAByteOrderMark) {
    // Each edited line keeps its own line end, the LF after the comment stays LF, and the byte
    // order mark stays.
    EXPECT_EQ(write("\xEF\xBB\xBF[KIVO]\r\nState=Running\r\n; note\nPid=7\r\n", "KIVO", "State",
                    "Stopped"),
              "\xEF\xBB\xBF[KIVO]\r\nState=Stopped\r\n; note\nPid=7\r\n");
}

TEST_F(WriteIniValueTest, FailsWithoutTouchingTheFile) {
    const std::string before = "[KIVO]\nState=Running\n";
    WriteFileBytes(path, before);

    // A missing section is not created, and line ends in a value or key or an equals sign in a key
    // would split or shift entries, so each throws before any write.
    EXPECT_THROW(WriteIniValue(path, "Missing", "State", "Stopped"), std::runtime_error);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "State", "Stopped\n[Injected]"),
                 std::invalid_argument);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "Sta\nte", "Stopped"), std::invalid_argument);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "Pid=2", "Stopped"), std::invalid_argument);
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(WriteIniValueTest, FailsForAFileThatCannotBeReadOrWritten) {
    const std::string before = "[KIVO]\nState=Running\n";
    WriteFileBytes(path, before);
    ::chmod(path.c_str(), 0444);
    std::filesystem::create_directory(dir.file("folder.ini"));

    // A failed write does not create the missing file.
    EXPECT_THROW(WriteIniValue(dir.file("missing.ini"), "KIVO", "State", "Stopped"),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.ini")));
    EXPECT_THROW(WriteIniValue(dir.file("folder.ini"), "KIVO", "State", "Stopped"),
                 std::runtime_error);
    // Root is not stopped by the read-only mode, so the write is tried as user nobody and must
    // throw; 0 means it was refused.
    const int refused = testsupport::RunUnprivileged([&] {
        try {
            WriteIniValue(path, "KIVO", "State", "Stopped");
            return 1;
        } catch (const std::runtime_error&) {
            return 0;
        }
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(ReadFileBytes(path), before);
}

}  // namespace
