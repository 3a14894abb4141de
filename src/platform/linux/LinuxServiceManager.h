// The service control manager over the service table of the system folder (services.ini: one
// section per service, its name the service's name, with State and an optional Pid).
//
// A service is running while its table State is not "Stopped". Stopping one whose Pid is a
// live process sends that process SIGTERM and reports stop-pending, with a rising check point
// at each status read, until the process has ended; a service without a live process stops at
// once. Either way "State=Stopped" is then written into the table, every other line kept.
// Since every stop ends in that write, a service can only be opened for stopping when the
// table can be written.
//
// One object serves one thread; the table is read anew at each operation.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

#include "platform/ServiceManager.h"

namespace platform {

class LinuxServiceManager final : public ServiceManager {
public:
    explicit LinuxServiceManager(std::string aServicesFile);

    ServiceHandle OpenManager(const std::string& aMachine, std::uint32_t aAccess) override;
    ServiceHandle OpenServiceHandle(ServiceHandle aManager, const std::string& aService,
                                    std::uint32_t aAccess) override;
    bool SendControl(ServiceHandle aService, std::uint32_t aControl,
                     ServiceStatus& aStatus) override;
    bool QueryStatus(ServiceHandle aService, ServiceStatus& aStatus) override;
    bool Close(ServiceHandle aHandle) override;

    // How long a caller is asked to wait between status reads of a stopping service.
    static constexpr std::uint32_t StopWaitHint = 200;

private:
    struct OpenedHandle {
        bool isManager = false;
        std::uint32_t access = 0;
        std::string service;
        // The process that this handle's stop control signalled, 0 when none is ending.
        pid_t stoppingPid = 0;
        std::uint32_t checkPoint = 0;
    };

    OpenedHandle* serviceHandle(ServiceHandle aHandle, std::uint32_t aRight);
    ServiceHandle addHandle(OpenedHandle aHandle);
    bool markStopped(const std::string& aService) const;

    std::string fServicesFile;
    std::map<ServiceHandle, OpenedHandle> fHandles;
    std::uintptr_t fLastHandle = 0;
};

}  // namespace platform
