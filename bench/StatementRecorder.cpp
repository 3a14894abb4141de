/*
 * Runs every statement on one connection through one reused query, so the split into attachments
 * exists only in the record.
 */
#include "StatementRecorder.h"

#include "FirebirdServer.h"

namespace bench {

StatementRecorder::StatementRecorder(const std::string& database)
    : fConnection(ib::firebirdClient().newConnection(testsupport::sysdbaParams(database))),
      fQuery(*fConnection) {}

// newAttachment must have been called first, because the text is appended to the newest
// attachment. The returned query stays valid only until the next run.
ib::Query& StatementRecorder::run(const std::string& sql) {
    fQuery.close();
    fQuery.setSql(sql);
    fQuery.open();
    fAttachments.back().push_back(sql);
    return fQuery;
}

}  // namespace bench
