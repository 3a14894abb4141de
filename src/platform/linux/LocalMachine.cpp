#include "platform/LocalMachine.h"

#include <unistd.h>

#include <climits>

#include "platform/text/TextCase.h"

namespace platform {

bool IsLocalMachine(const std::string& aComputer) {
    if (aComputer.empty()) return true;
    const std::string name = aComputer.starts_with("\\\\") ? aComputer.substr(2) : aComputer;
    if (name == "." || name == "127.0.0.1" || SameTextIgnoringCase(name, "localhost")) return true;
    char host[HOST_NAME_MAX + 1] = {};
    // One byte less than the buffer is passed, so the zero-filled last byte keeps the name
    // terminated even if gethostname truncates it.
    return ::gethostname(host, sizeof host - 1) == 0 && SameTextIgnoringCase(name, host);
}

}  // namespace platform
