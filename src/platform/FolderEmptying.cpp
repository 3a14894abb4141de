#include "platform/FolderEmptying.h"

#include <filesystem>
#include <system_error>

#include "platform/DirectorySearch.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Goes as deep as it can and removes what it may: a folder whose content could not all go is
// left in place, which is what the remove of the folder reports, and is ignored.
void DeleteEntry(const fs::path& aEntry) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(aEntry, error);
    if (error) return;
    if (fs::is_directory(status)) {
        for (const DirectoryEntry& child : FindDirectoryEntries(aEntry.string(), "*"))
            DeleteEntry(aEntry / child.name);
    }
    fs::remove(aEntry, error);
}

}  // namespace

void DeleteMatchingEntries(const std::string& aFolder, const std::string& aPattern) {
    for (const DirectoryEntry& entry : FindDirectoryEntries(aFolder, aPattern))
        DeleteEntry(fs::path(aFolder) / entry.name);
}

}  // namespace platform
