// The statements that `orvanta --analyse` sends to a store for one base, attachment by
// attachment, with the values in place of the parameters.
#pragma once

#include <string>
#include <vector>

#include "StatementRecorder.h"
#include "platform/PrivateProfile.h"

namespace bench {

// Runs the reads on the store to learn what the analysis binds (the base's range, the slices
// in use, the AGR sample) and builds the rules' queries with the program's own builder.
std::vector<AttachmentStatements> analysisStatements(const std::string& database,
                                                     const std::string& ident,
                                                     const platform::PrivateProfile& rules);

}  // namespace bench
