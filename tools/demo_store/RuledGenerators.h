// The store's other id generators, whose values the analysis estimates from the rules file
// that the demo serves (resources/demo/maj/TESSARO/recupbase.ini): each one numbers a table of
// its own, in one of the ways store tables write their ids.
#pragma once

#include <string>

#include "StoreDatabase.h"

namespace demostore {

// Creates the tables with rows numbered for the base aIdent (its range starting at
// aRangeStartId), their generators, and three generators that no table feeds.
void addRuledGenerators(testsupport::StoreDatabase& db, const std::string& aIdent,
                        std::int64_t aRangeStartId);

}  // namespace demostore
