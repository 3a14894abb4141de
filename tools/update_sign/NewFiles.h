// Files the signing tool creates and never replaces: a key file written over would lose the
// key that every program in the field trusts.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace updatesign {

// Creates aPath with exactly aMode and writes aBytes to it. std::runtime_error with the path
// and the system's reason when it exists or cannot be written; a file it could not complete
// is removed.
void WriteNewFile(const std::string& aPath, std::string_view aBytes, mode_t aMode);

}  // namespace updatesign
