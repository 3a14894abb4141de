/*
 * Parses INI-style profile text into sections of name and value entries. The text is split into
 * lines and each line is trimmed of spaces and tabs. A line is then read as a comment, a section
 * header, or an entry of the latest section. LoadPrivateProfile reads the whole file as bytes,
 * decodes them to text and parses that text; a file that cannot be opened or read gives no result.
 */
#include "passwords/PrivateProfile.h"

#include <cstdio>
#include <memory>

#include "platform/TextEncoding.h"

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view Trimmed(std::string_view aText) {
    const std::size_t first = aText.find_first_not_of(Blanks);
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot fail once first has found a non-blank. For "  ab " first is 2 and
    // the last non-blank is 3, so the length is 2.
    return aText.substr(first, aText.find_last_not_of(Blanks) + 1 - first);
}

std::vector<std::string_view> SplitLines(std::string_view aText) {
    std::vector<std::string_view> lines;
    while (!aText.empty()) {
        // A "\r\n" pair splits into the line and an empty line, which the parser skips as blank.
        // Text that ends in a break adds no trailing line.
        const std::size_t end = aText.find_first_of("\r\n");
        lines.push_back(aText.substr(0, end));
        if (end == std::string_view::npos) break;
        aText.remove_prefix(end + 1);
    }
    return lines;
}

// The name of a "[name]" line; text after the last "]" is ignored.
std::optional<std::string_view> SectionName(std::string_view aLine) {
    const std::size_t close = aLine.rfind(']');
    // "[ main ] x" gives "main". A line starting with "[" but holding no "]" falls through and is
    // read as an entry.
    if (!aLine.starts_with('[') || close == std::string_view::npos || close == 0)
        return std::nullopt;
    return Trimmed(aLine.substr(1, close - 1));
}

std::string_view WithoutQuotes(std::string_view aValue) {
    const bool quoted = aValue.size() >= 2 && (aValue.front() == '"' || aValue.front() == '\'') &&
                        aValue.back() == aValue.front();
    return quoted ? aValue.substr(1, aValue.size() - 2) : aValue;
}

TProfileEntry ParseEntry(std::string_view aLine) {
    const std::size_t equals = aLine.find('=');
    // A line without "=" becomes an entry named by the whole line, with an empty value.
    if (equals == std::string_view::npos) return {std::string(aLine), {}};
    return {std::string(Trimmed(aLine.substr(0, equals))),
            std::string(WithoutQuotes(Trimmed(aLine.substr(equals + 1))))};
}

std::optional<std::string> ReadFileBytes(const std::string& aPath) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(aPath.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.append(buffer, count);
    // A read error after some data has arrived still gives no result, rather than a shortened
    // file.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

}  // namespace

std::vector<TProfileSection> ParsePrivateProfile(std::string_view aText) {
    std::vector<TProfileSection> sections;
    for (const std::string_view rawLine : SplitLines(aText)) {
        const std::string_view line = Trimmed(rawLine);
        if (line.empty() || line.starts_with(';')) continue;
        if (const std::optional<std::string_view> name = SectionName(line)) {
            sections.push_back({std::string(*name), {}});
            continue;
        }
        // Entries that come before the first header belong to no section and are dropped.
        if (sections.empty()) continue;
        TProfileEntry entry = ParseEntry(line);
        // An entry without a name cannot be asked for.
        if (!entry.Name.empty()) sections.back().Entries.push_back(std::move(entry));
    }
    return sections;
}

std::optional<std::vector<TProfileSection>> LoadPrivateProfile(const std::string& aPath) {
    const std::optional<std::string> bytes = ReadFileBytes(aPath);
    if (!bytes) return std::nullopt;
    return ParsePrivateProfile(platform::DecodeTextFileBytes(*bytes));
}
