// The demo store the bench measures on.
#pragma once

#include <string>

namespace bench {

// The store that scripts/run.sh built when there is one with the tables of the demo's rules,
// else the bench's own, built (again) when needed in a folder of user firebird, which the
// server opens database files as.
std::string benchStorePath(const std::string& demoStoreBinary);

}  // namespace bench
