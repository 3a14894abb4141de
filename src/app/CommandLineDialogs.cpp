#include "app/CommandLineDialogs.h"

namespace {

// The first aCount characters of UTF-8 text, never cutting one in two.
std::string FirstCharacters(const std::string& aText, int aCount) {
    std::size_t end = 0;
    for (int taken = 0; end < aText.size() && taken < aCount; ++taken) {
        ++end;
        while (end < aText.size() && (static_cast<unsigned char>(aText[end]) & 0xC0) == 0x80) ++end;
    }
    return aText.substr(0, end);
}

}  // namespace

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
    return FirstCharacters(*fFirstLine, request.maxLength);
}
