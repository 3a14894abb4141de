/*
 * Checks three text helpers on small tables of inputs: trimming that drops only blanks and tabs or
 * all control characters as well, cutting text after a count of whole UTF-8 characters, and
 * removing or adding one pair of quotes.
 */
#include "platform/text/Trimming.h"

#include <gtest/gtest.h>

#include "platform/text/Quotes.h"
#include "platform/text/Utf8Text.h"

namespace {

TEST(TrimmingTest, BlanksAndTabsOrEveryControlCharacter) {
    struct Case {
        std::string text;
        std::string blanks;
        std::string blanksAndControls;
    };
    // CR and LF, NUL and 0x1F are dropped only by the control-aware trim, while the multi-byte
    // characters at the end are never trimmed.
    const Case cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {" \tKIVO\t ", "KIVO", "KIVO"},
        {"\r\n SELECT 1 ;\r\n", "\r\n SELECT 1 ;\r\n", "SELECT 1 ;"},
        {"a b", "a b", "a b"},
        {std::string("\0x\x1F", 3), std::string("\0x\x1F", 3), "x"},
        {" é\xC2\xA0", "é\xC2\xA0", "é\xC2\xA0"},  // a no-break space is text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::TrimBlanks(c.text), c.blanks);
        EXPECT_EQ(platform::TrimBlanksAndControls(c.text), c.blanksAndControls);
    }
}

TEST(Utf8TextTest, TakesWholeCharactersOnly) {
    // Counts are in characters, not bytes: é takes two bytes, € three and the clef four; a count
    // past the end, 9 of 5, gives the whole text.
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {1, "é"}, {2, "éa"}, {4, "éa€𝄞"}, {9, "éa€𝄞b"},
    };
    for (const auto& [count, expected] : cases)
        EXPECT_EQ(platform::FirstUtf8Characters("éa€𝄞b", count), expected) << count;
    // A stray continuation byte belongs to the character before it.
    EXPECT_EQ(platform::FirstUtf8Characters("a\x80"
                                            "b",
                                            1),
              "a\x80");
}

TEST(QuotesTest, RemovesOneMatchingPairAndDoublesQuotesInside) {
    // A pair is removed only when the first and last characters are the same quote and are two
    // distinct characters; then each doubled quote inside becomes one.
    const std::pair<std::string_view, std::string_view> removed[] = {
        {"'a b'", "a b"}, {"\"x\"", "x"}, {"'a\"", "'a\""},
        {"'", "'"},       {"''", ""},     {"\"\"x\"\"", "\"x\""}};
    for (const auto& [text, expected] : removed)
        EXPECT_EQ(platform::WithoutMatchingQuotes(text), expected) << text;
    // Only the chosen quote is doubled; the other kind passes through unchanged.
    EXPECT_EQ(platform::Quoted("SYM_L'\"AUTRE", '"'), "\"SYM_L'\"\"AUTRE\"");
    EXPECT_EQ(platform::Quoted("l'eau", '\''), "'l''eau'");
    EXPECT_EQ(platform::Quoted("", '"'), "\"\"");
}

}  // namespace
