#include "app/HeadlessDialogs.h"

platform::DialogResult HeadlessDialogs::messageBox(const platform::MessageBoxRequest& request) {
    switch (request.buttons) {
        case platform::DialogButtons::OkCancel:
            return platform::DialogResult::Cancel;
        case platform::DialogButtons::YesNo:
            return platform::DialogResult::No;
        case platform::DialogButtons::Ok:
            break;
    }
    return platform::DialogResult::Ok;
}
