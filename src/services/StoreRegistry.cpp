/*
 * Reads one text value from a key opened read-only under the local machine, and gives empty text
 * when the key does not open.
 */
#include "services/StoreRegistry.h"

#include <optional>

namespace {

const char* const StoreInstallationKey = "Software\\Corvo\\Tessaro\\";

}  // namespace

std::string GetRegistryBase0(platform::Registry& aRegistry) {
    const std::optional<platform::RegistryKey> key =
        aRegistry.OpenKeyReadOnly(platform::RegistryRoot::LocalMachine, StoreInstallationKey);
    return key ? key->ReadText("Base0") : std::string();
}
