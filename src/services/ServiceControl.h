// Stopping a service of the machine and waiting until it has stopped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/ServiceManager.h"

// Bounds on the wait, so that a service stuck in its stop, or one asking for no wait at all,
// neither hangs the window nor spins.
struct StopWaitLimits {
    std::uint32_t minSleep = 50;     // ms, also the sleep for a wait hint of 0
    std::uint32_t maxSleep = 1000;   // ms, the longest sleep between two status reads
    std::uint32_t maxWait = 30'000;  // ms, after which the service is left to itself
};

// Stops service aService of machine aMachine (empty text: this one) and waits while the
// service reports progress. True when the service is known to be stopped at the end; false
// when it cannot be opened, refuses the stop, stops progressing or outlasts the wait.
// Never throws.
bool StopServiceAndWait(const std::string& aMachine, const std::string& aService,
                        platform::ServiceManager& aManager, platform::Clock& aClock,
                        const StopWaitLimits& aLimits = {});
