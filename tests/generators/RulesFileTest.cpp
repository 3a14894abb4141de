/*
 * Pins how a table entry of the rules file splits into table, column and condition, and how a
 * delimited list such as the Sufixes key is read into items.
 */
#include "generators/RulesFile.h"

#include <gtest/gtest.h>

namespace {

using generators::ReadDelimitedList;
using generators::SplitTableRule;

// SplitTableRule cuts at the first ';' and at the next one only, so any later ';' stays in the
// condition. An entry with no ';' is a column alone, and no part is trimmed.
TEST(RulesFileTest, SplitsTableEntriesAtTheirFirstTwoSeparators) {
    struct Case {
        const char* entry;
        const char* table;
        const char* column;
        const char* condition;
    };
    const Case cases[] = {
        {"ARTICLE;ART_ID", "ARTICLE", "ART_ID", ""},
        {"ARTICLE;ART_ID;ART_ACTIF = 1", "ARTICLE", "ART_ID", "ART_ACTIF = 1"},
        {"T;C;A = ';' ; B = 2", "T", "C", "A = ';' ; B = 2"},  // further ";" stay
        {"ART_ID", "", "ART_ID", ""},                          // no ";": a column alone
        {"", "", "", ""},
        {"T;", "T", "", ""},
        {"T;;X = 1", "T", "", "X = 1"},
        {" T ; C ;  X ", " T ", " C ", "  X "},  // nothing trimmed
    };
    for (const Case& c : cases) {
        const generators::TableRule rule = SplitTableRule(c.entry);
        EXPECT_EQ(rule.table, c.table) << c.entry;
        EXPECT_EQ(rule.column, c.column) << c.entry;
        EXPECT_EQ(rule.condition, c.condition) << c.entry;
    }
}

// ReadDelimitedList splits at ';', blanks and control characters, and trims blanks around items.
// It keeps empty items between or after separators and returns nothing for blank text. Double
// quotes keep separators inside an item, a doubled quote gives one quote, and an unclosed quote
// runs to the end. Text after a closing quote starts a new item.
TEST(RulesFileTest, ReadsDelimitedLists) {
    using List = std::vector<std::string>;
    const std::pair<std::string, List> cases[] = {
        {"", {}},
        {" \t ", {}},
        {"S;F;AB", {"S", "F", "AB"}},
        {"  S ; F\t;\tAB", {"S", "F", "AB"}},
        {"S F\tG", {"S", "F", "G"}},  // blanks separate too
        {std::string("\x01S\x02;\x1F"
                     "F"),
         {"S", "F"}},
        {"S;;F", {"S", "", "F"}},
        {"S;", {"S", ""}},
        {"S; ", {"S", ""}},
        {";", {"", ""}},
        {"\"A B;C\";D", {"A B;C", "D"}},
        {"\"say \"\"hi\"\"\" X", {"say \"hi\"", "X"}},
        {"\"\";X", {"", "X"}},
        {"\"open; end", {"open; end"}},  // an unclosed quote runs to the end
        {"\"A\"B", {"A", "B"}},
        {"é;Ü", {"é", "Ü"}},
    };
    for (const auto& [text, items] : cases) EXPECT_EQ(ReadDelimitedList(text), items) << text;
}

}  // namespace
