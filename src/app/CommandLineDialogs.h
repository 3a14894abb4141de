// Dialogs of an action run from the command line: the password box reads the first line of
// standard input (once, when first asked), confirmations say yes only when the command line
// said so, and every other box takes its cancelling answer. Nothing is shown; the failures
// the window reports are kept by the window itself.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "platform/Dialogs.h"

class CommandLineDialogs final : public platform::Dialogs {
public:
    CommandLineDialogs(std::istream& aInput, bool aConfirm);

    platform::DialogResult messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;
    std::optional<std::string> openFile() override { return {}; }
    std::optional<std::string> chooseGeneratorRange(const std::vector<std::string>&) override {
        return {};
    }
    void showError(const std::string&) override {}

private:
    std::istream& fInput;
    bool fConfirm;
    std::optional<std::string> fFirstLine;
};
