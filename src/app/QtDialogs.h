// The real dialogs, shown modal over the main window.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/Dialogs.h"

// Dialogs are parented to the widget given to setOwner; before that call, or once that widget is
// deleted, the QPointer fOwner is null and the Qt dialogs built here get no parent.
class QtDialogs final : public platform::Dialogs {
public:
    void setOwner(QWidget* owner) { fOwner = owner; }

    platform::DialogResult messageBox(const platform::MessageBoxRequest& request) override;
    std::optional<std::string> inputBox(const platform::InputBoxRequest& request) override;
    std::optional<std::string> openFile() override;
    std::optional<std::string> chooseGeneratorRange(
        const std::vector<std::string>& aEntries) override;
    void showError(const std::string& message) override;

private:
    QPointer<QWidget> fOwner;
};
