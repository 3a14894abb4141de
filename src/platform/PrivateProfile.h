// Ini files read the way the system's private-profile functions read them: lines end at CR or
// LF, blanks around lines, names and values do not count, a value enclosed in a pair of
// matching single or double quotes loses them, a line without "=" inside a section is an entry
// without value, lines starting with ";" are comments, and lines before the first section
// belong to none. Names keep their letter case; comparing them is the reader's business.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TProfileEntry {
    std::string Name;
    std::string Value;
};

struct TProfileSection {
    std::string Name;
    std::vector<TProfileEntry> Entries;  // in file order
};

// Sections in file order; a name that appears twice gives two sections.
std::vector<TProfileSection> ParsePrivateProfile(std::string_view aText);

// The sections of the file at aPath, its bytes decoded as platform::DecodeTextFileBytes does;
// none when the file cannot be opened or read to its end.
std::optional<std::vector<TProfileSection>> LoadPrivateProfile(const std::string& aPath);
