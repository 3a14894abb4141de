// The text functions of the store database, as the analysis user calls them.
#include <gtest/gtest.h>

#include "RuleFormsStore.h"

namespace {

// Uses the shared store only for its functions, selecting from rdb$database.
class StoreFunctionsTest : public rulesforms::RuleFormsStoreTest {};

// f_mid takes a zero-based start and a count in characters, clipped to the text, so a negative
// start shortens the count: start -1 with count 3 gives 'ab'. substr takes one-based first and
// last positions, both inclusive, so (3,2) is empty and a start of 0 acts as 1. Function names
// match in any case.
TEST_F(StoreFunctionsTest, CountCharactersAsDocumented) {
    const std::pair<const char*, const char*> cases[] = {
        {"f_mid('abcdef', 1, 2)", "bc"},    {"f_mid('abcdef', 0, 1)", "a"},
        {"f_mid('abcdef', 4, 10)", "ef"},   {"f_mid('abcdef', 2, 0)", ""},
        {"f_mid('éàü', 1, 1)", "à"},        {"f_bigstringlength('éàü')", "3"},
        {"f_bigstringlength('')", "0"},     {"substr('abcdef', 2, 4)", "bcd"},
        {"substr('abcdef', 3, 3)", "c"},    {"substr('abcdef', 3, 2)", ""},
        {"SubStr('abcdef', 5, 100)", "ef"}, {"f_mid('abcdef', -1, 3)", "ab"},
        {"f_mid('abcdef', -3, 2)", ""},     {"substr('abcdef', 0, 2)", "ab"},
    };
    ib::Query query(*fTessaro);
    // Each call runs as TESSARO, the analysis user. A null result fails before the text is
    // compared.
    for (const auto& [call, expected] : cases) {
        query.setSql(std::string("select ") + call + " from rdb$database");
        query.open();
        EXPECT_FALSE(query.field(0).isNull()) << call;
        EXPECT_EQ(query.field(0).asString(), expected) << call;
        query.close();
    }
}

}  // namespace
