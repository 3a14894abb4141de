// The modal dialogs of the user interface. Logic asks through this interface, so the program
// shows real dialogs while tests answer them without blocking.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class DialogIcon { None, Information, Question, Warning, Error };
enum class DialogButtons { Ok, OkCancel, YesNo };
enum class DialogResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string title;
    std::string text;
    DialogIcon icon = DialogIcon::None;
    DialogButtons buttons = DialogButtons::Ok;
    int defaultButton = 0;  // index of the default button, from the left
};

struct InputBoxRequest {
    std::string title;
    std::string prompt;
    bool masked = false;  // the entry shows placeholder characters
    int maxLength = 255;
    std::string okCaption = "OK";
    std::string cancelCaption = "Cancel";
};

// The answer of a box closed without choosing: its cancelling button, or OK when alone.
inline DialogResult CancellingAnswer(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::OkCancel:
            return DialogResult::Cancel;
        case DialogButtons::YesNo:
            return DialogResult::No;
        case DialogButtons::Ok:
            break;
    }
    return DialogResult::Ok;
}

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Closing the box counts as its cancelling button (Cancel or No), or OK for a lone OK.
    virtual DialogResult messageBox(const MessageBoxRequest& request) = 0;
    // The text entered, or none when cancelled.
    virtual std::optional<std::string> inputBox(const InputBoxRequest& request) = 0;
    // The path picked or typed, or none when cancelled; no filter, title or initial folder.
    virtual std::optional<std::string> openFile() = 0;
    // The base line picked among aEntries in the generator-range choice, or none when
    // cancelled. The list shows them sorted without regard to letter case.
    virtual std::optional<std::string> chooseGeneratorRange(
        const std::vector<std::string>& aEntries) = 0;
    // The top-level error box: the message of a failure that escaped an action.
    virtual void showError(const std::string& message) = 0;
};

}  // namespace platform
