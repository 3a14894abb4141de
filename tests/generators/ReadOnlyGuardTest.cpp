/*
 * Checks ReadOnlyGuard::Allows against the suite's store through a TESSARO connection. Every text
 * the form builders produce must pass, both bare and with a condition, while anything other than
 * one plain select over base tables must fail. The guard keeps what it learns of each table, so
 * one instance keeps its answer after the table is dropped, and only a new guard sees the change.
 */
#include "generators/ReadOnlyGuard.h"

#include <gtest/gtest.h>

#include "RuleFormsStore.h"
#include "generators/MaxIdQueriesText.h"

namespace {

using namespace generators;
using rulesforms::Base12;

class ReadOnlyGuardTest : public rulesforms::RuleFormsStoreTest {};

TEST_F(ReadOnlyGuardTest, LetsEveryFormThrough) {
    // The condition holds a doubled quote inside a string, a semicolon, comment markers and
    // gen_id( inside a literal, plus a double-quoted column. Its passing shows the guard reads
    // past string contents instead of matching raw text.
    const TableRule rule{"F3", "N", "N > 0 and N <> 'it''s; -- /* gen_id(' and \"N\" is not null"};
    const SuffixRule suffixes{{"S", "AB", ""}, false};
    const std::string texts[] = {
        Form1Sql(rule, Base12),
        Form2aSql(rule, Base12),
        Form2bSql(rule, Base12),
        Form3Sql(rule),
        Form4Sql(rule, Base12),
        Form5Sql(rule, Base12),
        Form8Sql(rule, Base12),
        Form9Sql(rule, Base12),
        Form10Sql(rule, Base12, {}),
        Form10Sql(rule, Base12, suffixes),
        Form11Sql(rule),
        Form3Sql({"f3", "n", ""}),  // names in any case
        "select max(coalesce(upper(trim(\"CODE\")), cast(n as varchar(10)))) from F10",
    };
    ReadOnlyGuard guard(*fTessaro);
    for (const std::string& text : texts) {
        EXPECT_TRUE(guard.Allows(text)) << text;
        EXPECT_TRUE(guard.Allows(WithCondition(text, rule.condition))) << text;
    }
}

// Each refused text stands for one way out of a plain select. These are comments, a second
// statement, q-quoted strings, parameters, unclosed quotes, an embedded NUL and subqueries. Others
// are generator calls even when split over line breaks, procedures and views. The rest are
// unlisted, quoted or qualified functions, a quoted table name, joins, aliases, unknown or missing
// tables and unbalanced parentheses. The last is a form 10 suffix whose quote breaks out of its
// literal.
TEST_F(ReadOnlyGuardTest, RefusesWhatIsNotAPlainSelectOfBaseTables) {
    const std::string refused[] = {
        "Select Max(N) from F3 -- note",
        "Select Max(N) from F3 /* note */",
        "Select Max(N) from F3; delete from F3",
        "Select Max(N) from F3 where N = q'{x}'",
        "Select Max(N) from F3 where N = Q'{x}'",
        "Select Max(N) from F3 where N = :N",
        "Select Max(N) from F3 where N = ?",
        "Select Max(N) from F3 where 'unclosed = N",
        "Select Max(N) from F3 where \"unclosed = N",
        std::string("Select Max(N) from F3") + '\0' + " where",
        "Select Max(N) from F3 where N in (select 1 from rdb$database)",
        "Select GEN_ID(G_HOSTILE, 1) from F3",
        "Select Max(N) from F3 where N < gen_id (G_HOSTILE, 0)",
        "Select Max(N) from F3 where N < next value for G_HOSTILE",
        "Select Max(N) from F3 where N < NEXT\r\nVALUE\tFOR G_HOSTILE",
        "execute procedure P_HOSTILE",
        "execute block as begin end",
        "delete from F3",
        "with x as (select n from F3) select max(n) from x",
        "Select Max(N) from F3 where N < rdb$set_context('USER_SESSION', 'A', 1)",
        "Select Max(N) from F3 where N < \"MAX\"(1)",
        "Select Max(N) from F3 where N < F3.MAX(1)",
        "Select Max(V) from P_HOSTILE",
        "Select Max(V) from P_HOSTILE(1)",
        "Select Max(V) from V_HOSTILE",
        "Select Max(N) from \"F3\"",
        "Select Max(N) from F3, P_HOSTILE",
        "Select Max(N) from F3 join P_HOSTILE on 1 = 1",
        "Select Max(N) from F3 X where X.N > 0",
        "Select Max(N) from NO_SUCH_TABLE",
        "Select Max(N) from ",
        "Select Max(N)) from F3 where (N > 0",
        "Select Max(N from F3",
        Form10Sql({"F10", "CODE", ""}, Base12, {{"x'||gen_id(G_HOSTILE,1)||'"}, true}),
    };
    ReadOnlyGuard guard(*fTessaro);
    for (const std::string& text : refused) EXPECT_FALSE(guard.Allows(text)) << text;
}

// SHORT_LIVED is created through the store with no grant, and the first Allows call records it as
// a base table.
TEST_F(ReadOnlyGuardTest, LooksEachTableUpOnce) {
    Store().exec("CREATE TABLE SHORT_LIVED (N INTEGER)");
    ReadOnlyGuard guard(*fTessaro);
    EXPECT_TRUE(guard.Allows("Select Max(N) from SHORT_LIVED"));
    Store().exec("DROP TABLE SHORT_LIVED");
    EXPECT_TRUE(guard.Allows("select max(n) from short_lived"));  // answered from its cache
    // A new guard looks the name up afresh and finds no such table.
    EXPECT_FALSE(ReadOnlyGuard(*fTessaro).Allows("Select Max(N) from SHORT_LIVED"));
}

}  // namespace
