// A rules file rewritten on its way to the analysis must not reach the database: the analysis
// connection is read-only, yet each of these texts moves a generator when it runs.
#include <gtest/gtest.h>

#include "RuleFormsStore.h"
#include "TestFiles.h"
#include "generators/MaxIdQueries.h"

namespace {

using namespace generators;
using rulesforms::Base12;

struct HostileRule {
    const char* section;
    const char* keys;       // the section's lines
    std::string builtText;  // what the builder makes of them
};

class HostileRulesTest : public rulesforms::RuleFormsStoreTest {};

TEST_F(HostileRulesTest, NoQueryOfARewrittenRulesFileRuns) {
    const TableRule ids{"F3", "N", ""};
    const HostileRule rules[] = {
        {"GEN_ID_COLUMN", "Def=3\nNbTable=1\nTable1=F3;GEN_ID(G_HOSTILE,1)\n",
         Form3Sql({"F3", "GEN_ID(G_HOSTILE,1)", ""})},
        {"NEXT_VALUE_CONDITION", "Def=3\nNbTable=1\nTable1=F3;N;N < NEXT VALUE FOR G_HOSTILE\n",
         WithCondition(Form3Sql(ids), "N < NEXT VALUE FOR G_HOSTILE")},
        {"QUOTE_IN_SUFFIX",
         "Def=10\nNbTable=1\nTable1=F10;CODE\nDoWithout=0\nSufixes=x'||gen_id(G_HOSTILE,1)||'\n",
         Form10Sql({"F10", "CODE", ""}, Base12, {{"x'||gen_id(G_HOSTILE,1)||'"}, false})},
        {"PROCEDURE_TABLE", "Def=3\nNbTable=1\nTable1=P_HOSTILE;V\n",
         Form3Sql({"P_HOSTILE", "V", ""})},
        {"VIEW_TABLE", "Def=3\nNbTable=1\nTable1=V_HOSTILE;V\n", Form3Sql({"V_HOSTILE", "V", ""})},
        {"SUBQUERY", "Def=3\nNbTable=1\nTable1=F3;N;N < (SELECT MAX(V) FROM P_HOSTILE)\n",
         WithCondition(Form3Sql(ids), "N < (SELECT MAX(V) FROM P_HOSTILE)")},
        {"COMMENT", "Def=3\nNbTable=1\nTable1=F3;V) from P_HOSTILE --\n",
         Form3Sql({"F3", "V) from P_HOSTILE --", ""})},
    };
    testsupport::TempDir dir;
    std::string file;
    for (const HostileRule& rule : rules)
        file += "[" + std::string(rule.section) + "]\n" + rule.keys;
    testsupport::WriteFile(dir.file("recupbase.ini"), file);
    const platform::PrivateProfile rulesFile =
        platform::PrivateProfile::Load(dir.file("recupbase.ini"));

    ib::Query query(*fTessaro);
    ReadOnlyGuard guard(*fTessaro);
    for (const HostileRule& rule : rules) {
        const rulesforms::StoreState before = ReadState();
        EXPECT_FALSE(guard.Allows(rule.builtText)) << rule.section;
        EXPECT_EQ(GetGenerateurValue(query, guard, rule.section, rulesFile, Base12), 0)
            << rule.section;
        EXPECT_EQ(ReadState(), before) << rule.section;

        // The same text sent without the guard does move the generator.
        const std::int64_t hostileBefore = HostileGeneratorValue();
        ib::Query unguarded(*fTessaro);
        unguarded.setSql(rule.builtText);
        unguarded.open();
        unguarded.close();
        EXPECT_GT(HostileGeneratorValue(), hostileBefore) << rule.section;
    }
}

}  // namespace
