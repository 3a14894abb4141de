#include "app/WindowClosing.h"

#include <QApplication>
#include <QDialog>

namespace {

void Dismiss(QWidget& aModal) {
    if (auto* dialog = qobject_cast<QDialog*>(&aModal))
        dialog->reject();
    else
        aModal.close();
}

}  // namespace

void CloseWindowAsItsUser(QWidget& aWindow) {
    // A box that refuses to go would otherwise keep this loop turning.
    for (QWidget* modal = QApplication::activeModalWidget(); modal;) {
        Dismiss(*modal);
        QWidget* next = QApplication::activeModalWidget();
        modal = next == modal ? nullptr : next;
    }
    aWindow.close();
}
