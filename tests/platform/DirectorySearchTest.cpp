/*
 * Tests FindDirectoryEntries and MatchesWildcard. The fixture fills a temporary folder with files,
 * folders and two symbolic links, one to a folder and one to nothing; each test lists it with a
 * pattern and compares the names in order, or checks the matcher on single name and pattern pairs.
 */
#include "platform/DirectorySearch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "TestFiles.h"

namespace {

using platform::DirectoryEntry;
using platform::FindDirectoryEntries;
using platform::MatchesWildcard;
using testsupport::MakeFolder;
using testsupport::WriteFile;

std::vector<std::string> Names(const std::vector<DirectoryEntry>& aEntries) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : aEntries) names.push_back(entry.name);
    return names;
}

class DirectorySearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The names differ in letter case, a leading dot, an extra extension, a missing extension
        // and a non-ASCII letter, each a case the pattern rules must settle.
        for (const char* name : {"b.properties", "A.PROPERTIES", ".hidden.properties",
                                 "c.properties.bak", "noext", "été.txt"})
            WriteFile(fDir.file(name), "x");
        MakeFolder(fDir.file("x.properties"));
        MakeFolder(fDir.file("target"));
        std::filesystem::create_directory_symlink(fDir.file("target"),
                                                  fDir.file("link.properties"));
        // The target gone is never created, so this link dangles.
        std::filesystem::create_symlink(fDir.file("gone"), fDir.file("dangling.properties"));
    }

    testsupport::TempDir fDir;
};

TEST_F(DirectorySearchTest, ListsFilesFoldersAndLinksThatMatchSortedByName) {
    // The matches include the hidden file and the upper-case name but not c.properties.bak, whose
    // name goes on past the pattern; isFolder follows links, so link.properties is a folder and
    // the dangling link is not.
    const std::vector<DirectoryEntry> entries = FindDirectoryEntries(fDir.path(), "*.properties");
    const std::vector<std::string> expected = {".hidden.properties", "A.PROPERTIES",
                                               "b.properties",       "dangling.properties",
                                               "link.properties",    "x.properties"};
    ASSERT_EQ(Names(entries), expected);
    const bool folders[] = {false, false, false, false, true, true};
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].isFolder, folders[i]) << entries[i].name;
}

TEST_F(DirectorySearchTest, StarDotStarListsEveryNameButTheDotEntries) {
    const std::vector<std::string> expected = {
        ".hidden.properties",  "A.PROPERTIES",    "b.properties", "c.properties.bak",
        "dangling.properties", "link.properties", "noext",        "target",
        "x.properties",        "été.txt"};
    // Both patterns give every entry, even noext and target, which have no dot; the current and
    // parent folder entries are never listed.
    EXPECT_EQ(Names(FindDirectoryEntries(fDir.path(), "*.*")), expected);
    EXPECT_EQ(Names(FindDirectoryEntries(fDir.path(), "*")), expected);
    // Letter case is ignored beyond ASCII too.
    EXPECT_EQ(Names(FindDirectoryEntries(fDir.path(), "ÉTÉ.*")),
              std::vector<std::string>{"été.txt"});
}

TEST_F(DirectorySearchTest, AMissingFolderOrAFileGivesNoEntries) {
    // A missing folder, a file given as the folder and a pattern with no match all give an empty
    // list rather than an error.
    EXPECT_TRUE(FindDirectoryEntries(fDir.file("missing"), "*").empty());
    EXPECT_TRUE(FindDirectoryEntries(fDir.file("noext"), "*").empty());
    EXPECT_TRUE(FindDirectoryEntries(fDir.path(), "*.ini").empty());
}

TEST(MatchesWildcardTest, MatchesStarsAndQuestionMarksInAnyLetterCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // A trailing ".*" also matches a name with no extension, abab against *ab needs the star to
    // take more than its first try, and an empty pattern matches nothing.
    const Case cases[] = {
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abcd", "a?c", false},
        {"été", "?t?", true},  // "?" is one character, not one byte
        {"ÉTÉ.TXT", "été.txt", true},
        {"Œuvre.ini", "œUVRE.INI", true},
        {"engine.properties", "*.PROPERTIES", true},
        {"engine.properties.bak", "*.properties", false},
        {"a.b.c", "*.c", true},
        {"abc", "*.*", true},
        {"abc", "abc.*", true},
        {"abcd", "abc.*", false},
        {"aXbXc", "a*b*c", true},
        {"aXbXcX", "a*b*c", false},
        {"abab", "*ab", true},
        {"ab", "a**b*", true},
        {"abc", "", false},
        {"a*c", "a*c", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " / " << c.pattern;
}

}  // namespace
