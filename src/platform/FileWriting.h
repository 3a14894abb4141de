// Whole files written so that a failure never leaves half a file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Puts aBytes in place of the file at aPath (a new file is created): written beside it,
// flushed, then renamed over it, keeping its mode (and owner, for root); a link is followed
// and kept (a link that leads nowhere fails). On failure std::runtime_error gives the system's
// reason and the file is as it was, except when only the last step, flushing the folder after
// the rename, fails: the file then already holds the new bytes.
void ReplaceFileContents(const std::string& aPath, std::string_view aBytes);

}  // namespace platform
