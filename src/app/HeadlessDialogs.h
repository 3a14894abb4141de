// Dialogs of a run without a user: nothing waits for an answer. Boxes answer with their
// cancelling button and the error box is left to the caller, which reports the failure.
#pragma once

#include "platform/Dialogs.h"

class HeadlessDialogs final : public platform::Dialogs {
public:
    platform::DialogResult messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const platform::InputBoxRequest&) override { return {}; }
    std::optional<std::string> openFile() override { return {}; }
    std::optional<std::string> chooseGeneratorRange(const std::vector<std::string>&) override {
        return {};
    }
    void showError(const std::string&) override {}
};
