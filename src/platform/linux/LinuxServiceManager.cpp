/*
 * Implements the service control manager over the INI service table, keeping only handle
 * bookkeeping in memory. Handles are numbered from a counter and kept in a map. A manager handle
 * needs connect access to open service handles, and each service handle records the rights it was
 * opened with. Every operation reloads the table, so outside edits are seen at once. A stop is
 * split over several calls: SendControl signals the process and stores its pid on the handle, then
 * later QueryStatus calls poll that pid until it is gone and write State=Stopped.
 */
#include "platform/linux/LinuxServiceManager.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include "platform/LocalMachine.h"
#include "platform/linux/IniFile.h"

namespace platform {
namespace {

// The parts of a table section that control needs; state is 0 when State is missing or not
// recognised.
struct ServiceEntry {
    std::string name;  // as the table spells it
    std::uint32_t state = 0;
    std::optional<pid_t> pid;
};

// Names are trimmed and compared without regard to case, so " running " gives ServiceRunning. An
// unrecognised or empty State gives 0.
std::uint32_t stateCode(const std::string& aState) {
    static const std::pair<const char*, std::uint32_t> names[] = {
        {"Stopped", ServiceStopped},
        {"Start Pending", ServiceStartPending},
        {"Stop Pending", ServiceStopPending},
        {"Running", ServiceRunning},
        {"Continue Pending", ServiceContinuePending},
        {"Pause Pending", ServicePausePending},
        {"Paused", ServicePaused},
    };
    const std::string state = TrimBlanks(aState);
    for (const auto& [name, code] : names)
        if (SameTextIgnoringCase(state, name)) return code;
    return 0;
}

// Only a single process of its own can be a service's: 0 and negative numbers would signal
// whole process groups, and 1 is the system's init.
std::optional<pid_t> servicePid(const std::optional<std::string>& aPid) {
    // Anything other than a plain number above 1 after trimming gives no pid, and the service is
    // then handled as having no live process. For example, "1" and "12ab" give none, while " 345 "
    // gives 345.
    if (!aPid) return std::nullopt;
    const std::string text = TrimBlanks(*aPid);
    long long pid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
    if (error != std::errc() || end != text.data() + text.size() || pid <= 1 || pid > INT_MAX)
        return std::nullopt;
    return pid_t(pid);
}

std::optional<ServiceEntry> findService(const std::string& aServicesFile,
                                        const std::string& aService) {
    const IniFile table = IniFile::Load(aServicesFile);
    // The entry keeps the table's own spelling of the section name, so later lookups and the
    // Stopped write address the same section.
    const IniSection* section = table.Section(aService);
    if (!section) return std::nullopt;
    return ServiceEntry{section->name, stateCode(table.Value(section->name, "State").value_or("")),
                        servicePid(table.Value(section->name, "Pid"))};
}

// An ended process that its parent has not reaped yet still answers kill(pid, 0).
bool hasEnded(pid_t aPid) {
    // The state letter follows the closing parenthesis of the command name and one space. rfind is
    // used because the name may itself contain ")": "123 (a) b) Z 1" gives Z. A missing file or a
    // short line counts as not ended.
    std::ifstream stat("/proc/" + std::to_string(aPid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 >= line.size()) return false;
    const char state = line[nameEnd + 2];
    return state == 'Z' || state == 'X';
}

bool isRunning(pid_t aPid) {
    // A process of another user cannot be signalled but is running all the same.
    if (::kill(aPid, 0) != 0 && errno != EPERM) return false;
    return !hasEnded(aPid);
}

ServiceStatus stoppedStatus() {
    return {ServiceStopped, 0, 0};
}

}  // namespace

LinuxServiceManager::LinuxServiceManager(std::string aServicesFile)
    : fServicesFile(std::move(aServicesFile)) {}

// Only the local machine is served; any other name gives no handle.
ServiceHandle LinuxServiceManager::OpenManager(const std::string& aMachine, std::uint32_t aAccess) {
    if (!IsLocalMachine(aMachine)) return ServiceHandle::None;
    OpenedHandle manager;
    manager.isManager = true;
    manager.access = aAccess;
    return addHandle(std::move(manager));
}

ServiceHandle LinuxServiceManager::OpenServiceHandle(ServiceHandle aManager,
                                                     const std::string& aService,
                                                     std::uint32_t aAccess) {
    // The manager must carry the connect right. The requested service rights are then stored
    // without being compared with the manager's.
    const auto manager = fHandles.find(aManager);
    if (manager == fHandles.end() || !manager->second.isManager ||
        !(manager->second.access & ScManagerConnect))
        return ServiceHandle::None;
    const std::optional<ServiceEntry> entry = findService(fServicesFile, aService);
    if (!entry) return ServiceHandle::None;
    // Refused up front so that a stop never signals a process and then finds it cannot record the
    // Stopped state.
    if ((aAccess & ServiceStop) && !CanWriteIniFile(fServicesFile)) return ServiceHandle::None;
    OpenedHandle service;
    service.access = aAccess;
    service.service = entry->name;
    return addHandle(std::move(service));
}

bool LinuxServiceManager::SendControl(ServiceHandle aService, std::uint32_t aControl,
                                      ServiceStatus& aStatus) {
    // The handle must have been opened with ServiceStop. Only the stop control is accepted, so any
    // other control fails without reading the table.
    OpenedHandle* handle = serviceHandle(aService, ServiceStop);
    if (!handle || aControl != ServiceControlStop) return false;
    const std::optional<ServiceEntry> entry = findService(fServicesFile, handle->service);
    if (!entry) return false;
    // A stopped service's Pid is left over from its last run and may name another process
    // by now, so it is never signalled.
    if (entry->state == ServiceStopped) {
        aStatus = stoppedStatus();
        return false;
    }
    // When there is no pid, or the pid no longer runs, the table is simply marked Stopped and the
    // stop completes at once.
    if (!entry->pid || !isRunning(*entry->pid)) {
        if (!markStopped(entry->name)) return false;
        aStatus = stoppedStatus();
        return true;
    }
    // kill can fail, for instance with EPERM for another user's process; the table's state is then
    // reported unchanged.
    if (::kill(*entry->pid, SIGTERM) != 0) {
        aStatus = {entry->state, 0, 0};
        return false;
    }
    // The pid is kept on this handle only, so other handles to the same service keep seeing the
    // table's state until this handle's polling writes Stopped.
    handle->stoppingPid = *entry->pid;
    handle->checkPoint = 1;
    // The first report carries check point 1, and each later QueryStatus while the process lives
    // raises it to 2, 3 and so on.
    aStatus = {ServiceStopPending, handle->checkPoint, StopWaitHint};
    return true;
}

bool LinuxServiceManager::QueryStatus(ServiceHandle aService, ServiceStatus& aStatus) {
    OpenedHandle* handle = serviceHandle(aService, ServiceQueryStatus);
    if (!handle) return false;
    const std::optional<ServiceEntry> entry = findService(fServicesFile, handle->service);
    if (!entry) return false;
    // With no stop in progress on this handle, the table's state is reported as it stands.
    if (handle->stoppingPid == 0) {
        aStatus = {entry->state, 0, 0};
        return true;
    }
    if (isRunning(handle->stoppingPid)) {
        aStatus = {ServiceStopPending, ++handle->checkPoint, StopWaitHint};
        return true;
    }
    // If the write fails, the handle keeps its pid, so a later QueryStatus tries the write again.
    if (!markStopped(entry->name)) return false;
    handle->stoppingPid = 0;
    aStatus = stoppedStatus();
    return true;
}

bool LinuxServiceManager::Close(ServiceHandle aHandle) {
    // Closes either kind of handle. It returns true only for a handle that was open, so a second
    // close of the same handle returns false.
    return fHandles.erase(aHandle) == 1;
}

LinuxServiceManager::OpenedHandle* LinuxServiceManager::serviceHandle(ServiceHandle aHandle,
                                                                      std::uint32_t aRight) {
    const auto found = fHandles.find(aHandle);
    // Manager handles never qualify here, whatever access bits they hold.
    if (found == fHandles.end() || found->second.isManager || !(found->second.access & aRight))
        return nullptr;
    return &found->second;
}

ServiceHandle LinuxServiceManager::addHandle(OpenedHandle aHandle) {
    // The pre-increment makes the first handle issued number 1.
    const ServiceHandle handle{++fLastHandle};
    fHandles.emplace(handle, std::move(aHandle));
    return handle;
}

// Write failures become false so that callers report failure instead of throwing.
bool LinuxServiceManager::markStopped(const std::string& aService) const {
    try {
        WriteIniValue(fServicesFile, aService, "State", "Stopped");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace platform
