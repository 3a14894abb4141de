// The real dialogs, answered as a person would: by typing into them and pressing their buttons.
#include "app/QtDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "TempDir.h"

namespace {

// Polls every 10 ms, up to 500 times, so a dialog that never shows is given up on after about 5 s.
constexpr int PollMs = 10;
constexpr int GiveUpAfterPolls = 500;

// Hands the modal dialog of type T to `aAnswer` once it shows; a dialog that never shows, or
// of another type, is rejected so that the test ends.
template <typename T>
void AnswerWhenShown(std::function<void(T&)> aAnswer, int aPollsLeft = GiveUpAfterPolls) {
    // Each retry schedules a new single shot. The shots run inside the event loop that the modal
    // dialog's exec enters, so the test can answer a call that blocks.
    QTimer::singleShot(PollMs, [aAnswer, aPollsLeft] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) return aAnswer(*dialog);
        if (aPollsLeft > 0) return AnswerWhenShown<T>(aAnswer, aPollsLeft - 1);
        // Rejecting lets the blocking call return so the test ends instead of hanging; when
        // nothing modal is shown, nothing is done.
        if (auto* other = qobject_cast<QDialog*>(modal)) other->reject();
    });
}

// Returns the first button with the role across every button box; gives nullptr if there is none
// or if it is not a QPushButton.
QPushButton* ButtonOfRole(QDialog& aDialog, QDialogButtonBox::ButtonRole aRole) {
    for (QDialogButtonBox* box : aDialog.findChildren<QDialogButtonBox*>())
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == aRole) return qobject_cast<QPushButton*>(button);
    return nullptr;
}

TEST(QtDialogsTest, TheOpenFileDialogTakesATypedNameThatDoesNotExist) {
    testsupport::TempDir dir;
    const QString typed = QString::fromStdString(dir.file("nouvelle base.fdb"));
    QString acceptCaption;
    AnswerWhenShown<QFileDialog>([&](QFileDialog& dialog) {
        // "fileNameEdit" is the name of the file name field in Qt's own, non-native file dialog,
        // which the test depends on.
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText(typed);
        QPushButton* accept = ButtonOfRole(dialog, QDialogButtonBox::AcceptRole);
        acceptCaption = accept->text();
        accept->click();
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.openFile(), typed.toStdString());
    // The '&' marks a keyboard mnemonic in the caption, so it is removed before comparing.
    EXPECT_EQ(acceptCaption.remove('&'), "Open");
}

TEST(QtDialogsTest, ACancelledOpenFileDialogAnswersNothing) {
    AnswerWhenShown<QFileDialog>([](QFileDialog& dialog) {
        dialog.findChild<QLineEdit*>("fileNameEdit")->setText("/tmp/a.fdb");
        ButtonOfRole(dialog, QDialogButtonBox::RejectRole)->click();
    });
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.openFile(), std::nullopt);
}

TEST(QtDialogsTest, AMaskedEntryShowsAStarForEachCharacter) {
    QString shown;
    AnswerWhenShown<QInputDialog>([&](QInputDialog& dialog) {
        QLineEdit* edit = dialog.findChild<QLineEdit*>();
        // "sécret" has six characters, é included, so a masked field shows six stars.
        edit->insert("sécret");
        shown = edit->displayText();
        ButtonOfRole(dialog, QDialogButtonBox::AcceptRole)->click();
    });
    platform::InputBoxRequest request;
    request.title = "Suppression des TABLES SYMDS ?";
    request.prompt = "Mot de passe : ";
    request.masked = true;
    QtDialogs dialogs;
    EXPECT_EQ(dialogs.inputBox(request), "sécret");
    EXPECT_EQ(shown, "******");
}

}  // namespace
