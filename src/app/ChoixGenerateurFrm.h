// The modal dialog in which the technician picks the base whose generators are analysed.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QPushButton;

class TFrm_ChoixGenerateur final : public QDialog {
    Q_OBJECT

public:
    explicit TFrm_ChoixGenerateur(QWidget* aOwner);

    // Adds an entry at its place in the list, sorted without regard to letter case.
    void AddEntry(const std::string& aEntry);
    // The ident of the selected entry, -1 when none is selected or it names none.
    int Ident() const;
    std::string SelectedEntry() const;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void PlaceControls(const QSize& aClientSize);
    void cbx_ChoixGenerateurChange();

    QComboBox* cbx_ChoixGenerateur;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Valider;
};

// Shows the dialog over aOwner with aEntries; the entry chosen, or
// none when the dialog was cancelled.
std::optional<std::string> ShowRangeChoiceDialog(QWidget* aOwner,
                                                 const std::vector<std::string>& aEntries);
