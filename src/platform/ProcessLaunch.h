// Programs started to run on their own: the program does not wait for them, and they keep
// running after it ends.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts aExecutable with aArguments (each one argument, no shell) in aWorkingFolder, with the
// signal mask and dispositions of a fresh process. False when it could not be started.
bool StartDetachedProcess(const std::string& aExecutable, const std::vector<std::string>& aArguments,
                          const std::string& aWorkingFolder);

}  // namespace platform
