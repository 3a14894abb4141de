// The machine's service control manager: open it, open a service with access rights, send the
// service a control and read its status, close what was opened. The access rights, control
// codes and state numbers keep the values the service control manager gives them, so logic
// written against this interface reads like the calls it stands for.
//
// Operations report by their result and never throw.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint32_t ScManagerConnect = 0x0001;
inline constexpr std::uint32_t ServiceQueryStatus = 0x0004;
inline constexpr std::uint32_t ServiceStop = 0x0020;

inline constexpr std::uint32_t ServiceControlStop = 1;

inline constexpr std::uint32_t ServiceStopped = 1;
inline constexpr std::uint32_t ServiceStartPending = 2;
inline constexpr std::uint32_t ServiceStopPending = 3;
inline constexpr std::uint32_t ServiceRunning = 4;
inline constexpr std::uint32_t ServiceContinuePending = 5;
inline constexpr std::uint32_t ServicePausePending = 6;
inline constexpr std::uint32_t ServicePaused = 7;

struct ServiceStatus {
    std::uint32_t currentState = 0;
    // Rises while a pending operation makes progress.
    std::uint32_t checkPoint = 0;
    // How long the service asks its caller to wait before the next status read, in ms.
    std::uint32_t waitHint = 0;
};

enum class ServiceHandle : std::uintptr_t { None = 0 };

class ServiceManager {
public:
    virtual ~ServiceManager() = default;

    // aMachine is the computer's name, empty for this one. None when it cannot be opened.
    virtual ServiceHandle OpenManager(const std::string& aMachine, std::uint32_t aAccess) = 0;
    // None when the service does not exist or the rights asked for cannot be granted.
    virtual ServiceHandle OpenServiceHandle(ServiceHandle aManager, const std::string& aService,
                                            std::uint32_t aAccess) = 0;
    // A refused control still fills aStatus when the service has a status to tell (an
    // already stopped service reports that it is stopped).
    virtual bool SendControl(ServiceHandle aService, std::uint32_t aControl,
                             ServiceStatus& aStatus) = 0;
    // A failed read leaves aStatus as it was.
    virtual bool QueryStatus(ServiceHandle aService, ServiceStatus& aStatus) = 0;
    virtual bool Close(ServiceHandle aHandle) = 0;
};

}  // namespace platform
