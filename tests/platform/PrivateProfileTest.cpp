/*
 * Tests PrivateProfile reading and WritePrivateProfileString: how values, numbers and flags are
 * read, how a write changes an existing file or creates one, how text is encoded, and which
 * arguments and paths are refused.
 */
#include "platform/PrivateProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "platform/FileReading.h"

namespace {

using platform::PrivateProfile;

PrivateProfile Parsed(const std::string& aText) {
    return PrivateProfile(platform::ParsePrivateProfile(aText));
}

TEST(PrivateProfileTest, ReadsAsTheSystemReaderAnswers) {
    // The text mixes line ends, pads keys and values with blanks, quotes one value fully and one
    // partly, repeats a key in another case, writes numbers in hex, with junk and negative, and
    // repeats the section.
    const PrivateProfile profile = Parsed(
        "; rules\r\n"
        "[GEN_ART]\n"
        "  Def = 3 \n"
        "Table1= 'ARTICLE;ART_ID;' \n"
        "def=9\n"
        "Hex=0x1F\n"
        "Bad=12abc\n"
        "Neg=-4\n"
        "Quote=\"a'\n"
        "[gen_art]\n"
        "Min=5\n");
    EXPECT_EQ(profile.ReadString("gen_ART", "DEF", ""), "3");  // first key, any case
    // Matching single quotes are taken off; the unmatched quotes of Quote stay.
    EXPECT_EQ(profile.ReadString("GEN_ART", "Table1", ""), "ARTICLE;ART_ID;");
    EXPECT_EQ(profile.ReadString("GEN_ART", "Quote", ""), "\"a'");
    EXPECT_EQ(profile.ReadString("GEN_ART", "Min", "none"), "none");  // first section only
    EXPECT_EQ(profile.ReadString("OTHER", "Def", "dflt"), "dflt");
    const std::pair<const char*, std::int32_t> integers[] = {
        {"Def", 3}, {"Hex", 31}, {"Bad", -9999}, {"Neg", -4}, {"Missing", -9999}};
    for (const auto& [key, value] : integers)
        EXPECT_EQ(profile.ReadInteger("GEN_ART", key, -9999), value) << key;
    // Any nonzero number reads as true, 0 as false, and a missing key as the default.
    EXPECT_TRUE(profile.ReadBool("GEN_ART", "Def", false));
    EXPECT_FALSE(Parsed("[S]\nFlag=0\n").ReadBool("S", "Flag", true));
    EXPECT_TRUE(Parsed("[S]\n").ReadBool("S", "Flag", true));

    const std::string longValue(3000, 'x');
    // A longer value is cut to MaxValueCharacters.
    EXPECT_EQ(Parsed("[S]\nK=" + longValue + "\n").ReadString("S", "K", "").size(),
              PrivateProfile::MaxValueCharacters);
}

TEST(PrivateProfileTest, WritesValuesBackKeepingEveryOtherLine) {
    testsupport::TempDir dir;
    const std::string path = dir.file("orvanta.ini");
    std::ofstream(path, std::ios::binary)
        << "; log\r\n[Log]\r\nminLogLevel=2\r\n\r\n[Other]\r\nx=1\r\n";
    ::chmod(path.c_str(), 0640);
    // Lookups ignore case and the rewritten line takes the given spelling; a new key goes after
    // its section's last entry, before the blank line, and a new section at the end, each line
    // with CRLF.
    platform::WritePrivateProfileString(path, "LOG", "MINLOGLEVEL", "4");
    platform::WritePrivateProfileString(path, "Log", "logFileName", "C:\\logs\\Créteil.log");
    platform::WritePrivateProfileString(path, "New", "k", "v");
    // With no byte order mark the é is written as the single byte \xE9, and the read below gives
    // it back as UTF-8.
    EXPECT_EQ(platform::ReadWholeFile(path),
              "; log\r\n[Log]\r\nMINLOGLEVEL=4\r\nlogFileName=C:\\logs\\Cr\xE9teil.log\r\n\r\n"
              "[Other]\r\nx=1\r\n[New]\r\nk=v\r\n");
    // The rewrite keeps the file's mode, 0640.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    const PrivateProfile read = PrivateProfile::Load(path);
    EXPECT_EQ(read.ReadInteger("Log", "minLogLevel", 0), 4);
    EXPECT_EQ(read.ReadString("Log", "logFileName", ""), "C:\\logs\\Créteil.log");

    const std::string fresh = dir.file("fresh.ini");
    platform::WritePrivateProfileString(fresh, "Log", "Ref", "é");
    EXPECT_EQ(PrivateProfile::Load(fresh).ReadString("Log", "Ref", ""), "é");

    std::ofstream(dir.file("marked.ini"), std::ios::binary) << "\xEF\xBB\xBF[Log]\n";
    platform::WritePrivateProfileString(dir.file("marked.ini"), "Log", "Mag", "€");
    // A file starting with the byte order mark is written in UTF-8, and its LF line end becomes
    // CRLF.
    EXPECT_EQ(platform::ReadWholeFile(dir.file("marked.ini")), "\xEF\xBB\xBF[Log]\r\nMag=€\r\n");
}

TEST(PrivateProfileTest, RefusesWhatCouldNotBeReadBackAndKeepsAFileItCannotRead) {
    testsupport::TempDir dir;
    const std::string path = dir.file("a.ini");
    // Each of these holds a line end, is empty, holds ] or =, or starts with a blank, and is
    // refused before the file is created.
    for (const auto& [section, key, value] : {std::tuple{"Log", "k\n", "v"},
                                              {"Log", "k", "v\r"},
                                              {"", "k", "v"},
                                              {"Log", "", "v"},
                                              {"Lo]g", "k", "v"},
                                              {"Log", "a=b", "v"},
                                              {"Log", " k", "v"}})
        EXPECT_THROW(platform::WritePrivateProfileString(path, section, key, value),
                     std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::filesystem::create_directory(dir.file("folder.ini"));
    // Paths that cannot be read throw FileReadError and are left as they were, neither the folder
    // nor the dangling link replaced.
    EXPECT_THROW(platform::WritePrivateProfileString(dir.file("folder.ini"), "Log", "k", "v"),
                 platform::FileReadError);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("folder.ini")));
    std::filesystem::create_symlink(dir.file("nowhere.ini"), dir.file("dangling.ini"));
    EXPECT_THROW(platform::WritePrivateProfileString(dir.file("dangling.ini"), "Log", "k", "v"),
                 platform::FileReadError);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.ini")));
}

}  // namespace
