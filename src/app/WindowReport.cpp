#include "app/WindowReport.h"

#include <QLineEdit>
#include <QPushButton>
#include <nlohmann/json.hpp>

#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"

namespace {

nlohmann::ordered_json fieldsOf(const TForm22& aWindow) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const QLineEdit* field : aWindow.findChildren<QLineEdit*>()) {
        if (!field->isReadOnly() || field->objectName().isEmpty()) continue;
        fields[field->objectName().toStdString()] = {
            {"text", field->text().toStdString()},
            {"color", FieldColourName(FieldColourOf(field))}};
    }
    return fields;
}

nlohmann::ordered_json buttonsOf(const TForm22& aWindow) {
    nlohmann::ordered_json buttons = nlohmann::ordered_json::object();
    for (const QPushButton* button : aWindow.findChildren<QPushButton*>()) {
        if (button->objectName().isEmpty()) continue;
        // The window may never be shown, so visibility is what it would be once shown.
        buttons[button->objectName().toStdString()] = {{"enabled", button->isEnabled()},
                                                       {"visible", !button->isHidden()}};
    }
    return buttons;
}

}  // namespace

std::string WindowReportJson(const TForm22& aWindow) {
    nlohmann::ordered_json report;
    report["caption"] = aWindow.windowTitle().toStdString();
    report["fields"] = fieldsOf(aWindow);
    report["buttons"] = buttonsOf(aWindow);
    report["bases"] = aWindow.Bases();
    report["journal"] = aWindow.JournalLines();
    if (aWindow.FirstFailure()) report["error"] = *aWindow.FirstFailure();
    // Text read from files and old databases may hold any byte: it is replaced, never fatal.
    return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
