/*
 * Lists the entries of a folder whose names match a wildcard, sorted by name. Names and patterns
 * are decoded from UTF-8 and compared as code points, with letters compared through
 * UpperCaseLetter. On a mismatch the matcher backtracks only to the latest star.
 */
#include "platform/DirectorySearch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/text/TextCase.h"
#include "platform/text/TextEncoding.h"

namespace platform {
namespace {

bool SameCharacter(char32_t aName, char32_t aPattern) {
    return aPattern == U'?' || UpperCaseLetter(aName) == UpperCaseLetter(aPattern);
}

// Greedy match that goes back to the last "*" on a mismatch: linear for patterns with one
// star, and never recursive however many stars there are.
bool MatchesCodePoints(const std::u32string& aName, const std::u32string& aPattern) {
    std::size_t name = 0;
    std::size_t pattern = 0;
    std::size_t starPattern = std::u32string::npos;
    std::size_t starName = 0;
    while (name < aName.size()) {
        // For "abcb" against "*b", the star first covers nothing. Each mismatch, or running past
        // the pattern's end, lets the star swallow one more character, until the final "b" matches
        // at index 3.
        if (pattern < aPattern.size() && aPattern[pattern] == U'*') {
            starPattern = pattern++;
            starName = name;
        } else if (pattern < aPattern.size() && SameCharacter(aName[name], aPattern[pattern])) {
            ++name;
            ++pattern;
        } else if (starPattern != std::u32string::npos) {
            pattern = starPattern + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (pattern < aPattern.size() && aPattern[pattern] == U'*') ++pattern;
    return pattern == aPattern.size();
}

bool IsFolder(const std::filesystem::directory_entry& aEntry) {
    std::error_code ignored;
    return aEntry.is_directory(ignored);
}

}  // namespace

bool MatchesWildcard(const std::string& aName, const std::string& aPattern) {
    const std::u32string name = Utf8CodePoints(aName);
    const std::u32string pattern = Utf8CodePoints(aPattern);
    if (MatchesCodePoints(name, pattern)) return true;
    // "README" fails "*.*" as written, then matches "*" once the trailing ".*" is cut off.
    const bool endsWithAnyExtension = pattern.size() >= 2 && pattern.ends_with(U".*");
    return endsWithAnyExtension && MatchesCodePoints(name, pattern.substr(0, pattern.size() - 2));
}

std::vector<DirectoryEntry> FindDirectoryEntries(const std::string& aFolder,
                                                 const std::string& aPattern) {
    std::vector<DirectoryEntry> entries;
    std::error_code error;
    std::filesystem::directory_iterator listing(aFolder, error);
    // An error while opening or advancing the listing ends it, and the entries gathered so far are
    // kept.
    for (; !error && listing != std::filesystem::directory_iterator(); listing.increment(error)) {
        const std::string name = listing->path().filename().string();
        if (MatchesWildcard(name, aPattern)) entries.push_back({name, IsFolder(*listing)});
    }
    // std::string comparison orders by bytes, so ASCII upper-case names sort before lower-case
    // ones.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return entries;
}

}  // namespace platform
