/*
 * Locates the folder that holds the services and registry files. The environment variable is used
 * when it is set and non-empty, otherwise the fixed default; each file name is appended after a
 * slash.
 */
#include "platform/linux/SystemFolder.h"

#include <cstdlib>

namespace platform {

std::string SystemFolder() {
    const char* folder = std::getenv("ORVANTA_SYSTEM_DIR");
    return folder && *folder ? folder : "/var/lib/orvanta";
}

std::string ServicesFile(const std::string& aSystemFolder) {
    return aSystemFolder + "/services.ini";
}

std::string RegistryFile(const std::string& aSystemFolder) {
    return aSystemFolder + "/registry.ini";
}

}  // namespace platform
