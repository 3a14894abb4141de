/*
 * Pins the exact SQL text each form builder returns, with no database involved, so any change of
 * spacing, case or line break shows at once. The Plain and Conditioned table rules and the base of
 * ident 12 feed every builder. WithCondition is checked on texts with and without a where clause,
 * Form4Sql on the numeric ident it needs, and DecimalInteger on the integer texts it accepts.
 */
#include "generators/MaxIdQueriesText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "generators/RulesFile.h"

namespace {

using namespace generators;

// Ids of this base lie in 150000000..150999999, the range that form 1 writes into its between.
const AnalysedBase Base12{"12", 150'000'000, 150'999'999};
const TableRule Plain{"T", "C", ""};
const TableRule Conditioned{"T", "C", "X = 1"};

struct TextCase {
    const char* name;
    std::string built;
    std::string expected;
};

// Form 4 writes '2' and then the ident as a number padded to three digits, so 7 and 007 both give
// '2007%' while 1234 gives '21234%'. Its own condition follows on a new line after AND, even when
// that condition is blank. Form 10 ends its lines with \n\r and subtracts each suffix's length in
// characters, so é counts as one. It adds the else branch only when the flag for unsuffixed ids is
// true. An empty suffix, as left by 'S;', becomes a '%' branch minus 0.
TEST(MaxIdQueriesTextTest, BuildsEveryFormByteForByte) {
    const TextCase cases[] = {
        {"1", Form1Sql(Plain, Base12),
         "Select Max(C) from T where C between 150000000 and 150999999"},
        {"2a", Form2aSql(Plain, Base12),
         "Select Max( Cast(f_mid (C,3,f_bigstringlength(C)-5 ) as integer)) from T where C Like "
         "'12-%' and C like '%R' "},
        {"2b", Form2bSql(Plain, Base12),
         "select Max( Cast(f_mid (C,3,12) as integer)) from T where C Like '12-%' and not (C "
         "like '%R') and not (C like '%F') "},
        {"3", Form3Sql(Plain), "Select Max(C) from T"},
        {"4 ident 7", Form4Sql(Plain, {"7", 0, 0}), "Select Max(C) from T Where (C like '2007%') "},
        {"4 ident 1234", Form4Sql(Plain, {"1234", 0, 0}),
         "Select Max(C) from T Where (C like '21234%') "},
        {"4 ident 007", Form4Sql(Plain, {"007", 0, 0}),
         "Select Max(C) from T Where (C like '2007%') "},
        {"4 condition", Form4Sql(Conditioned, {"7", 0, 0}),
         "Select Max(C) from T Where (C like '2007%') \r\nAND X = 1"},
        {"4 blank condition", Form4Sql({"T", "C", " "}, {"7", 0, 0}),
         "Select Max(C) from T Where (C like '2007%') \r\nAND  "},
        {"5", Form5Sql(Plain, Base12),
         "select Max(Cast(f_mid (C,4,12) as integer)) from T where C Like '12-%'"},
        {"8", Form8Sql(Plain, Base12),
         " Select Max( Cast(f_mid (C,3,f_bigstringlength(C)-5) as integer)) from T where C Like "
         "'12-%' and C like '%F' "},
        {"9", Form9Sql(Plain, Base12),
         "select max(cast(substr(C, 9, f_bigstringlength(C)) as integer)) from T where C like "
         "'____-12-%' "},
        {"10 with ids without suffix", Form10Sql(Plain, Base12, {{"S", "AB", "é"}, true}),
         "select Max(Cast(\n\r"
         "  case when C like '%S' then SubStr(C, 4, f_bigstringlength(C) - 1)\n\r"
         "       when C like '%AB' then SubStr(C, 4, f_bigstringlength(C) - 2)\n\r"
         "       when C like '%é' then SubStr(C, 4, f_bigstringlength(C) - 1)\n\r"
         "       else SubStr(C, 4, f_bigstringlength(C))\n\r"
         "  end as integer))\n\r"
         "from T\n\r"
         "where C like '12-%'"},
        {"10 suffixed ids only", Form10Sql(Plain, Base12, {{"S", "AB"}, false}),
         "select Max(Cast(\n\r"
         "  case when C like '%S' then SubStr(C, 4, f_bigstringlength(C) - 1)\n\r"
         "       when C like '%AB' then SubStr(C, 4, f_bigstringlength(C) - 2)\n\r"
         "  end as integer))\n\r"
         "from T\n\r"
         "where (C like '12-%S'\n\r"
         "       or C like '12-%AB'\n\r"
         "  )"},
        {"10 no suffix", Form10Sql(Plain, Base12, {ReadDelimitedList(""), true}),
         "select Max(Cast(\n\r"
         "       else SubStr(C, 4, f_bigstringlength(C))\n\r"
         "  end as integer))\n\r"
         "from T\n\r"
         "where C like '12-%'"},
        {"10 final separator", Form10Sql(Plain, Base12, {ReadDelimitedList("S;"), false}),
         "select Max(Cast(\n\r"
         "  case when C like '%S' then SubStr(C, 4, f_bigstringlength(C) - 1)\n\r"
         "       when C like '%' then SubStr(C, 4, f_bigstringlength(C) - 0)\n\r"
         "  end as integer))\n\r"
         "from T\n\r"
         "where (C like '12-%S'\n\r"
         "       or C like '12-%'\n\r"
         "  )"},
        {"11", Form11Sql(Plain),
         "select max(cast(f_mid(C ,10,7) as integer)) from T where C starting with 'AC :'"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.built, c.expected) << "form " << c.name;
}

// WithCondition adds a line break and ' and ' when the text already holds where in any case, and '
// where ' otherwise. It leaves the condition untrimmed and adds nothing for a blank condition. The
// where test is a plain substring match, so a table named NOWHERE or a column named somewhere also
// gets ' and '.
TEST(MaxIdQueriesTextTest, AddsTheConditionOnALineOfItsOwn) {
    const SuffixRule suffixes{{"S"}, true};
    const TextCase cases[] = {
        {"1", WithCondition(Form1Sql(Plain, Base12), "X = 1"),
         "Select Max(C) from T where C between 150000000 and 150999999\r\n and X = 1"},
        {"3", WithCondition(Form3Sql(Plain), "X = 1"), "Select Max(C) from T\r\n where X = 1"},
        {"3 untrimmed", WithCondition(Form3Sql(Plain), "  X = 1 "),
         "Select Max(C) from T\r\n where   X = 1 "},
        {"3 blank", WithCondition(Form3Sql(Plain), " \t\r\n"), "Select Max(C) from T"},
        {"3 table holding WHERE", WithCondition(Form3Sql({"NOWHERE", "C", ""}), "X = 1"),
         "Select Max(C) from NOWHERE\r\n and X = 1"},
        {"3 column holding where", WithCondition(Form3Sql({"T", "somewhere", ""}), "X = 1"),
         "Select Max(somewhere) from T\r\n and X = 1"},
        {"10", WithCondition(Form10Sql(Plain, Base12, suffixes), "X = 1"),
         "select Max(Cast(\n\r"
         "  case when C like '%S' then SubStr(C, 4, f_bigstringlength(C) - 1)\n\r"
         "       else SubStr(C, 4, f_bigstringlength(C))\n\r"
         "  end as integer))\n\r"
         "from T\n\r"
         "where C like '12-%'\r\n and X = 1"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.built, c.expected) << c.name;
}

// Form4Sql reads the ident as a number, so a letter or an empty ident throws invalid_argument
// instead of building a pattern.
TEST(MaxIdQueriesTextTest, Form4NeedsANumericIdent) {
    EXPECT_THROW(Form4Sql(Plain, {"12A", 0, 0}), std::invalid_argument);
    EXPECT_THROW(Form4Sql(Plain, {"", 0, 0}), std::invalid_argument);
}

// DecimalInteger accepts one optional sign followed by decimal digits, leading zeros allowed. It
// returns nullopt for empty text, any blank, a second sign, hex, letters, or a value past the
// int32 range such as 2147483648.
TEST(MaxIdQueriesTextTest, ReadsDecimalIntegers) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0789", 789},
        {"-12", -12},
        {"+12", 12},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"12 ", std::nullopt},
        {" 12", std::nullopt},
        {"+-1", std::nullopt},
        {"0x1F", std::nullopt},
        {"ABCD", std::nullopt}};
    for (const auto& [text, value] : cases) EXPECT_EQ(DecimalInteger(text), value) << text;
}

}  // namespace
