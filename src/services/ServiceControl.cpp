/*
 * Stops a service through the ServiceManager interface. It opens the manager, opens the service
 * with stop and query rights, sends the stop control and then polls the status. Polling ends when
 * the service is stopped, the check point falls, a status read fails or maxWait runs out. Both
 * handles are held by scoped wrappers, so every return path closes them in reverse order of
 * opening. Time is read and slept through the Clock argument only.
 */
#include "services/ServiceControl.h"

#include <algorithm>

namespace {

using platform::ServiceHandle;

// Closes a handle of the service control manager when it goes; handles opened later go first.
class ScopedServiceHandle {
public:
    ScopedServiceHandle(platform::ServiceManager& aManager, ServiceHandle aHandle)
        : fManager(aManager), fHandle(aHandle) {}
    // None marks a failed open, which owns nothing to close.
    ~ScopedServiceHandle() {
        if (fHandle != ServiceHandle::None) fManager.Close(fHandle);
    }
    // Copying is deleted so that one handle cannot be closed twice.
    ScopedServiceHandle(const ScopedServiceHandle&) = delete;
    ScopedServiceHandle& operator=(const ScopedServiceHandle&) = delete;

    ServiceHandle get() const { return fHandle; }
    bool isOpen() const { return fHandle != ServiceHandle::None; }

private:
    platform::ServiceManager& fManager;
    ServiceHandle fHandle;
};

std::uint32_t sleepFor(std::uint32_t aWaitHint, std::uint64_t aWaitLeft,
                       const StopWaitLimits& aLimits) {
    const std::uint32_t bounded =
        std::clamp(aWaitHint, aLimits.minSleep, std::max(aLimits.minSleep, aLimits.maxSleep));
    // The sleep never outlasts the wait left: a bound of 1000 with 200 ms left gives 200.
    return std::uint32_t(std::min<std::uint64_t>(bounded, aWaitLeft));
}

// Waits while the service is not stopped and its check point does not fall; a failed status
// read or the end of the allowed wait ends it too. aStatus keeps the last status read.
void waitWhileStopping(platform::ServiceManager& aManager, ServiceHandle aService,
                       platform::Clock& aClock, const StopWaitLimits& aLimits,
                       platform::ServiceStatus& aStatus) {
    const std::uint64_t start = aClock.TickCount();
    while (aStatus.currentState != platform::ServiceStopped) {
        const std::uint32_t lastCheckPoint = aStatus.checkPoint;
        // Elapsed time is measured from the tick read before the first poll.
        const std::uint64_t waited = aClock.TickCount() - start;
        if (waited >= aLimits.maxWait) return;
        aClock.Sleep(sleepFor(aStatus.waitHint, aLimits.maxWait - waited, aLimits));
        if (!aManager.QueryStatus(aService, aStatus)) return;
        // A falling check point ends the wait; an unchanged one keeps polling until maxWait.
        if (lastCheckPoint > aStatus.checkPoint) return;
    }
}

}  // namespace

bool StopServiceAndWait(const std::string& aMachine, const std::string& aService,
                        platform::ServiceManager& aManager, platform::Clock& aClock,
                        const StopWaitLimits& aLimits) {
    platform::ServiceStatus status;
    const ScopedServiceHandle manager(aManager,
                                      aManager.OpenManager(aMachine, platform::ScManagerConnect));
    if (!manager.isOpen()) return false;
    const ScopedServiceHandle service(
        aManager, aManager.OpenServiceHandle(manager.get(), aService,
                                             platform::ServiceStop | platform::ServiceQueryStatus));
    if (!service.isOpen()) return false;
    // The status from the stop control is read again before the wait starts.
    if (aManager.SendControl(service.get(), platform::ServiceControlStop, status) &&
        aManager.QueryStatus(service.get(), status))
        waitWhileStopping(aManager, service.get(), aClock, aLimits, status);
    // The result rests on the last status held, so an abandoned or failed wait returns false
    // unless that status already said stopped.
    return status.currentState == platform::ServiceStopped;
}
