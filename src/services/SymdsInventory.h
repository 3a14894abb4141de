// The replication services installed on the machine, with their installation folders and the
// ports their settings declare. The list is rebuilt whole by each load and kept until the next.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Instrumentation.h"

struct TSYMDSInfos {
    std::string ServiceName;
    std::string PathName;   // the service's command line
    std::string ConfigDir;  // ends with a path separator
    std::string ConfigFile;
    std::string StartMode;
    std::string State;
    std::string Status;
    std::string Directory;  // the installation folder, without a trailing separator
    std::string Version;    // nothing fills it
    std::int32_t http = 0;
    std::int32_t https = 0;
    std::int32_t jmxhttp = 0;
    std::int32_t jmxagent = 0;
    bool http_enable = false;
    bool https_enable = false;
};

// A configuration folder from which no installation folder can be derived.
class InvalidPathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// In the order in which the instrumentation listed the services.
extern std::vector<TSYMDSInfos> ListSYMDSInfos;

// Rebuilds ListSYMDSInfos from the services described as "Database Synchronization" that are
// not disabled. A settings file that cannot be read raises FileOpenError and a configuration
// folder that is empty raises InvalidPathError; the entries before the failing one are then
// complete and the later ones stay empty.
void LoadSYMDSInfos(platform::InstrumentationProvider& aProvider);
