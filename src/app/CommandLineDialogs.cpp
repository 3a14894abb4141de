#include "app/CommandLineDialogs.h"

#include <algorithm>

#include "platform/text/Utf8Text.h"

CommandLineDialogs::CommandLineDialogs(std::istream& aInput, bool aConfirm)
    : fInput(aInput), fConfirm(aConfirm) {}

platform::DialogResult CommandLineDialogs::messageBox(const platform::MessageBoxRequest& request) {
    // A lone OK (an error box) has nothing to decide; a question is answered as asked.
    if (!fConfirm || request.buttons == platform::DialogButtons::Ok)
        return platform::CancellingAnswer(request.buttons);
    return request.buttons == platform::DialogButtons::YesNo ? platform::DialogResult::Yes
                                                             : platform::DialogResult::Ok;
}

std::optional<std::string> CommandLineDialogs::inputBox(const platform::InputBoxRequest& request) {
    if (!fFirstLine) {
        std::string line;
        if (!std::getline(fInput, line)) line.clear();  // no line at all: nothing typed
        if (!line.empty() && line.back() == '\r') line.pop_back();
        fFirstLine = line;
    }
    return platform::FirstUtf8Characters(*fFirstLine, std::size_t(std::max(request.maxLength, 0)));
}
