// The folder that stands in for the machine's service table and registry on this platform:
// $ORVANTA_SYSTEM_DIR, by default /var/lib/orvanta. It is read anew at each use, so a test
// can point it at a fresh folder.
#pragma once

#include <string>

namespace platform {

std::string SystemFolder();
std::string ServicesFile();  // services.ini in the system folder
std::string RegistryFile();  // registry.ini in the system folder

}  // namespace platform
