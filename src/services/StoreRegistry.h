// The store installation's entries in the machine's registry.
#pragma once

#include <string>

#include "platform/Registry.h"

// The path of the store's main database, value "Base0" of the installation's key under the
// local machine; empty text when the key or the value is missing. A "Base0" that is not text
// raises platform::RegistryError.
std::string GetRegistryBase0(platform::Registry& aRegistry);
