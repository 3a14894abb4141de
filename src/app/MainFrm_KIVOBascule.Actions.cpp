// The journal, the confirmation box, the enabling rules and the choose-database action.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <system_error>

#include "app/DisplayFormats.h"
#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"
#include "platform/Paths.h"
#include "platform/text/TextCase.h"

namespace {

// Compares in ASCII without regard to case, so "tessaro.ib" and "Tessaro.Ib" match too.
bool IsHeadOfficeFileName(const std::string& aFileName) {
    return platform::UpperAscii(aFileName) == "TESSARO.IB";
}

// The head office's database holds the replication settings of every node. It is recognised
// by the name written, on a remote Windows server too, and by the file a local link leads to.
bool NamesHeadOfficeDatabase(const std::string& aPath) {
    // Takes the name part of the path as written, whatever separator it uses.
    if (IsHeadOfficeFileName(platform::ExtractFileNameOfAnyPlatform(aPath))) return true;
    std::error_code error;
    // canonical fails for a path that does not exist on this machine, such as one on a remote
    // server; only the written name counts then.
    const std::filesystem::path resolved = std::filesystem::canonical(aPath, error);
    return !error && IsHeadOfficeFileName(resolved.filename().string());
}

}  // namespace

void TForm22::AddJournalLine(const std::string& aMessage) {
    // The dated line goes to fJournal and mLOG. The trace, when routed, gets the bare message
    // without the date prefix.
    const std::string line = JournalLine(aMessage, platform::NowAsDateTime());
    fJournal.push_back(line);
    mLOG->appendPlainText(QString::fromStdString(line));
    if (fPlatform.traceJournalLine) fPlatform.traceJournalLine(aMessage);
}

bool TForm22::AskConfirmation(const std::string& aQuestion) {
    platform::MessageBoxRequest request;
    request.title = "Confirmation";
    request.text = aQuestion;
    request.icon = platform::DialogIcon::Question;
    request.buttons = platform::DialogButtons::OkCancel;
    request.defaultButton = 1;  // Cancel: a stray Enter must not confirm a destructive action
    return fPlatform.dialogs.messageBox(request) == platform::DialogResult::Ok;
}

void TForm22::DisableActions() {
    for (const char* name : {"BChoixBase", "BShowGENERATORS", "BClean", "BGrant", "BCleanDirs"})
        Button(name)->setEnabled(false);
}

// Each call first enables the buttons and then takes some back. A head-office database disables
// BClean and colours its field red. A service state that is neither empty nor "Stopped" disables
// BClean and BCleanDirs. Each refusal adds a journal line every time the rules run.
void TForm22::ApplyActionRules() {
    Button("BChoixBase")->setEnabled(true);
    Button("BShowGENERATORS")->setEnabled(true);
    // Emptying the folders needs the service folder in edtKIVODIR to be known.
    Button("BCleanDirs")->setEnabled(!Field("edtKIVODIR")->text().isEmpty());
    Button("BClean")->setEnabled(true);

    QLineEdit* database = Field("edtDATABASEFILE");
    if (NamesHeadOfficeDatabase(database->text().toStdString())) {
        AddJournalLine(
            "Interdiction de nettoyer les TABLES SYMDS si le fichier est TESSARO.IB car trop "
            "dangereux (peut supprimer toute la configuration de la réplication sur tous les "
            "noeuds)");
        Button("BClean")->setEnabled(false);
        SetFieldColour(database, FieldColour::Red);
    }

    const QString state = Field("edtKIVOEtat")->text();
    if (!state.isEmpty() && state != "Stopped") {
        AddJournalLine("Interdiction de nettoyer les TABLES SYMDS si le service KIVO tourne");
        Button("BClean")->setEnabled(false);
        Button("BCleanDirs")->setEnabled(false);
    }
    Button("BGrant")->setEnabled(true);
}

void TForm22::BChoixBaseClick() {
    const std::optional<std::string> path = fPlatform.dialogs.openFile();
    if (!path) return;
    ChooseDatabase(*path);
}

void TForm22::ChooseDatabase(const std::string& aPath) {
    SetText("edtDATABASEFILE", aPath);
    // The panel is refreshed from the text the field now holds, not from aPath directly.
    RefreshDatabasePanel(Field("edtDATABASEFILE")->text().toStdString());
    // The rules read the service fields, so the service panel comes first.
    ShowServiceInfos("KIVO");
    ApplyActionRules();
}

// Exceptions not derived from std::exception are not caught here.
void TForm22::RunGuarded(const std::function<void()>& aAction) {
    try {
        aAction();
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    }
}

void TForm22::ReportFailure(const std::string& aMessage) {
    // Only the first failure of the run is kept; later ones are still traced and handed to
    // showError.
    if (!fFirstFailure) fFirstFailure = aMessage;
    if (fPlatform.traceFailure) fPlatform.traceFailure(aMessage);
    fPlatform.dialogs.showError(aMessage);
}
