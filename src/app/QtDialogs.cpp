/*
 * Serves the platform dialog requests with Qt dialogs, each run modally by exec() over fOwner.
 * messageBox turns the request's icon and button set into Qt values through qtIcon and buttonsOf,
 * then maps the clicked standard button back to a DialogResult. inputBox configures a QInputDialog
 * and, when masked, swaps in a style that shows asterisks. openFile uses Qt's own file dialog, and
 * chooseGeneratorRange hands the entries to ShowRangeChoiceDialog.
 */
#include "app/QtDialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <vector>

#include "app/ChoixGenerateurFrm.h"

using platform::DialogButtons;
using platform::DialogIcon;
using platform::DialogResult;

namespace {

// Error becomes Qt's Critical icon; None, and any value not listed, falls through to NoIcon.
QMessageBox::Icon qtIcon(DialogIcon icon) {
    switch (icon) {
        case DialogIcon::Information:
            return QMessageBox::Information;
        case DialogIcon::Question:
            return QMessageBox::Question;
        case DialogIcon::Warning:
            return QMessageBox::Warning;
        case DialogIcon::Error:
            return QMessageBox::Critical;
        case DialogIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// The order is relied on: request.defaultButton indexes this list, and its last pair is the escape
// button and the fallback answer. Ok, and any value not listed, gives a single OK.
std::vector<std::pair<QMessageBox::StandardButton, DialogResult>> buttonsOf(DialogButtons buttons) {
    switch (buttons) {
        case DialogButtons::OkCancel:
            return {{QMessageBox::Ok, DialogResult::Ok},
                    {QMessageBox::Cancel, DialogResult::Cancel}};
        case DialogButtons::YesNo:
            return {{QMessageBox::Yes, DialogResult::Yes}, {QMessageBox::No, DialogResult::No}};
        case DialogButtons::Ok:
            break;
    }
    return {{QMessageBox::Ok, DialogResult::Ok}};
}

// Masked entries show "*" for each character, whatever bullet the platform's style prefers.
class AsteriskPasswordStyle final : public QProxyStyle {
public:
    // Only the password-character hint is replaced; every other hint goes to the wrapped platform
    // style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Without an inner line edit the dialog keeps the style's own bullet.
void ShowStarsWhenMasked(QInputDialog& dialog) {
    QLineEdit* edit = dialog.findChild<QLineEdit*>();
    if (!edit) return;
    auto* style = new AsteriskPasswordStyle;
    style->setParent(edit);  // a widget does not own the style it is given
    edit->setStyle(style);
}

}  // namespace

DialogResult QtDialogs::messageBox(const platform::MessageBoxRequest& request) {
    // Made with NoButton, so only the buttons added from buttonsOf appear.
    QMessageBox box(qtIcon(request.icon), QString::fromStdString(request.title),
                    QString::fromStdString(request.text), QMessageBox::NoButton, fOwner);
    const auto buttons = buttonsOf(request.buttons);
    for (const auto& [standard, result] : buttons) box.addButton(standard);
    // Example: YesNo with defaultButton 1 makes No the default; an index of 2 or more leaves the
    // default to Qt.
    const auto defaultIndex = std::size_t(request.defaultButton);
    if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex].first);
    // Closing the box answers with its last button: Cancel, No, or the lone OK.
    box.setEscapeButton(buttons.back().first);
    // For a standard button, exec() returns that button's StandardButton value, which the loop
    // below matches.
    const int answer = box.exec();
    for (const auto& [standard, result] : buttons)
        if (answer == standard) return result;
    return buttons.back().second;
}

std::optional<std::string> QtDialogs::inputBox(const platform::InputBoxRequest& request) {
    QInputDialog dialog(fOwner);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QString::fromStdString(request.prompt));
    dialog.setTextEchoMode(request.masked ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(QString::fromStdString(request.okCaption));
    dialog.setCancelButtonText(QString::fromStdString(request.cancelCaption));
    if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMaxLength(request.maxLength);
    if (request.masked) ShowStarsWhenMasked(dialog);
    // Cancel, Escape or closing the dialog gives nullopt; an accepted empty entry gives an empty
    // string.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

// Qt's own dialog in "any file" mode takes a typed name that does not exist yet; the opening
// mode keeps its accept button an open button.
std::optional<std::string> QtDialogs::openFile() {
    QFileDialog dialog(fOwner);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Cancelled, or accepted with nothing selected, gives nullopt; otherwise the first selected
    // path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

void QtDialogs::showError(const std::string& message) {
    QMessageBox::critical(fOwner, QString(), QString::fromStdString(message));
}

std::optional<std::string> QtDialogs::chooseGeneratorRange(
    const std::vector<std::string>& aEntries) {
    // fOwner is passed as the parent; it is null if no owner was set or the owner was deleted.
    return ShowRangeChoiceDialog(fOwner, aEntries);
}
