/*
 * Answers every message box with the cancelling answer of its buttons.
 */
#include "app/HeadlessDialogs.h"

platform::DialogResult HeadlessDialogs::messageBox(const platform::MessageBoxRequest& request) {
    return platform::CancellingAnswer(request.buttons);
}
