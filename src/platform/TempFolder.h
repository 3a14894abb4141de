// The program's temporary files: a folder of the user's own, and files in it that no other
// run of the program shares.
#pragma once

#include <string>

namespace platform {

// The folder the system names for temporary files, made the user's own: on Linux
// "<TMPDIR, or /tmp>/orvanta-<user id>", created with access for the user alone when missing.
// The shared folder itself would let another user's file, or a link placed there, stand in for
// ours. Without a trailing delimiter. std::runtime_error when the folder cannot be created, or
// is a link, another user's, or open to others.
std::string GetTempDir();

// Creates an empty file of its own in aFolder, named aPrefix followed by a few random
// characters, and returns its path; std::runtime_error when it cannot.
std::string CreateUniqueFile(const std::string& aFolder, const std::string& aPrefix);

}  // namespace platform
