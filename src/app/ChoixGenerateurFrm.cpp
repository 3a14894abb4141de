/*
 * Builds the fixed-size modal range-choice dialog by hand, with a non-editable combo box and
 * Annuler/Valider buttons kept at fixed distances from the edges. Entries are inserted in
 * case-insensitive order with nothing selected. Valider stays disabled until the combo box has a
 * current index. ShowRangeChoiceDialog fills a dialog on the stack, runs it modally and returns
 * the selected text only when the dialog was accepted.
 */
#include "app/ChoixGenerateurFrm.h"

#include <QComboBox>
#include <QPushButton>
#include <QResizeEvent>
#include <optional>

#include "generators/RangeChoice.h"

namespace {

constexpr int ClientWidth = 373;
constexpr int ClientHeight = 91;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Distances kept to the right and bottom edges when the dialog changes size.
constexpr int ListRightMargin = ClientWidth - (8 + 357);
// Right margins measured to each button's left edge: 373 - 209 = 164 for Annuler and 373 - 290 =
// 83 for Valider.
constexpr int CancelRightMargin = ClientWidth - 209;
constexpr int ValiderRightMargin = ClientWidth - 290;
// 91 - 58 = 33, so at the designed size the buttons' top edge is at 58.
constexpr int ButtonBottomMargin = ClientHeight - 58;

QPushButton* AddButton(QWidget* aParent, const char* aName, const char* aCaption) {
    auto* button = new QPushButton(QString::fromUtf8(aCaption), aParent);
    button->setObjectName(aName);
    // Enter presses only the default button, and only while it is enabled.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TFrm_ChoixGenerateur::TFrm_ChoixGenerateur(QWidget* aOwner)
    : QDialog(aOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("Frm_ChoixGenerateur");
    setWindowTitle(QString::fromUtf8("Choix de la plage de générateur"));
    setFont(QFont("Tahoma", 8));
    setFixedSize(ClientWidth, ClientHeight);

    cbx_ChoixGenerateur = new QComboBox(this);
    cbx_ChoixGenerateur->setObjectName("cbx_ChoixGenerateur");
    cbx_ChoixGenerateur->setEditable(false);
    Btn_Cancel = AddButton(this, "Btn_Cancel", "Annuler");
    Btn_Valider = AddButton(this, "Btn_Valider", "Valider");
    Btn_Valider->setDefault(true);
    // Valider starts disabled because the list starts with no selection; cbx_ChoixGenerateurChange
    // enables it once an entry is chosen.
    Btn_Valider->setEnabled(false);
    setTabOrder(cbx_ChoixGenerateur, Btn_Cancel);
    setTabOrder(Btn_Cancel, Btn_Valider);

    connect(cbx_ChoixGenerateur, &QComboBox::currentIndexChanged, this,
            &TFrm_ChoixGenerateur::cbx_ChoixGenerateurChange);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Valider, &QPushButton::clicked, this, &QDialog::accept);
    PlaceControls(size());
}

void TFrm_ChoixGenerateur::AddEntry(const std::string& aEntry) {
    const QString entry = QString::fromStdString(aEntry);
    // Linear insertion walks past every entry that compares less than or equal ignoring case, so
    // an equal entry goes after the existing one. For example, adding "b" to ["A","C"] inserts it
    // at index 1.
    int index = 0;
    while (index < cbx_ChoixGenerateur->count() &&
           QString::compare(cbx_ChoixGenerateur->itemText(index), entry, Qt::CaseInsensitive) <= 0)
        ++index;
    cbx_ChoixGenerateur->insertItem(index, entry);
    // Inserting into an empty list selects the entry; the technician must choose one himself.
    if (cbx_ChoixGenerateur->count() == 1) cbx_ChoixGenerateur->setCurrentIndex(-1);
}

int TFrm_ChoixGenerateur::Ident() const {
    return generators::IdentOfEntry(SelectedEntry());
}

std::string TFrm_ChoixGenerateur::SelectedEntry() const {
    // With no selection this returns an empty string, which Ident passes on to IdentOfEntry.
    if (cbx_ChoixGenerateur->currentIndex() < 0) return {};
    return cbx_ChoixGenerateur->currentText().toStdString();
}

void TFrm_ChoixGenerateur::resizeEvent(QResizeEvent* aEvent) {
    QDialog::resizeEvent(aEvent);
    PlaceControls(aEvent->size());
}

// The list keeps its distance to the right edge and the buttons theirs to the bottom-right
// corner, whatever the dialog's size.
void TFrm_ChoixGenerateur::PlaceControls(const QSize& aClientSize) {
    const int width = aClientSize.width();
    const int buttonTop = aClientSize.height() - ButtonBottomMargin;
    // At the designed width of 373, the list starts at x = 8 and spans 373 - 8 - 8 = 357 pixels.
    cbx_ChoixGenerateur->setGeometry(8, 19, width - 8 - ListRightMargin, 21);
    Btn_Cancel->setGeometry(width - CancelRightMargin, buttonTop, ButtonWidth, ButtonHeight);
    Btn_Valider->setGeometry(width - ValiderRightMargin, buttonTop, ButtonWidth, ButtonHeight);
}

void TFrm_ChoixGenerateur::cbx_ChoixGenerateurChange() {
    Btn_Valider->setEnabled(cbx_ChoixGenerateur->currentIndex() >= 0);
}

std::optional<std::string> ShowRangeChoiceDialog(QWidget* aOwner,
                                                 const std::vector<std::string>& aEntries) {
    TFrm_ChoixGenerateur dialog(aOwner);
    for (const std::string& entry : aEntries) dialog.AddEntry(entry);
    // A rejected dialog returns no entry; Valider is enabled only while an entry is selected.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.SelectedEntry();
}
