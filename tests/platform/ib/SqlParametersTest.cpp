/*
 * Table-driven checks of ib::toPositionalParameters, which turns :NAME parameters into ?
 * placeholders and lists the names upper-cased, in order of appearance, repeats included. Each
 * Case gives the input, the expected text and the expected names. PrintTo and the name generator
 * label every case by its name field. A colon inside a string literal, a quoted identifier or a
 * comment, or one with no name right after it, is left as it is.
 */
#include "platform/ib/SqlParameters.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    const char* sql;
    const char* text;
    std::vector<std::string> names;
};

// Lets gtest print a failing case as its short name instead of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SqlParametersTest : public testing::TestWithParam<Case> {};

TEST_P(SqlParametersTest, RewritesNamesOutsideLiteralsAndComments) {
    const ib::PositionalSql result = ib::toPositionalParameters(GetParam().sql);
    EXPECT_EQ(result.text, GetParam().text);
    EXPECT_EQ(result.paramNames, GetParam().names);
}

// Digits, _ and $ belong to a name, and an unterminated literal runs to the end of the text, so
// nothing after its opening quote is rewritten.
INSTANTIATE_TEST_SUITE_P(
    Texts, SqlParametersTest,
    testing::Values(
        Case{"TwoNames",
             "SELECT * FROM K WHERE K_ID>:CUR AND K_ID<:FIN",
             "SELECT * FROM K WHERE K_ID>? AND K_ID<?",
             {"CUR", "FIN"}},
        Case{"LowerCaseName", "WHERE bas_ident=:ident ", "WHERE bas_ident=? ", {"IDENT"}},
        Case{"RepeatedName", "WHERE A=:A OR B=:A", "WHERE A=? OR B=?", {"A", "A"}},
        Case{"StringLiteral",
             "SELECT ':NOT' FROM X WHERE Y=:Y",
             "SELECT ':NOT' FROM X WHERE Y=?",
             {"Y"}},
        Case{"DoubledQuote", "SELECT 'it''s :NOT' FROM X", "SELECT 'it''s :NOT' FROM X", {}},
        Case{"QuotedIdentifier", "SELECT \":NOT\" FROM X", "SELECT \":NOT\" FROM X", {}},
        Case{"LineComment",
             "SELECT 1 -- :NOT\nFROM X WHERE Y=:Y",
             "SELECT 1 -- :NOT\nFROM X WHERE Y=?",
             {"Y"}},
        Case{"BlockComment", "SELECT /* :NOT */ 1 FROM X", "SELECT /* :NOT */ 1 FROM X", {}},
        Case{"ColonWithoutName", "SELECT 12:30, : A FROM X", "SELECT 12:30, : A FROM X", {}},
        Case{"NameCharacters", "WHERE A=:P_1$X", "WHERE A=?", {"P_1$X"}},
        Case{"UnterminatedLiteral", "WHERE A='unterminated :X", "WHERE A='unterminated :X", {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
