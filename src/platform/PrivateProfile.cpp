#include "platform/PrivateProfile.h"

#include "platform/FileReading.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/Trimming.h"

namespace {

std::vector<std::string_view> SplitLines(std::string_view aText) {
    std::vector<std::string_view> lines;
    while (!aText.empty()) {
        const std::size_t end = aText.find_first_of("\r\n");
        lines.push_back(aText.substr(0, end));
        if (end == std::string_view::npos) break;
        aText.remove_prefix(end + 1);
    }
    return lines;
}

// The name of a "[name]" line; text after the last "]" is ignored.
std::optional<std::string> SectionName(std::string_view aLine) {
    const std::size_t close = aLine.rfind(']');
    if (!aLine.starts_with('[') || close == std::string_view::npos || close == 0)
        return std::nullopt;
    return platform::TrimBlanks(aLine.substr(1, close - 1));
}

std::string_view WithoutQuotes(std::string_view aValue) {
    const bool quoted = aValue.size() >= 2 && (aValue.front() == '"' || aValue.front() == '\'') &&
                        aValue.back() == aValue.front();
    return quoted ? aValue.substr(1, aValue.size() - 2) : aValue;
}

TProfileEntry ParseEntry(std::string_view aLine) {
    const std::size_t equals = aLine.find('=');
    if (equals == std::string_view::npos) return {std::string(aLine), {}};
    return {platform::TrimBlanks(aLine.substr(0, equals)),
            std::string(WithoutQuotes(platform::TrimBlanks(aLine.substr(equals + 1))))};
}


}  // namespace

std::vector<TProfileSection> ParsePrivateProfile(std::string_view aText) {
    std::vector<TProfileSection> sections;
    for (const std::string_view rawLine : SplitLines(aText)) {
        const std::string line = platform::TrimBlanks(rawLine);
        if (line.empty() || line.starts_with(';')) continue;
        if (std::optional<std::string> name = SectionName(line)) {
            sections.push_back({std::move(*name), {}});
            continue;
        }
        if (sections.empty()) continue;
        TProfileEntry entry = ParseEntry(line);
        // An entry without a name cannot be asked for.
        if (!entry.Name.empty()) sections.back().Entries.push_back(std::move(entry));
    }
    return sections;
}

std::optional<std::vector<TProfileSection>> LoadPrivateProfile(const std::string& aPath) {
    const std::optional<std::string> bytes = platform::ReadWholeFileIfReadable(aPath);
    if (!bytes) return std::nullopt;
    return ParsePrivateProfile(platform::DecodeTextFileBytes(*bytes));
}
