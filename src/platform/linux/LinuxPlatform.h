// This platform's instrumentation, service control manager and registry, all over the files of
// one system folder (see SystemFolder.h).
#pragma once

#include <memory>
#include <string>

#include "platform/PlatformServices.h"
#include "platform/linux/SystemFolder.h"

namespace platform {

class LinuxPlatform {
public:
    explicit LinuxPlatform(const std::string& aSystemFolder = SystemFolder());
    ~LinuxPlatform();
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // Start-up asks the instrumentation before the dialogs exist.
    InstrumentationProvider& Instrumentation();
    // The set with the caller's dialogs and clock; it refers to this object's implementations.
    PlatformServices Services(Dialogs& aDialogs, Clock& aClock);

private:
    struct Implementations;
    std::unique_ptr<Implementations> fImplementations;
};

}  // namespace platform
