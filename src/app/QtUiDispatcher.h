// Hands worker calls over to the Qt event loop of the user-interface thread.
#pragma once

#include "platform/UiDispatcher.h"

class QtUiDispatcher final : public platform::UiDispatcher {
public:
    void runBlocking(const std::function<void()>& call) override;
    void post(std::function<void()> call) override;
};
