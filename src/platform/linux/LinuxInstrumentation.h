// The instrumentation of this platform: the namespace root\CIMV2 of the local machine, with the
// classes Win32_OperatingSystem and Win32_Service, answering WQL questions as far as the
// program asks them (see LinuxInstrumentationWql.h). Class and property names are matched
// without regard to letter case.
#pragma once

#include <string>

#include "platform/Instrumentation.h"

namespace platform {

class LinuxInstrumentation : public InstrumentationProvider {
public:
    // Win32_Service lists the services of this table (see LinuxInstrumentationService.h).
    explicit LinuxInstrumentation(std::string aServicesFile);

    // Fails for another machine, another namespace, or credentials, which WMI refuses on
    // local connections too.
    std::unique_ptr<InstrumentationConnection> ConnectServer(const std::string& computer,
                                                             const std::string& nameSpace,
                                                             const std::string& user,
                                                             const std::string& password) override;

private:
    std::string fServicesFile;
};

}  // namespace platform
