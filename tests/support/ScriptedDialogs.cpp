/*
 * Each dialog call first records its request, then takes the next prepared answer from its own
 * queue. When that queue is empty, the call cancels: no text, no file, no entry, or the cancelling
 * button for the request's buttons.
 */
#include "ScriptedDialogs.h"

namespace testsupport {
namespace {

// An empty queue returns the fallback and stays empty, so answers are used strictly in the order
// they were prepared, one per call.
template <typename T, typename Fallback>
T takeFront(std::deque<T>& answers, Fallback fallback) {
    if (answers.empty()) return fallback;
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

}  // namespace

platform::DialogResult ScriptedDialogs::messageBox(const platform::MessageBoxRequest& request) {
    messageRequests.push_back(request);
    return takeFront(messageAnswers, platform::CancellingAnswer(request.buttons));
}

std::optional<std::string> ScriptedDialogs::inputBox(const platform::InputBoxRequest& request) {
    inputRequests.push_back(request);
    return takeFront(inputAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogs::openFile() {
    ++fileRequests;
    return takeFront(fileAnswers, std::optional<std::string>());
}

std::optional<std::string> ScriptedDialogs::chooseGeneratorRange(
    const std::vector<std::string>& aEntries) {
    rangeRequests.push_back(aEntries);
    return takeFront(rangeAnswers, std::optional<std::string>());
}

}  // namespace testsupport
