// Dialogs that a test answers in advance. Every request is recorded, so a test can check what
// the user would have been asked; a dialog without a prepared answer is cancelled.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace testsupport {

class ScriptedDialogs final : public platform::Dialogs {
public:
    platform::DialogResult messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;
    std::optional<std::string> openFile() override;
    std::optional<std::string> chooseGeneratorRange(
        const std::vector<std::string>& aEntries) override;
    void showError(const std::string& message) override { errors.push_back(message); }

    std::deque<platform::DialogResult> messageAnswers;
    std::deque<std::optional<std::string>> inputAnswers;
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> rangeAnswers;  // the entry's text

    std::vector<platform::MessageBoxRequest> messageRequests;
    std::vector<platform::InputBoxRequest> inputRequests;
    int fileRequests = 0;
    std::vector<std::vector<std::string>> rangeRequests;  // the entries offered
    std::vector<std::string> errors;
};

}  // namespace testsupport
