// The gate that every max-id query passes before it is sent to the analysed database.
//
// The query texts are built from the rules file, which is downloaded over plain HTTP at each
// analysis, so whoever sits on the way can rewrite it. The analysis connection is read-only,
// but a read-only transaction still lets a SELECT move a generator: through GEN_ID or NEXT
// VALUE FOR, or through a selectable procedure (or a view over one) that does so inside. A
// generator moved on a store hands out ids that collide across the network. So a text runs
// only when it is one plain SELECT such as the rule forms build:
// - lexed as the server lexes it (literals and quoted names with doubled quotes), it holds no
//   comment, no q'...' literal, no ";" and no parameter marker (":", "?") outside literals;
// - no second SELECT (no subquery), no EXECUTE, no GEN_ID, no NEXT VALUE FOR;
// - every name followed by "(" is a side-effect-free function of a short list or a reserved
//   word that may open a parenthesised part ("not (", "where (");
// - every FROM outside parentheses is followed by a plain identifier naming a base table of
//   the database (not a view, not a procedure), then by WHERE or the end of the text.
// A rule's text that breaks out of its literal (a quote inside a suffix) is lexed like the rest.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/ib/InterBaseClient.h"

namespace generators {

class ReadOnlyGuard {
public:
    // Checks tables on aConnection, the connection that the guarded queries use.
    explicit ReadOnlyGuard(ib::Connection& aConnection);

    // True when aSql, the complete text about to be sent, may run. Never fails: a table that
    // cannot be checked refuses the text. Each table is looked up once.
    bool Allows(std::string_view aSql);

private:
    bool IsBaseTable(const std::string& aName);

    ib::Query fTableQuery;
    std::map<std::string, bool> fBaseTables;  // upper-cased names already looked up
};

}  // namespace generators
