// The registry over registry.ini in the system folder: one section per key, named by the
// root's full name and the key's path with backslashes
// ("[HKEY_LOCAL_MACHINE\Software\Corvo\Tessaro]"), and one line per value, its type before
// the data: "Name=REG_SZ:text", "Name=REG_EXPAND_SZ:text", "Name=REG_DWORD:number". Any other
// type name, or none, makes a value of another type, which no text read accepts.
//
// The file is read anew at each opening of a key.
#pragma once

#include "platform/Registry.h"

namespace platform {

class LinuxRegistry final : public Registry {
public:
    explicit LinuxRegistry(std::string aRegistryFile);

    std::optional<RegistryKey> OpenKeyReadOnly(RegistryRoot aRoot,
                                               const std::string& aPath) override;

private:
    std::string fRegistryFile;
};

}  // namespace platform
