/*
 * Gives each registry root its name and answers lookups in an opened key's stored values; ReadText
 * relies on Value, so both find the same entry.
 */
#include "platform/Registry.h"

#include "platform/text/TextCase.h"

namespace platform {

std::string RegistryRootName(RegistryRoot aRoot) {
    switch (aRoot) {
        case RegistryRoot::ClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser:
            return "HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case RegistryRoot::Users:
            return "HKEY_USERS";
        case RegistryRoot::CurrentConfig:
            return "HKEY_CURRENT_CONFIG";
    }
    // Reached only by a number outside the enumerators, which gets empty text.
    return {};
}

RegistryKey::RegistryKey(std::vector<std::pair<std::string, RegistryValue>> aValues)
    : fValues(std::move(aValues)) {}

std::optional<RegistryValue> RegistryKey::Value(const std::string& aName) const {
    // The first name equal to aName with only A to Z folded wins; other letters must match
    // exactly.
    for (const auto& [name, value] : fValues)
        if (SameTextIgnoringCase(name, aName)) return value;
    return std::nullopt;
}

std::string RegistryKey::ReadText(const std::string& aName) const {
    const std::optional<RegistryValue> value = Value(aName);
    if (!value) return {};
    // Number and Other values throw rather than return their stored text.
    if (value->type != RegistryValueType::Text && value->type != RegistryValueType::ExpandableText)
        throw RegistryError("Type de données incorrect pour '" + aName + "'");
    return value->data;
}

}  // namespace platform
