/*
 * Covers the log file helpers. LogFilePathFor fills a path template from TLogSettings, and
 * LogFileDateText writes the day of an encoded date. LogFileAppender opens a file and appends CRLF
 * lines. CleanupLogFiles removes files that match the settings' name pattern and are older than
 * the kept days. The cleanup tests work in a temporary folder with a fixed current time and set
 * each entry's modification time themselves, so the outcome depends only on those times and the
 * names.
 */
#include "logging/LogFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "TempDir.h"
#include "TestFiles.h"
#include "platform/DateTimeCodec.h"
#include "platform/FileReading.h"

namespace {

using namespace logging;
using testsupport::TempDir;

struct PathCase {
    const char* name;
    bool relative;
    const char* folder;
    const char* fileName;
    const char* app;
    const char* inst;
    const char* expected;
};

// The executable's folder anchors default and relative folders, with ./ and ../ resolved against
// it, and the executable's name appears in the default file name. Only the uppercase {%APP},
// {%INST} and {%DATE} are replaced, each wherever it occurs, and the values keep their case, so
// {%date} stays as written.
TEST(LogFilesTest, BuildsTheLogFilePathOfADate) {
    const PathCase cases[] = {
        {"absolute default", false, nullptr, nullptr, nullptr, nullptr,
         "/opt/outils/logs/log_Orvanta__2020-03-09.log"},
        {"relative to the executable", true, "./logs/", "journal_{%DATE}.log", nullptr, nullptr,
         "/opt/outils/logs/journal_2020-03-09.log"},
        {"relative above the executable", true, "../journaux/", nullptr, nullptr, nullptr,
         "/opt/journaux/log_Orvanta__2020-03-09.log"},
        {"application and instance, case kept", false, "/var/log/{%APP}/",
         "{%APP}-{%INST}-{%date}.log", "Caisse", "I2", "/var/log/Caisse/Caisse-I2-{%date}.log"},
        {"every date", false, "/var/log/", "{%DATE}_{%DATE}.log", nullptr, nullptr,
         "/var/log/2020-03-09_2020-03-09.log"},
    };
    // Settings are built fresh for each case, so a field set by one case never reaches the next.
    for (const PathCase& c : cases) {
        TLogSettings settings("/opt/outils/Orvanta", "poste");
        settings.fRelativPath = c.relative;
        if (c.folder) settings.fLogFilePath = c.folder;
        if (c.fileName) settings.fLogFileName = c.fileName;
        if (c.app) settings.fApp = c.app;
        if (c.inst) settings.fInst = c.inst;
        EXPECT_EQ(LogFilePathFor(settings, "2020-03-09"), c.expected) << c.name;
    }
}

// Only the day counts, so the last second of a day stays on that day. Years below 1000 are
// zero-padded to four digits, and value 0 gives the encoding's own first day.
TEST(LogFilesTest, WritesTheLocalDayOfADate) {
    EXPECT_EQ(LogFileDateText(platform::EncodeDateTime({2020, 3, 9, 23, 59, 59})), "2020-03-09");
    EXPECT_EQ(LogFileDateText(platform::EncodeDateTime({987, 12, 1, 0, 0, 0})), "0987-12-01");
    EXPECT_EQ(LogFileDateText(0), "1899-12-30");
}

// Open creates the missing folders a/b, and each Open appends to the file instead of truncating
// it.
TEST(LogFilesTest, AppendsLinesEndedByCrLfInCreatedFolders) {
    const TempDir dir;
    const std::string path = dir.file("a/b/journal.log");
    LogFileAppender first = LogFileAppender::Open(path);
    first.AddLine("un");
    first.AddLine("deux");
    first.Close();
    {
        LogFileAppender second = LogFileAppender::Open(path);
        second.AddLine("trois");
        second.Close();
    }
    {
        // Left without Close, as when an exception passes: its line still arrives.
        LogFileAppender third = LogFileAppender::Open(path);
        third.AddLine("quatre");
    }
    EXPECT_EQ(platform::ReadWholeFile(path), "un\r\ndeux\r\ntrois\r\nquatre\r\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // Mask 0133 covers the owner's execute bit and the write and execute bits of group and others,
    // so the file must carry none of them.
    EXPECT_EQ(status.st_mode & 0133, 0u) << "nobody but the owner may write it, nobody run it";
}

TEST(LogFilesTest, WritesManyLongLinesWhole) {
    const TempDir dir;
    const std::string path = dir.file("journal.log");
    const std::string line(300, 'x');
    LogFileAppender appender = LogFileAppender::Open(path);
    for (int i = 0; i < 100000; ++i) appender.AddLine(line);
    appender.Close();
    // Each line is 300 characters plus CR and LF, so 100000 lines must total exactly 30200000
    // bytes, with no line cut or lost.
    EXPECT_EQ(std::filesystem::file_size(path), 100000u * 302u);
}

// A plain file stands where the logs folder would have to be made. The runtime_error must name the
// full path that was asked for.
TEST(LogFilesTest, OpeningWhereNoFolderCanBeMadeNamesThePath) {
    const TempDir dir;
    testsupport::WriteFile(dir.file("fichier"), "x");
    const std::string path = dir.file("fichier/logs/journal.log");
    try {
        LogFileAppender::Open(path);
        FAIL() << "opened under a plain file";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr(path));
    }
}

// A log folder inside a temporary folder, with 7 kept days and the executable path placed in the
// same temporary folder.
class LogCleanupTest : public testing::Test {
protected:
    // A fixed now makes each file's age independent of the clock.
    static constexpr std::int64_t Now = 1'700'000'000;
    static constexpr std::int64_t Day = 86400;

