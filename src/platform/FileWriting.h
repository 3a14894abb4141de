// Whole files written so that a failure never leaves half a file.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Puts aBytes in place of the file at aPath (a new file is created): written beside it,
// flushed, then renamed over it, keeping its mode (and owner, for root); a link is followed
// and kept. On failure the file is as it was and std::runtime_error gives the system's reason.
void ReplaceFileContents(const std::string& aPath, std::string_view aBytes);

}  // namespace platform
