/*
 * Drives GetGenerateurValue against the shared rules-form store. Each rules file is written to
 * disk and loaded the way the analysis reads it, then every section's answer is checked.
 * Fixed-answer forms must leave the query without SQL. Query forms are checked for the largest id
 * they find, for the Min floor, and for the fallback when a table, condition or cast fails. One
 * query and one ReadOnlyGuard serve many sections, so nothing may carry over from one generator to
 * the next. RunForm4Query is also called alone to pin how a form 4 code becomes a number.
 */
#include "generators/MaxIdQueries.h"

#include <gtest/gtest.h>

#include "RuleFormsStore.h"
#include "TestFiles.h"

namespace {

using generators::GetGenerateurValue;
using generators::ReadOnlyGuard;
using rulesforms::Base12;

// The rules file as the analysis gets it: written to disk, then loaded.
platform::PrivateProfile RulesFile(const testsupport::TempDir& aDir, const std::string& aText) {
    const std::string path = aDir.file("recupbase.ini");
    testsupport::WriteFile(path, aText);
    return platform::PrivateProfile::Load(path);
}

// Each test gets its own temporary folder for the rules file, on top of the suite's store and the
// test's TESSARO connection.
class GetGenerateurValueTest : public rulesforms::RuleFormsStoreTest {
protected:
    testsupport::TempDir fDir;
};

TEST_F(GetGenerateurValueTest, FixedAnswersRunNoQuery) {
    const platform::PrivateProfile rules =
        RulesFile(fDir,
                  "[DEF0]\r\nDef=0\r\nNbTable=1\r\nTable1=F3;N\r\n"
                  "[DEF12]\r\nDef=12\r\nNbTable=1\r\nTable1=F3;N\r\n"
                  "[NO_DEF]\r\nNbTable=1\r\nTable1=F3;N\r\n"
                  "[DEF6]\r\nDef=6\r\nMin=500\r\nNbTable=1\r\nTable1=F3;N\r\n"
                  "[DEF7]\r\nDef=7\r\nMin=500\r\nNbTable=1\r\nTable1=F3;N\r\n");
    // A Def of 0 or 12, a missing Def key or a missing section all answer -2, Def 6 answers 0 and
    // Def 7 answers -1. The Min of 500 changes none of these, and an empty sqlText shows that no
    // text was even prepared.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"DEF0", -2}, {"DEF12", -2}, {"NO_DEF", -2}, {"NO_SECTION", -2}, {"DEF6", 0}, {"DEF7", -1}};
    for (const auto& [section, expected] : cases) {
        ib::Query query(*fTessaro);
        ReadOnlyGuard guard(*fTessaro);
        EXPECT_EQ(GetGenerateurValue(query, guard, section, rules, Base12), expected) << section;
        EXPECT_EQ(query.sqlText(), "") << section;
    }
}

TEST_F(GetGenerateurValueTest, EstimatesFromTheStore) {
    const platform::PrivateProfile rules = RulesFile(fDir, R"([FORM1]
Def=1
NbTable=1
Table1=F1;ID
[FORM1_NO_TABLE]
Def=1
Min=0
[FORM1_FLOOR_ABOVE]
Def=1
Min=150000600
NbTable=1
Table1=F1;ID
[FORM2]
Def=2
NbTable=1
Table1=F2;CODE
[FORM2_WITHOUT_R]
Def=2
NbTable=1
Table1=F2;CODE;CODE NOT LIKE '%R'
[FORM3]
Def=3
NbTable=1
Table1=F3;N
[FORM3_CONDITION]
Def=3
NbTable=1
Table1=F3;N;N < 20
[FORM3_FLOOR]
Def=3
Min=500
NbTable=1
Table1=F3;N
[FORM3_ONLY_GROWS]
Def=3
NbTable=2
Table1=F3;N
Table2=F3;N;N < 20
[FORM3_HEX_COUNT]
Def=3
NbTable=0x2
Table1=F3;N;N < 20
Table2=F3;N
[FORM4]
Def=4
NbTable=1
Table1=F4;CODE
[FORM4_CONDITION]
Def=4
NbTable=1
Table1=F4;CODE;CODE < '20120500'
[FORM4_NOT_A_NUMBER]
Def=4
Min=7
NbTable=1
Table1=F4_TEXT;CODE
[FORM5]
Def=5
NbTable=1
Table1=F5;CODE
[FORM8]
Def=8
NbTable=1
Table1=F8;CODE
[FORM9]
Def=9
NbTable=1
Table1=F9;CODE
[FORM10]
Def=10
NbTable=1
Table1=F10;CODE
Sufixes=S;AB
[FORM10_SUFFIXED_ONLY]
Def=10
NbTable=1
Table1=F10;CODE
Sufixes=S;AB
DoWithout=0
[FORM10_NO_SUFFIX]
Def=10
Min=3
NbTable=1
Table1=F10;CODE
[FORM11]
Def=11
NbTable=1
Table1=F11;CODE
[UNKNOWN_TABLE]
Def=3
NbTable=2
Table1=NO_SUCH_TABLE;N
Table2=F3;N
[BAD_CONDITION]
Def=3
Min=5
NbTable=1
Table1=F3;N;N <<< 1
[TEXT_NOT_INTEGER]
Def=3
Min=5
NbTable=1
Table1=F4;CODE
[MISSING_ENTRY]
Def=3
NbTable=2
Table1=F3;N;N < 20
[HUGE_COUNT]
Def=3
NbTable=2147483647
Table1=F3;N;N < 10
Table03=F3;N
table2000000000=F3;N;N < 20
)");
    // The values trace through the store rows. FORM1 keeps 150000500, the largest F1 id inside
    // 150000000..150999999. FORM2 takes the larger of 2a ('12-6000-R' gives 6000) and 2b
    // ('12-4000' gives 4000). FORM4 keeps '20120789B' among the '2012%' codes and reads 789 after
    // its four leading characters. FORM11 reads seven characters from offset 10 of 'AC
    // :0000120009876', giving 9876. A Min above the found value wins, and a query that fails
    // leaves the Min.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"FORM1", 150'000'500},
        {"FORM1_NO_TABLE", 150'000'000},  // the range start
        {"FORM1_FLOOR_ABOVE", 150'000'600},
        {"FORM2", 6000},            // 2a; 2b finds 4000
        {"FORM2_WITHOUT_R", 4000},  // 2b alone
        {"FORM3", 42},
        {"FORM3_CONDITION", 17},
        {"FORM3_FLOOR", 500},
        {"FORM3_ONLY_GROWS", 42},
        {"FORM3_HEX_COUNT", 42},
        {"FORM4", 789},
        {"FORM4_CONDITION", 345},
        {"FORM4_NOT_A_NUMBER", 7},
        {"FORM5", 654},
        {"FORM8", 3333},
        {"FORM9", 1300},
        {"FORM10", 800},
        {"FORM10_SUFFIXED_ONLY", 700},
        {"FORM10_NO_SUFFIX", 3},  // the text has no "case when": refused by the database
        {"FORM11", 9876},
        {"UNKNOWN_TABLE", 42},
        {"BAD_CONDITION", 5},
        {"TEXT_NOT_INTEGER", 5},
        {"MISSING_ENTRY", 17},
        // Only the entries present are looked at ("Table03" is not "Table3"), so a count that
        // large ends at once.
        {"HUGE_COUNT", 17},
    };
    // One query and one guard for every generator, as the analysis uses them.
    ib::Query query(*fTessaro);
    ReadOnlyGuard guard(*fTessaro);
    // FORM3_HEX_COUNT gives 42, which only Table2 can yield, so NbTable=0x2 counts as two entries.
    // HUGE_COUNT gives 17, which only the lowercase table2000000000 entry can yield through N <
    // 20, so entry keys match in any case. Table1 alone would give 5.
    for (const auto& [section, expected] : cases)
        EXPECT_EQ(GetGenerateurValue(query, guard, section, rules, Base12), expected) << section;
}

// RunForm4Query takes the ident and the floor directly, with no rules file. Ident 1234 matches
// only '212345678X', and the digits left after the four dropped characters give 45678.
TEST_F(GetGenerateurValueTest, Form4ReadsTheNumberInsideTheCode) {
    ib::Query query(*fTessaro);
    ReadOnlyGuard guard(*fTessaro);
    const generators::TableRule rule{"F4", "CODE", ""};
    // Base 1234 looks for '21234%' and still drops four characters in front: 212345678X.
    EXPECT_EQ(generators::RunForm4Query(query, guard, rule, {"1234", 0, 0}, 3), 45678);
    // A floor above the found 45678 is returned as it is.
    EXPECT_EQ(generators::RunForm4Query(query, guard, rule, {"1234", 0, 0}, 50000), 50000);
    // An ident holding a letter, which Form4Sql refuses, leaves the floor 3.
    EXPECT_EQ(generators::RunForm4Query(query, guard, rule, {"12X", 0, 0}, 3), 3);
}

}  // namespace
