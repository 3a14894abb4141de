#include "platform/linux/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "platform/linux/FileDescriptors.h"

namespace platform {
namespace {

using posix::Descriptor;
using posix::OpenOrThrow;
using posix::SystemError;

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// One line of a file with the end it had ("\r\n", "\n", or nothing on a last line), so a
// rewrite gives every line back byte for byte.
struct Line {
    std::string text;
    std::string ending;
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline + 1;
        std::size_t textEnd = newline == std::string_view::npos ? text.size() : newline;
        if (textEnd > 0 && text[textEnd - 1] == '\r') --textEnd;
        lines.push_back({std::string(text.substr(0, textEnd)),
                         std::string(text.substr(textEnd, end - textEnd))});
        text.remove_prefix(end);
    }
    return lines;
}

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
    return text;
}

bool isComment(const std::string& trimmedLine) {
    return !trimmedLine.empty() && (trimmedLine[0] == ';' || trimmedLine[0] == '#');
}

// The section named by a "[name]" line, none for any other line.
std::optional<std::string> sectionHeader(const std::string& trimmedLine) {
    if (trimmedLine.size() < 2 || trimmedLine.front() != '[' || trimmedLine.back() != ']')
        return std::nullopt;
    return TrimBlanks(trimmedLine.substr(1, trimmedLine.size() - 2));
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
    try {
        return Parse(ReadWholeFile(path));
    } catch (const std::runtime_error&) {
        return {};
    }
}

IniFile IniFile::Parse(const std::string& text) {
    IniFile ini;
    IniSection* current = nullptr;
    for (const Line& line : splitLines(withoutByteOrderMark(text))) {
        const std::string bare = TrimBlanks(line.text);
        if (bare.empty() || isComment(bare)) continue;
        if (const std::optional<std::string> name = sectionHeader(bare)) {
            ini.fSections.push_back({*name, {}});
            current = &ini.fSections.back();
            continue;
        }
        const std::size_t equals = line.text.find('=');
        // Lines outside any section or without "=" mean nothing.
        if (!current || equals == std::string::npos) continue;
        current->entries.push_back(
            {TrimBlanks(line.text.substr(0, equals)), line.text.substr(equals + 1)});
    }
    return ini;
}

const IniSection* IniFile::Section(const std::string& name) const {
    for (const IniSection& section : fSections)
        if (SameTextIgnoringCase(section.name, name)) return &section;
    return nullptr;
}

std::optional<std::string> IniFile::Value(const std::string& section,
                                          const std::string& key) const {
    const IniSection* found = Section(section);
    if (!found) return std::nullopt;
    for (const IniEntry& entry : found->entries)
        if (SameTextIgnoringCase(entry.key, key)) return entry.value;
    return std::nullopt;
}

namespace {

std::size_t sectionLine(const std::vector<Line>& lines, const std::string& section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<std::string> name = sectionHeader(TrimBlanks(lines[i].text));
        if (name && SameTextIgnoringCase(*name, section)) return i;
    }
    return std::string::npos;
}

std::size_t sectionEnd(const std::vector<Line>& lines, std::size_t header) {
    for (std::size_t i = header + 1; i < lines.size(); ++i)
        if (sectionHeader(TrimBlanks(lines[i].text))) return i;
    return lines.size();
}

bool definesKey(const std::string& line, const std::string& key) {
    const std::string bare = TrimBlanks(line);
    const std::size_t equals = line.find('=');
    return !bare.empty() && !isComment(bare) && equals != std::string::npos &&
           SameTextIgnoringCase(TrimBlanks(line.substr(0, equals)), key);
}

// A key or value that would break out of its line, or a key that would end early, would
// write other entries than the one asked for.
void checkEntry(const std::string& key, const std::string& value) {
    if (key.find_first_of("=\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("entrée invalide pour un fichier ini : " + key);
}

std::string usualEnding(const std::vector<Line>& lines) {
    for (const Line& line : lines)
        if (!line.ending.empty()) return line.ending;
    return "\n";
}

// Inserts after the section's last line that is not blank, the way the key would have been
// typed there.
void addEntry(std::vector<Line>& lines, std::size_t header, std::size_t end, Line entry) {
    std::size_t insertAt = end;
    while (insertAt > header + 1 && TrimBlanks(lines[insertAt - 1].text).empty()) --insertAt;
    Line& previous = lines[insertAt - 1];
    entry.ending = previous.ending;
    if (previous.ending.empty()) previous.ending = usualEnding(lines);
    lines.insert(lines.begin() + long(insertAt), std::move(entry));
}

std::string joinLines(std::string_view prefix, const std::vector<Line>& lines) {
    std::string text(prefix);
    for (const Line& line : lines) text += line.text + line.ending;
    return text;
}

std::string withValue(const std::string& path, const std::string& content,
                      const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string_view text = withoutByteOrderMark(content);
    const std::string_view prefix =
        std::string_view(content).substr(0, content.size() - text.size());
    std::vector<Line> lines = splitLines(text);
    const std::size_t header = sectionLine(lines, section);
    if (header == std::string::npos)
        throw std::runtime_error(path + " : section [" + section + "] introuvable");
    const std::size_t end = sectionEnd(lines, header);
    bool replaced = false;
    for (std::size_t i = header + 1; i < end && !replaced; ++i) {
        if (!definesKey(lines[i].text, key)) continue;
        lines[i].text = lines[i].text.substr(0, lines[i].text.find('=') + 1) + value;
        replaced = true;
    }
    if (!replaced) addEntry(lines, header, end, {key + "=" + value, {}});
    return joinLines(prefix, lines);
}

std::string readTable(int fd, const std::string& path) {
    try {
        return posix::ReadAll(fd);
    } catch (const std::system_error& e) {
        throw SystemError(path, e.code().value());
    }
}

// The lock is taken on the folder, not on the table: every rewrite puts a new file in the
// table's place, so a lock on the table would be held on a file already gone from the folder
// while the next writer locks its successor. The folder outlives every rewrite, asks for no
// lock file that could be left behind or belong to another user. Other files of the folder
// share the lock, which only makes their rare writes wait for each other.
Descriptor lockedFolder(const std::string& folder) {
    Descriptor locked = OpenOrThrow(folder, O_RDONLY | O_DIRECTORY);
    while (::flock(locked.get(), LOCK_EX) != 0)
        if (errno != EINTR) throw SystemError(folder, errno);
    return locked;
}

}  // namespace

void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    checkEntry(key, value);
    const std::string table = posix::ResolvedPath(path);
    const Descriptor folder = lockedFolder(posix::FolderOf(table));
    // Opened for writing although only read: a table made read-only stays out of reach, as
    // it was when tables were rewritten in place.
    const Descriptor original = OpenOrThrow(table, O_RDWR);
    ReplaceFileContents(table,
                        withValue(table, readTable(original.get(), table), section, key, value));
}

bool CanWriteIniFile(const std::string& path) {
    try {
        const std::string file = posix::ResolvedPath(path);
        const Descriptor writable = OpenOrThrow(file, O_WRONLY | O_APPEND | O_NONBLOCK);
        return ::faccessat(AT_FDCWD, posix::FolderOf(file).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    } catch (const std::runtime_error&) {
        return false;
    }
}

}  // namespace platform
