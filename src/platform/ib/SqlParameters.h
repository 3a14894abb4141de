// Named parameters (":NAME") are a client convenience: the server only knows positional "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ib {

struct PositionalSql {
    std::string text;                     // the SQL with every ":NAME" replaced by "?"
    std::vector<std::string> paramNames;  // upper-cased name of each "?", in text order
};

// Rewrites ":NAME" outside string literals, quoted identifiers and comments. A name used
// several times gives several positions that share one value.
PositionalSql toPositionalParameters(std::string_view sql);

}  // namespace ib
