// Dialogs of the generator analysis run from the command line: the information box is
// accepted, the range choice answers with the entry of the base asked for, and every other box
// takes its cancelling answer.
#pragma once

#include "platform/Dialogs.h"

class AnalyseDialogs final : public platform::Dialogs {
public:
    explicit AnalyseDialogs(int aIdent) : fIdent(aIdent) {}

    platform::DialogResult messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const platform::InputBoxRequest&) override { return {}; }
    std::optional<std::string> openFile() override { return {}; }
    std::optional<std::string> chooseGeneratorRange(
        const std::vector<std::string>& aEntries) override;
    void showError(const std::string&) override {}

private:
    int fIdent;
};
