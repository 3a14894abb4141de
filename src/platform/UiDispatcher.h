// Hands work over to the user-interface thread.
#pragma once

#include <functional>

namespace platform {

class UiDispatcher {
public:
    virtual ~UiDispatcher() = default;
    // Runs `call` on the user-interface thread and returns once it has run. From that thread
    // itself the call runs at once (waiting for itself would never end).
    virtual void runBlocking(const std::function<void()>& call) = 0;
    // Queues `call` for the user-interface thread and returns at once.
    virtual void post(std::function<void()> call) = 0;
};

}  // namespace platform
