#include "platform/linux/SystemFolder.h"

#include <cstdlib>

namespace platform {

std::string SystemFolder() {
    const char* folder = std::getenv("ORVANTA_SYSTEM_DIR");
    return folder && *folder ? folder : "/var/lib/orvanta";
}

std::string ServicesFile() {
    return SystemFolder() + "/services.ini";
}

std::string RegistryFile() {
    return SystemFolder() + "/registry.ini";
}

}  // namespace platform
