// Records the statements a command sends to a store, attachment by attachment, with the
// store's own values in place of the parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ib/InterBaseClient.h"

namespace bench {

using AttachmentStatements = std::vector<std::string>;

// Runs each statement as it is recorded, so later statements can use what it read.
class StatementRecorder {
public:
    explicit StatementRecorder(const std::string& database);

    void newAttachment() { fAttachments.emplace_back(); }
    ib::Query& run(const std::string& sql);
    std::vector<AttachmentStatements> attachments() const { return fAttachments; }

private:
    std::unique_ptr<ib::Connection> fConnection;
    ib::Query fQuery;
    std::vector<AttachmentStatements> fAttachments;
};

}  // namespace bench
