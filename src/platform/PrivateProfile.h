// Ini files read and written the way the system's private-profile functions do: lines end at
// CR or LF, blanks around lines, names and values do not count, a value enclosed in a pair of
// matching single or double quotes loses them, a line without "=" inside a section is an entry
// without value, lines starting with ";" are comments, and lines before the first section
// belong to none. Files without a byte-order mark are in the Windows code page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProfileEntry {
    std::string name;
    std::string value;
};

struct ProfileSection {
    std::string name;
    std::vector<ProfileEntry> entries;  // in file order
};

// Sections in file order, names as written; a name that appears twice gives two sections.
std::vector<ProfileSection> ParsePrivateProfile(std::string_view aText);

// The sections of the file at aPath, its bytes decoded as DecodeTextFileBytes does; none when
// the file cannot be opened or read to its end.
std::optional<std::vector<ProfileSection>> LoadPrivateProfile(const std::string& aPath);

// Values looked up as the system's reader answers them: the first section and the first key
// of that name, both compared without regard to letter case; at most 2047 characters of a
// value; the default when the section or key is missing.
class PrivateProfile {
public:
    static constexpr std::size_t MaxValueCharacters = 2047;

    // A file that is missing or cannot be read has no sections.
    static PrivateProfile Load(const std::string& aPath);
    explicit PrivateProfile(std::vector<ProfileSection> aSections);

    std::string ReadString(const std::string& aSection, const std::string& aKey,
                           const std::string& aDefault) const;
    // Decimal, or hexadecimal after "0x"; a value that is no such number gives the default.
    std::int32_t ReadInteger(const std::string& aSection, const std::string& aKey,
                             std::int32_t aDefault) const;
    // An integer: 0 is false, any other number true.
    bool ReadBool(const std::string& aSection, const std::string& aKey, bool aDefault) const;
    // The key names of the section that lookups of aSection read, in file order.
    std::vector<std::string> KeyNames(const std::string& aSection) const;

private:
    const ProfileSection* Section(const std::string& aSection) const;
    const std::string* Value(const std::string& aSection, const std::string& aKey) const;

    std::vector<ProfileSection> fSections;
};

// Sets aKey to aValue in aSection of the file at aPath: the first such key of the first such
// section is rewritten, a missing key is added at the end of its section and a missing section
// (or file) at the end of the file. Other lines keep their text; the file keeps its encoding
// (a UTF-16 file becomes UTF-8 with its mark; in the Windows code page a character it lacks is
// written "?", as the system's writer does) and gets CR LF line ends. Two programs writing the
// same file at once may lose one's change; the program writes its settings rarely and alone. Fails
// with FileReadError or std::runtime_error when the file cannot be read or written, and with
// std::invalid_argument for an empty section or key, a line break anywhere, a "]" in the
// section, or an "=" or surrounding blanks in the key.
void WritePrivateProfileString(const std::string& aPath, const std::string& aSection,
                               const std::string& aKey, const std::string& aValue);

}  // namespace platform
