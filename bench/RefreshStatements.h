// The statements that `orvanta --report` sends to a store, attachment by attachment, with the
// store's own values in place of the parameters, and the same written as an isql script.
#pragma once

#include <string>
#include <vector>

#include "StatementRecorder.h"

namespace bench {

// Runs the reads on the store to learn the values the refresh binds (its identity, its
// ranges, the slices in use), as the refresh does.
std::vector<AttachmentStatements> refreshStatements(const std::string& database);

// One CONNECT per attachment, its statements, and a COMMIT before the next: the transaction of
// each attachment ends before it detaches, as the program's do.
std::string isqlScript(const std::string& database,
                       const std::vector<AttachmentStatements>& attachments);

}  // namespace bench
