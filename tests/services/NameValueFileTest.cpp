/*
 * Tests ReadNameValueFile and the two helpers that read its values. A file is decoded by its
 * byte-order mark (UTF-8, or UTF-16 in either byte order) or else as Windows-1252, then split into
 * lines at CR LF, LF or a lone CR. Each line's name is the text before its first equals sign;
 * lookups ignore letter case, and the first matching line wins. A file that cannot be opened
 * raises FileOpenError with the system's reason, and NameValueInteger and NameValueBoolean return
 * the given default for text they cannot read.
 */
#include "services/NameValueFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "TempDir.h"
#include "TestFiles.h"

namespace {

using testsupport::MakeFolder;
using testsupport::WriteFile;

// The bytes of a UTF-16 file with its byte-order mark.
std::string Utf16(const std::u16string& aText, bool aBigEndian) {
    std::string bytes = aBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : aText) {
        // Each code unit is split into its high and low byte and written in the mark's order; a
        // character outside the basic plane is already two units in the u16string.
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += aBigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class NameValueFileTest : public ::testing::Test {
protected:
    NameValueFile Read(const std::string& aBytes) {
        WriteFile(fDir.file("settings.properties"), aBytes);
        return ReadNameValueFile(fDir.file("settings.properties"));
    }

    testsupport::TempDir fDir;
};

TEST_F(NameValueFileTest, DecodesByTheByteOrderMarkOrElseAsWindows1252) {
    struct Case {
        const char* label;
        std::string bytes;
        const char* expected;
    };
    // Without a mark, 0xE9 and 0x80 read as é and € in Windows-1252, and UTF-8 bytes read one
    // character per byte; bytes or lone surrogates that are not valid under the mark become
    // U+FFFD.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBFnom=été €", "été €"},
        {"UTF-16 little-endian", Utf16(u"nom=\u00E9t\u00E9 \u20AC", false), "été €"},
        {"UTF-16 big-endian", Utf16(u"nom=\u00E9t\u00E9 \u20AC", true), "été €"},
        {"no mark", "nom=\xE9t\xE9 \x80", "été €"},
        {"UTF-8 without mark", "nom=\xC3\xA9", "Ã©"},
        {"UTF-16 pair", Utf16(u"nom=\U0001F600", false), "\U0001F600"},
        {"UTF-16 lone surrogate", Utf16(u"nom=\xD800x", true), "\uFFFDx"},
        {"UTF-8 mark, broken byte", "\xEF\xBB\xBFnom=\xE9t\xC3\xA9", "\uFFFDt\u00E9"},
        {"mark only", "\xEF\xBB\xBF", ""},
    };
    for (const Case& c : cases) {
        const NameValueFile file = Read(c.bytes);
        EXPECT_EQ(file.Value("nom"), c.expected) << c.label;
        // The mark is not part of the first line's name.
        EXPECT_EQ(file.Has("nom"), c.bytes.size() > 3) << c.label;
    }
}

TEST_F(NameValueFileTest, LinesEndAtCrLfLfOrCr) {
    const std::vector<std::string> expected = {"a=1", "b=2", "c=3", "", "d=4"};
    // CR CR gives an empty line, a final line end adds no empty last line, and in the UTF-16 text
    // LF then CR counts as two line ends, not one.
    EXPECT_EQ(Read("a=1\r\nb=2\nc=3\r\rd=4").Lines(), expected);
    EXPECT_EQ(Read("a=1\r\nb=2\nc=3\r\n\nd=4\r\n").Lines(), expected);
    EXPECT_EQ(Read(Utf16(u"a=1\rb=2\r\nc=3\n\rd=4\n", true)).Lines(), expected);
    // An empty file has no lines at all.
    EXPECT_TRUE(Read("").Lines().empty());
}

TEST_F(NameValueFileTest, NamesAreTheTextBeforeTheFirstEqualsSignInAnyLetterCase) {
    const NameValueFile file = Read(
        "# commented=out\n"
        "http.port = 31415\n"
        "HTTP.PORT=8080\n"
        "http.port=9090\n"
        "no equals sign\n"
        "db.url=jdbc\\:interbase\\://h\\:3050/a=b\n"
        "empty=\n"
        "\xC9T\xC9=chaud\n"
        "  spaced=  kept  \n");
    struct Case {
        const char* key;
        bool present;
        const char* value;
    };
    // Names and values keep their blanks, so "http.port " is its own name with value " 31415"; a
    // leading # does not make a comment, later equals signs belong to the value, and the
    // upper-case accented name read from Windows-1252 is found by its lower-case form.
    const Case cases[] = {
        {"http.port", true, "8080"},
        {"Http.Port", true, "8080"},
        {"http.port ", true, " 31415"},
        {"# commented", true, "out"},
        {"no equals sign", false, ""},
        {"db.url", true, "jdbc\\:interbase\\://h\\:3050/a=b"},
        {"empty", true, ""},
        {"été", true, "chaud"},
        {"spaced", false, ""},
        {"  spaced", true, "  kept  "},
        {"missing", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(file.Has(c.key), c.present) << c.key;
        EXPECT_EQ(file.Value(c.key), c.value) << c.key;
    }
}

TEST_F(NameValueFileTest, AFileThatCannotBeReadGivesTheOpenErrorWithTheSystemsReason) {
    MakeFolder(fDir.file("folder.properties"));
    // A missing file, a folder, and a file in a missing folder each give their own system error.
    const std::pair<std::string, int> cases[] = {
        {fDir.file("missing.properties"), ENOENT},
        {fDir.file("folder.properties"), EISDIR},
        {fDir.file("missing/inside.properties"), ENOENT},
    };
    for (const auto& [path, error] : cases) {
        try {
            ReadNameValueFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const FileOpenError& failure) {
            EXPECT_EQ(std::string(failure.what()),
                      "Impossible d'ouvrir le fichier \"" + path + "\". " + std::strerror(error));
        }
    }
}

TEST(NameValueIntegerTest, ReadsWholeNumbersWithAnOptionalSign) {
    // Only the whole text counts: one optional sign and any leading zeros are allowed, and the
    // range runs from INT_MIN to INT_MAX; blanks, hex, decimals, stray letters and overflow give
    // the default.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"31415", 31415},
        {"+12", 12},
        {"-12", -12},
        {"007", 7},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
        {"", -1},
        {"+", -1},
        {"-", -1},
        {"+-1", -1},
        {"12a", -1},
        {" 12", -1},
        {"12 ", -1},
        {"0x10", -1},
        {"1.5", -1},
        {"2147483648", -1},
        {"99999999999999999999999", -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(NameValueInteger(text, -1), expected) << text;
}

TEST(NameValueBooleanTest, ReadsNumbersAndTruthWordsElseTheDefault) {
    struct Case {
        const char* text;
        bool fallback;
        bool expected;
    };
    // Numbers read as true unless their value is zero, so 0.0 is false and 0.5 true; true and
    // false are taken in any letter case, while yes, an empty text and " true" with its leading
    // blank are not read and give the fallback.
    const Case cases[] = {
        {"0", true, false},      {"00", true, false},    {"-0", true, false},
        {"0.0", true, false},    {"1", false, true},     {"-3", false, true},
        {"0.5", false, true},    {"TRUE", false, true},  {"true", false, true},
        {"False", true, false},  {"FALSE", true, false}, {"yes", true, true},
        {"yes", false, false},   {"", true, true},       {"", false, false},
        {" true", false, false}, {"1.", true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameValueBoolean(c.text, c.fallback), c.expected)
            << c.text << " / " << c.fallback;
}

}  // namespace
