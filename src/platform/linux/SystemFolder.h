// The folder that stands in for the machine's service table and registry on this platform.
#pragma once

#include <string>

namespace platform {

// $ORVANTA_SYSTEM_DIR, by default /var/lib/orvanta: the program's setting, read once at
// start-up by whoever builds the platform; everything after it is handed its folder.
std::string SystemFolder();
std::string ServicesFile(const std::string& aSystemFolder);  // services.ini in that folder
std::string RegistryFile(const std::string& aSystemFolder);  // registry.ini in that folder

}  // namespace platform
