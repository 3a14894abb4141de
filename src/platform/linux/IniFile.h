// The ini files of the system folder (services.ini, registry.ini): UTF-8 text (a byte-order
// mark allowed), LF or CR LF line ends, comment lines starting with ";" or "#", sections and
// keys matched without regard to letter case, values taken literally after the first "=".
#pragma once

#include <optional>

#include <string>
#include <vector>
#include "platform/text/TextCase.h"

#include "platform/text/Trimming.h"

namespace platform {

struct IniEntry {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniEntry> entries;  // in file order
};

class IniFile {
public:
    // A file that does not exist or cannot be read is an empty one. No lock is taken: the
    // files are only ever replaced whole (see WriteIniValue), so a reader opens either the
    // old file or the new one, each complete.
    static IniFile Load(const std::string& path);
    static IniFile Parse(const std::string& text);

    const std::vector<IniSection>& Sections() const { return fSections; }
    const IniSection* Section(const std::string& name) const;
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

private:
    std::vector<IniSection> fSections;
};

// Sets one key of one section in the file, every other byte kept as it was; a missing key is
// added at the end of its section. Fails with the system's reason when the file cannot be
// read or written, or when it has no such section; std::invalid_argument for a key or value
// that does not fit on one line.
// The new content goes to a file beside it, synced, given the file's mode (and owner, when
// run as root), then renamed over it: a failure at any step leaves the file as it was and
// nothing beside it. The read and the rename happen under an exclusive flock on the file's
// folder, so two programs setting keys of the same file keep each other's change. A symbolic
// link is followed and the file it leads to is replaced, the link kept.
void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// True when WriteIniValue can replace the file: it opens for writing and its folder (the
// link's target's, for a symbolic link) lets this user put a new file in its place.
bool CanWriteIniFile(const std::string& path);

}  // namespace platform
