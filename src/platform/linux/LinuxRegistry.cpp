/*
 * Opens registry keys by loading the INI registry file afresh and finding the section named by the
 * root's full name, a backslash and the path, compared without regard to case. Each entry of that
 * section becomes a value whose type is read from the text before its first colon.
 */
#include "platform/linux/LinuxRegistry.h"

#include "platform/linux/IniFile.h"

namespace platform {
namespace {

// Trailing backslashes are stripped from both the wanted name and the section names, so
// "Software\App\" and "Software\App" find the same key.
std::string withoutTrailingBackslashes(std::string aPath) {
    while (!aPath.empty() && aPath.back() == '\\') aPath.pop_back();
    return aPath;
}

// Splits at the first colon only, so the data may itself hold colons: "REG_SZ:C:\x" gives Text
// "C:\x". Text without a colon is kept whole as Other, and an unknown type keeps only the data.
RegistryValue typedValue(const std::string& aStored) {
    static const std::pair<const char*, RegistryValueType> types[] = {
        {"REG_SZ", RegistryValueType::Text},
        {"REG_EXPAND_SZ", RegistryValueType::ExpandableText},
        {"REG_DWORD", RegistryValueType::Number},
    };
    const std::size_t colon = aStored.find(':');
    if (colon == std::string::npos) return {RegistryValueType::Other, aStored};
    const std::string typeName = TrimBlanks(aStored.substr(0, colon));
    for (const auto& [name, type] : types)
        if (SameTextIgnoringCase(typeName, name)) return {type, aStored.substr(colon + 1)};
    return {RegistryValueType::Other, aStored.substr(colon + 1)};
}

}  // namespace

LinuxRegistry::LinuxRegistry(std::string aRegistryFile) : fRegistryFile(std::move(aRegistryFile)) {}

std::optional<RegistryKey> LinuxRegistry::OpenKeyReadOnly(RegistryRoot aRoot,
                                                          const std::string& aPath) {
    const std::string wanted = withoutTrailingBackslashes(RegistryRootName(aRoot) + "\\" + aPath);
    const IniFile registry = IniFile::Load(fRegistryFile);
    // Sections are scanned in file order, and the first matching one wins.
    for (const IniSection& section : registry.Sections()) {
        if (!SameTextIgnoringCase(withoutTrailingBackslashes(section.name), wanted)) continue;
        std::vector<std::pair<std::string, RegistryValue>> values;
        for (const IniEntry& entry : section.entries)
            values.emplace_back(entry.key, typedValue(entry.value));
        return RegistryKey(std::move(values));
    }
    return std::nullopt;
}

}  // namespace platform
