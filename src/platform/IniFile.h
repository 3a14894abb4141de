// The ini files of the system folder (services.ini, registry.ini): UTF-8 text, sections and
// keys matched without regard to letter case, values taken literally after the first "=".
#pragma once

#include <optional>
#include <string>
#include <vector>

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
    // A file that does not exist or cannot be read is an empty one.
    static IniFile Load(const std::string& path);
    static IniFile Parse(const std::string& text);

    const std::vector<IniSection>& Sections() const { return fSections; }
    const IniSection* Section(const std::string& name) const;
    std::optional<std::string> Value(const std::string& section, const std::string& key) const;

private:
    std::vector<IniSection> fSections;
};

// Sets one key of one section in the file, every other line kept as it was; a missing key is
// added at the end of its section. Fails with the system's reason when the file cannot be
// read or written, or when it has no such section.
void WriteIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform
