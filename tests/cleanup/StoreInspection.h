// Reads that tell what a cleanup left in a store database, each on an attachment of its own so
// nothing stays attached while the cleanup runs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Every row of every table outside the replication engine's, as text, by table.
using StoreContents = std::map<std::string, std::vector<std::string>>;

// The first column of the first row of aSql, as an integer.
std::int64_t ScalarOf(const std::string& aDatabase, const std::string& aSql);

// The objects of aSystemTable that the database's users made and that meet aCondition.
std::int64_t UserObjectCount(const std::string& aDatabase, const std::string& aSystemTable,
                             const std::string& aCondition);

StoreContents StoreContentsOf(const std::string& aDatabase);

}  // namespace testsupport
