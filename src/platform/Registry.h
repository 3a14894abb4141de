// The machine's registry: keys under a few roots, each key holding named, typed values.
// Keys are only read here.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_LOCAL_MACHINE" and the like.
std::string RegistryRootName(RegistryRoot aRoot);

enum class RegistryValueType {
    Text,            // REG_SZ
    ExpandableText,  // REG_EXPAND_SZ, read as written, variables left in
    Number,          // REG_DWORD
    Other,           // any other type
};

struct RegistryValue {
    RegistryValueType type = RegistryValueType::Other;
    std::string data;  // as stored, also for numbers
};

// A value read with the wrong type, in the registry's own words.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An open key: the values it held when it was opened. Names match without regard to case.
class RegistryKey {
public:
    explicit RegistryKey(std::vector<std::pair<std::string, RegistryValue>> aValues);

    std::optional<RegistryValue> Value(const std::string& aName) const;
    // The text of a plain or expandable text value, empty text when there is no such value;
    // RegistryError "Type de données incorrect pour 'name'" for a value of any other type.
    std::string ReadText(const std::string& aName) const;

private:
    std::vector<std::pair<std::string, RegistryValue>> fValues;
};

class Registry {
public:
    virtual ~Registry() = default;
    // The key at aPath ("Software\Maker\Product", a trailing "\" allowed) opened read-only;
    // none when it does not exist or cannot be opened.
    virtual std::optional<RegistryKey> OpenKeyReadOnly(RegistryRoot aRoot,
                                                       const std::string& aPath) = 0;
};

}  // namespace platform
