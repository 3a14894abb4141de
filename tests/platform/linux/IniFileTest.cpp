/*
 * Tests platform::IniFile's parser and loader, and platform::WriteIniValue, which rewrites one key
 * of one section in a table file. Parsing is checked for comments, case-blind lookups, values kept
 * literally after the first equals sign, the first of duplicate keys winning, and CRLF or a
 * byte-order mark. Writing is checked for keeping every other byte, failing before touching the
 * file, surviving a full disk, replacing the file with its mode and owner kept, writing through a
 * link, and losing nothing to a concurrent writer. Child processes supply the full disk, the
 * unprivileged user and the second writer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "TempDir.h"
#include "platform/ChildProcess.h"
#include "platform/FileBytes.h"
#include "platform/linux/IniFile.h"

namespace {

using platform::IniFile;
using platform::WriteIniValue;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

TEST(IniFileParse, ReadsSectionsKeysAndLiteralValues) {
    // Keys are trimmed but values keep their blanks, and a value may hold quotes and further
    // equals signs.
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

    // The orphan line before any header creates no section, and the blanks inside the brackets of
    // Other are trimmed.
    ASSERT_EQ(ini.Sections().size(), 2u);
    EXPECT_EQ(ini.Sections()[1].name, "Other");
    // Comments and the line without an equals sign make no entries, while State and state are both
    // kept.
    EXPECT_THAT(ini.Sections()[0].entries, ElementsAre(Field(&platform::IniEntry::key, "State"),
                                                       Field(&platform::IniEntry::key, "PathName"),
                                                       Field(&platform::IniEntry::key, "Padded"),
                                                       Field(&platform::IniEntry::key, "Empty"),
                                                       Field(&platform::IniEntry::key, "state")));
    // Sections and keys match regardless of case, and the first of the two definitions wins.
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
    // The byte-order mark before the first header is skipped and the \r is stripped from every
    // line end.
    const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[KIVO]\r\nState=Running\r\nPid=42\r\n");

    EXPECT_EQ(ini.Value("KIVO", "State"), "Running");
    EXPECT_EQ(ini.Value("KIVO", "Pid"), "42");
}

TEST(IniFileLoad, MissingOrUnreadableFileIsEmpty) {
    testsupport::TempDir dir;
    // A directory with the table's name cannot be read as a file and loads as an empty table, as a
    // missing file does.
    std::filesystem::create_directory(dir.file("folder.ini"));

    EXPECT_TRUE(IniFile::Load(dir.file("missing.ini")).Sections().empty());
    EXPECT_TRUE(IniFile::Load(dir.file("folder.ini")).Sections().empty());
}

// The conventional Linux id of the nobody user and group.
constexpr uid_t NobodyId = 65534;

// What a folder holds, to see that a write left nothing of its own beside the table.
std::vector<std::string> folderContent(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct stat statusOf(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) throw std::runtime_error("cannot stat " + path);
    return status;
}

// Runs aBody in a child whose files cannot grow past a few bytes, as on a full disk: the
// limit holds for root too, which every permission lets through. Returns its exit code.
int RunWithFullDisk(const std::function<int()>& aBody) {
    // In the child, SIGXFSZ is ignored so that a write past the limit fails with EFBIG instead of
    // killing the process; 8 bytes is less than any table written here.
    testsupport::ChildProcess child = testsupport::ChildProcess::Fork([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        // 125 keeps a failed setup apart from the body's own results.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 125;
        return aBody();
    });
    const int status = child.Reap();
    // A child ended by a signal gives -1, which matches no expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WriteIniValueTest : public testing::Test {
protected:
    std::string write(const std::string& content, const std::string& section,
                      const std::string& key, const std::string& value) {
        // Writes the starting bytes, changes one value, and returns the whole file for an exact
        // comparison.
        WriteFileBytes(path, content);
        WriteIniValue(path, section, key, value);
        return ReadFileBytes(path);
    }

    testsupport::TempDir dir;
    // Declared after dir, so the folder exists when the path is built.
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

    // Only kivo's STATE changes: the commented line and the other sections are skipped, the key
    // keeps its spelling and blanks up to the equals sign, and everything after it is replaced.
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
    // A new key goes after the section's last entry and before its blank lines; a final line
    // without an end gets none, and the file's CRLF is reused.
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
    // Each line keeps its own end, even in mixed files, and the mark stays at the start.
    EXPECT_EQ(write("\xEF\xBB\xBF[KIVO]\r\nState=Running\r\n; note\nPid=7\r\n", "KIVO", "State",
                    "Stopped"),
              "\xEF\xBB\xBF[KIVO]\r\nState=Stopped\r\n; note\nPid=7\r\n");
}

TEST_F(WriteIniValueTest, FailsWithoutTouchingTheFile) {
    const std::string before = "[KIVO]\nState=Running\n";
    WriteFileBytes(path, before);

    // An unknown section is a runtime error, while a line end in a value or key, or an equals sign
    // in a key, is rejected as invalid.
    EXPECT_THROW(WriteIniValue(path, "Missing", "State", "Stopped"), std::runtime_error);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "State", "Stopped\n[Injected]"),
                 std::invalid_argument);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "Sta\nte", "Stopped"), std::invalid_argument);
    EXPECT_THROW(WriteIniValue(path, "KIVO", "Pid=2", "Stopped"), std::invalid_argument);
    // None of the four failures changed a byte.
    EXPECT_EQ(ReadFileBytes(path), before);
}

TEST_F(WriteIniValueTest, FailsForAFileThatCannotBeReadOrWritten) {
    const std::string before = "[KIVO]\nState=Running\n";
    // Then made read-only for everyone, which stops only the unprivileged writer below.
    WriteFileBytes(path, before);
    ::chmod(path.c_str(), 0444);
    std::filesystem::create_directory(dir.file("folder.ini"));

    EXPECT_THROW(WriteIniValue(dir.file("missing.ini"), "KIVO", "State", "Stopped"),
                 std::runtime_error);
    // A missing table is not created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing.ini")));
    EXPECT_THROW(WriteIniValue(dir.file("folder.ini"), "KIVO", "State", "Stopped"),
                 std::runtime_error);
    // A link to a missing file fails too and does not create its target.
    std::filesystem::create_symlink("nowhere.ini", dir.file("dangling.ini"));
    EXPECT_THROW(WriteIniValue(dir.file("dangling.ini"), "KIVO", "State", "Stopped"),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere.ini")));
    // Runs the write as a user who may not change the file; 0 means it was refused with a runtime
    // error.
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

TEST_F(WriteIniValueTest, LeavesTheTableAsItWasAndNothingBesideItWhenTheDiskIsFull) {
    const std::string before = "[KIVO]\nState=Running\nPid=1234\n";
    WriteFileBytes(path, before);

    const int result = RunWithFullDisk([this] {
        try {
            WriteIniValue(path, "KIVO", "State", "Stopped");
            return 1;
        } catch (const std::runtime_error& error) {
            // The error must carry the system's text for EFBIG, the errno of a write past the file
            // size limit.
            return std::strstr(error.what(), std::strerror(EFBIG)) ? 0 : 2;
        }
    });

    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFileBytes(path), before);
    // No temporary file from the failed write remains beside the table.
    EXPECT_THAT(folderContent(dir.path()), ElementsAre("services.ini"));
}

TEST_F(WriteIniValueTest, ReplacesTheTableKeepingItsModeAndOwner) {
    WriteFileBytes(path, "[KIVO]\nState=Running\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Only root can give the table away, and only root's rewrite has to give it back.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), NobodyId, NobodyId), 0);
    }
    const struct stat before = statusOf(path);

    WriteIniValue(path, "KIVO", "State", "Stopped");

    const struct stat after = statusOf(path);
    EXPECT_EQ(ReadFileBytes(path), "[KIVO]\nState=Stopped\n");
    // A new inode shows the table was replaced by another file, not rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    // The 07777 mask keeps the permission, set-id and sticky bits and drops the file type.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_THAT(folderContent(dir.path()), ElementsAre("services.ini"));
}

TEST_F(WriteIniValueTest, WritesThroughASymbolicLinkAndKeepsTheLink) {
    std::filesystem::create_directory(dir.file("real"));
    WriteFileBytes(dir.file("real/services.ini"), "[KIVO]\nState=Running\n");
    // path becomes a relative link to the real table in a subfolder.
    std::filesystem::create_symlink("real/services.ini", path);

    WriteIniValue(path, "KIVO", "State", "Stopped");

    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // The link survives, and the real folder ends up holding only the table.
    EXPECT_EQ(std::filesystem::read_symlink(path), "real/services.ini");
    EXPECT_EQ(ReadFileBytes(dir.file("real/services.ini")), "[KIVO]\nState=Stopped\n");
    EXPECT_THAT(folderContent(dir.file("real")), ElementsAre("services.ini"));
}

// Each program adds keys of its own; a write based on a table read before the other
// program's last write would drop that program's key.
TEST_F(WriteIniValueTest, KeepsEveryChangeOfTwoProgramsWritingAtOnce) {
    WriteFileBytes(path, "[KIVO]\nState=Running\n");
    constexpr int WritesEach = 40;
    // Each child returns 1 as soon as any of its writes throws, so only a clean run of all 40
    // returns 0.
    const auto startWriter = [this](const std::string& aPrefix) {
        return testsupport::ChildProcess::Fork([this, aPrefix] {
            try {
                for (int i = 0; i < WritesEach; ++i)
                    WriteIniValue(path, "KIVO", aPrefix + std::to_string(i), std::to_string(i));
                return 0;
            } catch (const std::exception&) {
                return 1;
            }
        });
    };
    const std::vector<std::string> prefixes = {"First", "Second"};
    testsupport::ChildProcess first = startWriter(prefixes[0]);
    testsupport::ChildProcess second = startWriter(prefixes[1]);

    // Reap gives the raw wait status, which is 0 only for a normal exit with code 0.
    EXPECT_EQ(first.Reap(), 0);
    EXPECT_EQ(second.Reap(), 0);
    const IniFile table = IniFile::Load(path);
    std::vector<std::string> lost;
    // A key that is missing or holds another value shows a write based on an outdated table.
    for (const std::string& prefix : prefixes)
        for (int i = 0; i < WritesEach; ++i)
            if (table.Value("KIVO", prefix + std::to_string(i)) != std::to_string(i))
                lost.push_back(prefix + std::to_string(i));
    EXPECT_THAT(lost, IsEmpty());
    // The starting key must survive all 80 rewrites.
    EXPECT_EQ(table.Value("KIVO", "State"), "Running");
    EXPECT_THAT(folderContent(dir.path()), ElementsAre("services.ini"));
}

}  // namespace
