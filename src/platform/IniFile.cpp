/*
 * Reads ini text into an ordered list of sections with their key/value entries, and changes one
 * value of a file on disk in place. Parse walks the lines once. It skips blank and comment lines,
 * opens a section at each "[name]" line and attaches "key=value" lines to the section opened last.
 * Section and Value search that list front to back, so the first of duplicate sections or keys
 * wins. WriteIniValue edits the raw lines rather than the parsed form, so the comments, spacing
 * and order of every line it does not touch survive the rewrite.
 */
#include "platform/IniFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform {
namespace {

// Strips only spaces and tabs from both ends: "  a b\t" gives "a b", and text of blanks alone
// gives empty.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Splits on "\n" and drops one trailing "\r", so CRLF and LF files read alike; a final newline
// adds no empty line, and a last line without one is still kept.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool isComment(const std::string& trimmedLine) {
    return !trimmedLine.empty() && (trimmedLine[0] == ';' || trimmedLine[0] == '#');
}

// The section named by a "[name]" line, none for any other line.
std::optional<std::string> sectionHeader(const std::string& trimmedLine) {
    if (trimmedLine.size() < 2 || trimmedLine.front() != '[' || trimmedLine.back() != ']')
        return std::nullopt;
    // The name is trimmed inside the brackets: "[ Main ]" names Main.
    return trimmed(trimmedLine.substr(1, trimmedLine.size() - 2));
}

std::string readWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // Unlike Load, a missing or unreadable file is an error here, carrying the system's reason
    // from errno.
    if (!file) throw std::runtime_error(path + " : " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        // Only ASCII letters are folded, so "Services" matches "SERVICES", while non-ASCII bytes
        // must match exactly.
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

IniFile IniFile::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    std::ostringstream content;
    content << file.rdbuf();
    return Parse(content.str());
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    // Stays null until the first header, so entries above it are dropped.
    IniSection* current = nullptr;
    for (const std::string& line : splitLines(text)) {
        const std::string bare = trimmed(line);
        if (bare.empty() || isComment(bare)) continue;
        if (const std::optional<std::string> name = sectionHeader(bare)) {
            ini.fSections.push_back({*name, {}});
            // The pointer is taken after push_back, since growing the vector can move the sections
            // an earlier pointer held.
            current = &ini.fSections.back();
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines outside any section or without "=" mean nothing.
        if (!current || equals == std::string::npos) continue;
        // The key is trimmed, but the value is kept exactly as written after the first "=": "
        // Port = 80 " gives key "Port" and value " 80 ".
        current->entries.push_back({trimmed(line.substr(0, equals)), line.substr(equals + 1)});
    }
    return ini;
}

const IniSection* IniFile::Section(const std::string& name) const {
    for (const IniSection& section : fSections)
        if (SameTextIgnoringCase(section.name, name)) return &section;
    return nullptr;
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const {
    const IniSection* found = Section(section);
    if (!found) return std::nullopt;
    for (const IniEntry& entry : found->entries)
        if (SameTextIgnoringCase(entry.key, key)) return entry.value;
    return std::nullopt;
}

namespace {

// Gives the index of the first header naming the section, or npos; later sections of the same name
// are never written to.
std::size_t sectionLine(const std::vector<std::string>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string> name = sectionHeader(trimmed(lines[i]));
        if (name && SameTextIgnoringCase(*name, section)) return i;
    }
    return std::string::npos;
}

std::size_t sectionEnd(const std::vector<std::string>& lines, std::size_t header) {
    for (std::size_t i = header + 1; i < lines.size(); ++i)
        if (sectionHeader(trimmed(lines[i]))) return i;
    return lines.size();
}

// Blank and comment lines never count, so a commented-out "; key=1" line is left alone.
bool definesKey(const std::string& line, const std::string& key) {
    const std::string bare = trimmed(line);
    const std::size_t equals = line.find('=');
    return !bare.empty() && !isComment(bare) && equals != std::string::npos &&
           SameTextIgnoringCase(trimmed(line.substr(0, equals)), key);
}

void writeLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw std::runtime_error(path + " : " + std::strerror(errno));
    // Every line is written back ending in "\n", whatever ending the file had before.
    for (const std::string& line : lines) file << line << '\n';
    if (!file.flush()) throw std::runtime_error(path + " : " + std::strerror(errno));
}

}  // namespace

void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    std::vector<std::string> lines = splitLines(readWholeFile(path));
    const std::size_t header = sectionLine(lines, section);
    if (header == std::string::npos)
        throw std::runtime_error(path + " : section [" + section + "] introuvable");
    const std::size_t end = sectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i) {
        if (!definesKey(lines[i], key)) continue;
        // Everything up to and including the first "=" is kept, so the key's spelling and spacing
        // stay and only the value is replaced.
        lines[i] = lines[i].substr(0, lines[i].find('=') + 1) + value;
        writeLines(path, lines);
        return;
    }
    std::size_t insertAt = end;
    while (insertAt > header + 1 && trimmed(lines[insertAt - 1]).empty()) --insertAt;
    lines.insert(lines.begin() + long(insertAt), key + "=" + value);
    writeLines(path, lines);
}

}  // namespace platform
