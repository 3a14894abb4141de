// Listing a folder by wildcard, as the original platform's directory search does, with the
// entries sorted by name so that "the first match" is the same on every run.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DirectoryEntry {
    std::string name;
    bool isFolder = false;  // a link counts as what it points to
};

// The entries of aFolder whose names match aPattern: files, folders, links and hidden names
// alike, never "." and "..". A folder that is missing or cannot be read gives no entries.
std::vector<DirectoryEntry> FindDirectoryEntries(const std::string& aFolder,
                                                 const std::string& aPattern);

// "*" stands for any run of characters, "?" for exactly one; letters match in any case. A
// pattern ending in ".*" also matches the name without that dot, so "*.*" matches every name.
bool MatchesWildcard(const std::string& aName, const std::string& aPattern);

}  // namespace platform
