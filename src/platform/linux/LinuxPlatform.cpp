// The one place that chooses the implementations of this platform; another platform brings a
// file of its own in place of this one.
#include "platform/linux/LinuxPlatform.h"

#include "platform/linux/LinuxInstrumentation.h"
#include "platform/linux/LinuxRegistry.h"
#include "platform/linux/LinuxServiceManager.h"

namespace platform {

struct LinuxPlatform::Implementations {
    explicit Implementations(const std::string& aSystemFolder)
        : instrumentation(ServicesFile(aSystemFolder)),
          serviceManager(ServicesFile(aSystemFolder)),
          registry(RegistryFile(aSystemFolder)) {}

    LinuxInstrumentation instrumentation;
    LinuxServiceManager serviceManager;
    LinuxRegistry registry;
};

LinuxPlatform::LinuxPlatform(const std::string& aSystemFolder)
    : fImplementations(std::make_unique<Implementations>(aSystemFolder)) {}

LinuxPlatform::~LinuxPlatform() = default;

InstrumentationProvider& LinuxPlatform::Instrumentation() {
    return fImplementations->instrumentation;
}

PlatformServices LinuxPlatform::Services(Dialogs& aDialogs, Clock& aClock) {
    return {aDialogs, aClock, fImplementations->instrumentation, fImplementations->serviceManager,
            fImplementations->registry};
}

}  // namespace platform
