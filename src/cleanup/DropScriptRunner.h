// Runs the statements of the cleanup one at a time on a connection that the caller owns.
#pragma once

#include <string>

#include "platform/ib/InterBaseClient.h"

namespace cleanup {

// True when aError says no more than that the object aStatement drops is already gone: the
// cleanup wants that object away, so finding it absent is success.
bool IsDropOfMissingObject(const std::string& aStatement, const ib::Error& aError);

class ScriptRunner {
public:
    explicit ScriptRunner(ib::Connection& aConnection);

    // Runs aScript as one statement as it stands, so the variables of a procedure body reach
    // the server untouched; attaches first when needed. A drop of a missing object counts as
    // done; any other failure reaches the caller.
    void ExecuteScript(const std::string& aScript);

private:
    ib::Connection& fConnection;
};

}  // namespace cleanup
