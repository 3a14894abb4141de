/*
 * Reads profile files into sections of named entries and writes single values back. Reading
 * decodes the file, trims each line, skips blank and ";" lines and hands the sections to
 * PrivateProfile. Its lookups search front to back ignoring letter case, so the first duplicate
 * wins. Its reads cap values at MaxValueCharacters characters and fall back to the caller's
 * default. Writing checks the section, key and value, reads the raw lines, edits or adds one line
 * and replaces the whole file in the encoding it was read in.
 */
#include "platform/PrivateProfile.h"

#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "platform/text/Quotes.h"
#include "platform/text/TextCase.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLines.h"
#include "platform/text/Trimming.h"
#include "platform/text/Utf8Text.h"
#include "platform/text/Windows1252.h"

namespace platform {
namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

// The name of a "[name]" line; text after the last "]" is ignored.
std::optional<std::string> SectionName(std::string_view aLine) {
    // Uses the last "]", so "[A] ; note" names A.
    const std::size_t close = aLine.rfind(']');
    if (!aLine.starts_with('[') || close == std::string_view::npos || close == 0)
        return std::nullopt;
    return TrimBlanks(aLine.substr(1, close - 1));
}

ProfileEntry ParseEntry(std::string_view aLine) {
    const std::size_t equals = aLine.find('=');
    // A line without "=" is kept as a key with an empty value.
    if (equals == std::string_view::npos) return {std::string(aLine), {}};
    return {TrimBlanks(aLine.substr(0, equals)),
            std::string(WithoutMatchingQuotes(TrimBlanks(aLine.substr(equals + 1))))};
}

// The whole text must be a number that fits 32 bits: "42abc", empty text and overflow all give
// none.
std::optional<std::int32_t> WholeNumber(std::string_view aText, int aBase) {
    std::int32_t value = 0;
    const auto [end, error] =
        std::from_chars(aText.data(), aText.data() + aText.size(), value, aBase);
    if (error != std::errc() || end != aText.data() + aText.size() || aText.empty())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> ProfileInteger(std::string_view aText) {
    // "0x1F" gives 31, "+42" gives 42 and "-7" gives -7; a bare "0x" leaves empty text and so
    // gives none.
    if (aText.starts_with("0x") || aText.starts_with("0X")) return WholeNumber(aText.substr(2), 16);
    if (aText.starts_with('+')) aText.remove_prefix(1);
    return WholeNumber(aText, 10);
}

// The writer's view of a file: its lines in the program's text, and how to give them back.
struct ProfileText {
    std::vector<std::string> lines;
    bool utf8 = false;  // written back with its UTF-8 mark; otherwise in the Windows code page
};

// A missing file is an empty one; a file that exists but cannot be read fails, so that it is
// never replaced by a file holding only the new value.
ProfileText ReadProfileText(const std::string& aPath) {
    ProfileText text;
    std::error_code error;
    const std::filesystem::file_status entry = std::filesystem::symlink_status(aPath, error);
    // Only a path that is surely missing starts empty; any other doubt, the read says why.
    if (entry.type() == std::filesystem::file_type::not_found) return text;
    const std::string bytes = ReadWholeFile(aPath);
    // Any of the UTF-8 or the two UTF-16 byte-order marks makes the file go back as UTF-8 with its
    // mark; a file with none goes back in Windows-1252.
    text.utf8 = bytes.starts_with(Utf8Mark) || bytes.starts_with("\xFF\xFE") ||
                bytes.starts_with("\xFE\xFF");
    text.lines = SplitTextLines(DecodeTextFileBytes(bytes));
    return text;
}

bool IsSectionNamed(const std::string& aLine, const std::string& aSection) {
    const std::optional<std::string> name = SectionName(TrimBlanks(aLine));
    return name && SameTextIgnoringCase(*name, aSection);
}

bool IsKeyNamed(const std::string& aLine, const std::string& aKey) {
    const std::size_t equals = aLine.find('=');
    return equals != std::string::npos &&
           SameTextIgnoringCase(TrimBlanks(std::string_view(aLine).substr(0, equals)), aKey);
}

void SetValue(std::vector<std::string>& aLines, const std::string& aSection,
              const std::string& aKey, const std::string& aValue) {
    const std::string entry = aKey + "=" + aValue;
    std::size_t at = 0;
    while (at < aLines.size() && !IsSectionNamed(aLines[at], aSection)) ++at;
    if (at == aLines.size()) {
        aLines.push_back("[" + aSection + "]");
        aLines.push_back(entry);
        return;
    }
    std::size_t end = at + 1;
    while (end < aLines.size() && !SectionName(TrimBlanks(aLines[end]))) ++end;
    for (std::size_t i = at + 1; i < end; ++i) {
        if (!IsKeyNamed(aLines[i], aKey)) continue;
        // The whole line becomes "key=value", so the entry's former spelling, spacing and quotes
        // are not kept.
        aLines[i] = entry;
        return;
    }
    // After the section's last entry, before the blank lines that part it from the next one.
    while (end > at + 1 && TrimBlanks(aLines[end - 1]).empty()) --end;
    aLines.insert(aLines.begin() + long(end), entry);
}

void CheckWritable(const std::string& aSection, const std::string& aKey,
                   const std::string& aValue) {
    const auto breaksLine = [](const std::string& s) {
        return s.find_first_of("\r\n") != std::string::npos;
    };
    // A line break would split the entry, "=" in the key would move where the key ends, and blanks
    // around the key would be trimmed on reading, so it could not be found as given.
    if (aSection.empty() || aKey.empty() || breaksLine(aSection) || breaksLine(aKey) ||
        breaksLine(aValue) || aSection.find(']') != std::string::npos ||
        aKey.find('=') != std::string::npos || TrimBlanks(aKey) != aKey)
        throw std::invalid_argument("Entrée d'ini non valide : [" + aSection + "] " + aKey);
}

std::string Encoded(const ProfileText& aText) {
    std::string joined;
    for (const std::string& line : aText.lines) joined += line + "\r\n";
    // Without a mark, the UTF-8 text is converted to Windows-1252, each line ending in CRLF.
    return aText.utf8 ? std::string(Utf8Mark) + joined : Utf8ToWindows1252(joined);
}

}  // namespace

std::vector<ProfileSection> ParsePrivateProfile(std::string_view aText) {
    std::vector<ProfileSection> sections;
    for (const std::string& rawLine : SplitTextLines(aText)) {
        const std::string line = TrimBlanks(rawLine);
        if (line.empty() || line.starts_with(';')) continue;
        if (std::optional<std::string> name = SectionName(line)) {
            sections.push_back({std::move(*name), {}});
            continue;
        }
        // Entries above the first header belong to no section and are dropped.
        if (sections.empty()) continue;
        ProfileEntry entry = ParseEntry(line);
        // An entry without a name cannot be asked for.
        if (!entry.name.empty()) sections.back().entries.push_back(std::move(entry));
    }
    return sections;
}

std::optional<std::vector<ProfileSection>> LoadPrivateProfile(const std::string& aPath) {
    const std::optional<std::string> bytes = ReadWholeFileIfReadable(aPath);
    if (!bytes) return std::nullopt;
    return ParsePrivateProfile(DecodeTextFileBytes(*bytes));
}

PrivateProfile PrivateProfile::Load(const std::string& aPath) {
    // An unreadable file gives a profile with no sections, so every read returns its default.
    return PrivateProfile(LoadPrivateProfile(aPath).value_or(std::vector<ProfileSection>()));
}

PrivateProfile::PrivateProfile(std::vector<ProfileSection> aSections)
    : fSections(std::move(aSections)) {}

const ProfileSection* PrivateProfile::Section(const std::string& aSection) const {
    for (const ProfileSection& section : fSections)
        if (SameTextIgnoringCase(section.name, aSection)) return &section;
    return nullptr;
}

// The pointer refers into fSections and stays valid as long as this profile lives.
const std::string* PrivateProfile::Value(const std::string& aSection,
                                         const std::string& aKey) const {
    const ProfileSection* section = Section(aSection);
    if (!section) return nullptr;
    for (const ProfileEntry& entry : section->entries)
        if (SameTextIgnoringCase(entry.name, aKey)) return &entry.value;
    return nullptr;
}

std::vector<std::string> PrivateProfile::KeyNames(const std::string& aSection) const {
    std::vector<std::string> names;
    if (const ProfileSection* section = Section(aSection))
        for (const ProfileEntry& entry : section->entries) names.push_back(entry.name);
    return names;
}

std::string PrivateProfile::ReadString(const std::string& aSection, const std::string& aKey,
                                       const std::string& aDefault) const {
    const std::string* value = Value(aSection, aKey);
    // The default is capped too, to MaxValueCharacters UTF-8 characters.
    return FirstUtf8Characters(value ? *value : aDefault, MaxValueCharacters);
}

std::int32_t PrivateProfile::ReadInteger(const std::string& aSection, const std::string& aKey,
                                         std::int32_t aDefault) const {
    const std::string* value = Value(aSection, aKey);
    if (!value) return aDefault;
    // A value that does not parse, like "12abc" or a hex number above 0x7FFFFFFF, gives the
    // default.
    return ProfileInteger(FirstUtf8Characters(*value, MaxValueCharacters)).value_or(aDefault);
}

bool PrivateProfile::ReadBool(const std::string& aSection, const std::string& aKey,
                              bool aDefault) const {
    // The default passes through as 1 or 0, so an unparseable value returns it; any nonzero
    // number, like "-1" or "0x10", reads true.
    return ReadInteger(aSection, aKey, aDefault ? 1 : 0) != 0;
}

void WritePrivateProfileString(const std::string& aPath, const std::string& aSection,
                               const std::string& aKey, const std::string& aValue) {
    // Arguments are checked before the file is read, so a rejected call leaves the file untouched.
    CheckWritable(aSection, aKey, aValue);
    ProfileText text = ReadProfileText(aPath);
    SetValue(text.lines, aSection, aKey, aValue);
    ReplaceFileContents(aPath, Encoded(text));
}

}  // namespace platform