    LogCleanupTest() : settings(dir.file("Orvanta"), "poste") {
        settings.fLogFilePath = dir.file("logs/");
        settings.fLogKeepDays = 7;
    }

    std::string LogPath(const std::string& aName) const { return dir.file("logs/" + aName); }

    // The entry itself gets the date, a link included.
    static void SetModified(const std::string& aPath, std::int64_t aUnixSeconds) {
        // Sets both access and modification times; AT_SYMLINK_NOFOLLOW dates a link itself rather
        // than its target.
        const timespec times[2] = {{aUnixSeconds, 0}, {aUnixSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, aPath.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << aPath;
    }

    void MakeFile(const std::string& aName, std::int64_t aUnixSeconds) const {
        testsupport::WriteFile(LogPath(aName), "ligne\r\n");
        SetModified(LogPath(aName), aUnixSeconds);
    }

    // lstat does not follow links, so a link counts as present whatever its target is.
    static bool Exists(const std::string& aPath) {
        struct stat status {};
        return ::lstat(aPath.c_str(), &status) == 0;
    }

    TempDir dir;
    TLogSettings settings;
};

// With 7 kept days, a matching file modified 8 days ago is deleted whatever date its name holds,
// while 6 days or exactly 7 days stays. Names with an extra leading dot, another application or a
// one-digit month do not match and stay. A matching folder stays as well.
TEST_F(LogCleanupTest, DeletesTheLogFilesOlderThanTheKeptDays) {
    MakeFile("log_Orvanta__2001-01-01.log", Now - 8 * Day);
    MakeFile("log_Orvanta__2099-12-31.log", Now - 8 * Day);
    MakeFile(".log_Orvanta__2020-03-01.log", Now - 8 * Day);  // not the pattern: a dot more
    MakeFile("log_Orvanta__1999-01-01.log", Now - 6 * Day);
    MakeFile("log_Orvanta__2020-03-02.log", Now - 7 * Day);  // exactly the kept days
    MakeFile("log_Autre__2020-03-01.log", Now - 30 * Day);
    MakeFile("log_Orvanta__2020-3-01.log", Now - 30 * Day);
    testsupport::MakeFolder(LogPath("log_Orvanta__2020-03-03.log"));
    SetModified(LogPath("log_Orvanta__2020-03-03.log"), Now - 30 * Day);
    // A link that matches goes by its own date, and only the link goes.
    testsupport::WriteFile(dir.file("ailleurs/garde.txt"), "x");
    ASSERT_EQ(
        ::symlink(dir.file("ailleurs").c_str(), LogPath("log_Orvanta__2020-03-04.log").c_str()), 0);
    SetModified(LogPath("log_Orvanta__2020-03-04.log"), Now - 30 * Day);

    CleanupLogFiles(settings, Now);

    const std::pair<const char*, bool> expected[] = {
        {"log_Orvanta__2001-01-01.log", false}, {"log_Orvanta__2099-12-31.log", false},
        {".log_Orvanta__2020-03-01.log", true}, {"log_Orvanta__1999-01-01.log", true},
        {"log_Orvanta__2020-03-02.log", true},  {"log_Autre__2020-03-01.log", true},
        {"log_Orvanta__2020-3-01.log", true},   {"log_Orvanta__2020-03-03.log", true},
        {"log_Orvanta__2020-03-04.log", false},
    };
    for (const auto& [name, kept] : expected) EXPECT_EQ(Exists(LogPath(name)), kept) << name;
    EXPECT_TRUE(Exists(dir.file("ailleurs/garde.txt")));
}

// A template that starts with a dot matches names that start with a dot, unlike the default
// pattern.
TEST_F(LogCleanupTest, MatchesHiddenNamesOfAHiddenTemplate) {
    settings.fLogFileName = ".{%APP}_{%DATE}";
    MakeFile(".Orvanta_2020-03-01", Now - 8 * Day);
    CleanupLogFiles(settings, Now);
    EXPECT_FALSE(Exists(LogPath(".Orvanta_2020-03-01")));
}

// Kept days of 0 or below turn the cleanup off, even for a file 800 days old.
TEST_F(LogCleanupTest, KeepsEveryFileWithoutKeptDays) {
    MakeFile("log_Orvanta__2001-01-01.log", Now - 800 * Day);
    for (const std::int32_t keepDays : {0, -1}) {
        settings.fLogKeepDays = keepDays;
        CleanupLogFiles(settings, Now);
        EXPECT_TRUE(Exists(LogPath("log_Orvanta__2001-01-01.log"))) << keepDays;
    }
}

// A log folder that does not exist is not an error.
TEST_F(LogCleanupTest, AMissingFolderHasNothingToDelete) {
    settings.fLogFilePath = dir.file("absent/");
    EXPECT_NO_THROW(CleanupLogFiles(settings, Now));
}

// A folder path that runs through a plain file cannot be listed. Unlike a missing folder, that is
// reported as runtime_error.
TEST_F(LogCleanupTest, AFolderThatCannotBeListedIsReported) {
    testsupport::WriteFile(dir.file("fichier"), "x");
    settings.fLogFilePath = dir.file("fichier/");
    EXPECT_THROW(CleanupLogFiles(settings, Now), std::runtime_error);
}

}  // namespace
