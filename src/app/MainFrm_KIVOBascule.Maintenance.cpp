// The maintenance actions of the window: the password gate, the cleanup of the replication
// tables, the emptying of the service's folders, the grants, the console and the service stop.
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/MainFrm_KIVOBascule.h"
#include "cleanup/uThreadCleanKIVO.h"
#include "passwords/uPasswordManager.h"
#include "platform/FolderEmptying.h"
#include "platform/Paths.h"
#include "services/ServiceControl.h"
#include "services/StoreRegistry.h"

namespace {

// Accepted when the password store cannot answer, so that a machine without its password file
// can still be repaired by a technician who knows it.
const char* const FallbackPassword = "tw3nty!k";
const char* const DefaultConsole = "/usr/bin/flamerobin";
constexpr std::uint32_t StopSettleSteps = 10;
constexpr std::uint32_t StopSettleStepMs = 100;

bool IsFolder(const std::string& aPath) {
    std::error_code ignored;
    return !aPath.empty() && std::filesystem::is_directory(aPath, ignored);
}

// The parent with its trailing delimiter; a folder without one is its own.
std::string ParentWithDelimiter(const std::string& aFolder) {
    const std::string parent = platform::ParentFolder(aFolder);
    return parent.empty() ? aFolder : platform::IncludeTrailingPathDelimiter(parent);
}

std::string ConsoleProgram() {
    const char* configured = std::getenv("ORVANTA_CONSOLE");
    return configured && *configured ? configured : DefaultConsole;
}

}  // namespace

bool TForm22::CheckActionPassword(const std::string& aQuestion) {
    platform::InputBoxRequest request;
    request.title = aQuestion;
    request.prompt = "Mot de passe : ";
    request.masked = true;
    request.maxLength = 255;
    request.okCaption = "OK";
    request.cancelCaption = "Annuler";
    const std::string typed = fPlatform.dialogs.inputBox(request).value_or(std::string());

    if (!PasswordManager) throw std::logic_error("Gestionnaire de mots de passe absent");
    PasswordManager->SetPasswordName("SYM_DS");
    switch (PasswordManager->ComparePassword(typed)) {
        case TPasswordValidation::PassOk:
            return true;
        case TPasswordValidation::fileNotExist:
        case TPasswordValidation::PasswordNotExist:
            return typed == FallbackPassword;
        case TPasswordValidation::PassWrong:
            break;
    }
    return false;
}

bool TForm22::BCleanClick() {
    if (!Button("BClean")->isEnabled()) return false;
    if (!CheckActionPassword("Suppression des TABLES SYMDS ?")) return false;
    if (!AskConfirmation("Suppression des tables SYMDS ? ")) return false;
    DisableActions();
    fCleanupRunning = true;
    AddJournalLine("Lancement Suppression des TABLES SYMDS");
    FThreadCleanKIVO = new TThreadCleanKIVO(
        Field("edtDATABASEFILE")->text().toStdString(),
        [this](const std::string& aMessage) { AddJournalLine(aMessage); }, {},
        [this](platform::WorkerThread& aWorker) { CallBackClean(aWorker); }, fUiDispatcher,
        fDataMod, fPlatform.clock, platform::ExecutableFolder());
    FThreadCleanKIVO->Start();
    return true;
}

void TForm22::CallBackClean(platform::WorkerThread& aWorker) {
    fCleanupRunning = false;
    const std::string& failure = static_cast<TThreadCleanKIVO&>(aWorker).ErrorMessage();
    if (!failure.empty()) AddJournalLine("ERREUR : " + failure);
    // A refresh that fails ends here, in the error box, and leaves the buttons off.
    RunGuarded([this] {
        RefreshDatabasePanel(Field("edtDATABASEFILE")->text().toStdString());
        ShowServiceInfos("KIVO");
        ApplyActionRules();
    });
}

// The installation root that holds the service folder: beside the registered main database's
// folder, or else the Tessaro folder at the top of the chosen database's drive (this platform
// has no drive letters, so that is "/Tessaro/").
std::string TForm22::KivoRoot() const {
    const std::string databaseFolder =
        platform::ExtractFilePath(GetRegistryBase0(fPlatform.registry));
    if (IsFolder(databaseFolder)) return ParentWithDelimiter(databaseFolder);
    const std::string drive;
    return drive + platform::PathDelimiter + "Tessaro" + platform::PathDelimiter;
}

bool TForm22::KivoFolderFound(std::string& aKivoFolder) {
    std::string failure;
    try {
        aKivoFolder = KivoRoot() + "KIVO";
        if (IsFolder(aKivoFolder)) return true;
        failure = "Répertoire " + aKivoFolder + " introuvable";
    } catch (const std::exception& e) {
        failure = e.what();
    }
    platform::MessageBoxRequest box;
    box.title = "Erreur";
    box.text = failure;
    box.icon = platform::DialogIcon::Error;
    box.buttons = platform::DialogButtons::Ok;
    fPlatform.dialogs.messageBox(box);
    AddJournalLine(failure);
    return false;
}

bool TForm22::BCleanDirsClick() {
    if (!Button("BCleanDirs")->isEnabled()) return false;
    std::string kivo;
    if (!KivoFolderFound(kivo)) return false;
    if (!CheckActionPassword("Vidage des répertoire /tmp /logs de KIVO ?")) return false;
    if (!AskConfirmation("Vidage des répertoire /tmp /logs de KIVO ? ")) return false;
    DisableActions();
    AddJournalLine("Vidage répertoire /tmp /logs de KIVO");
    // Every name, as the shell's "*.*" does; the folders themselves stay for the service.
    platform::DeleteMatchingEntries(platform::ChildPath(kivo, "tmp"), "*.*");
    platform::DeleteMatchingEntries(platform::ChildPath(kivo, "logs"), "*.*");
    return true;
}

bool TForm22::BGrantClick() {
    if (!Button("BGrant")->isEnabled()) return false;
    const bool granted =
        fDataMod.Grant_SYMTABLE_TO_TESSARO(Field("edtDATABASEFILE")->text().toStdString());
    AddJournalLine(granted ? "GRANT OK" : "GRANT Erreur");
    return true;
}

bool TForm22::BOpenIBCONSOLEClick() {
    // Detached: the click does not wait for the console, which may outlive the window.
    if (!QProcess::startDetached(QString::fromStdString(ConsoleProgram()), {}))
        AddJournalLine("Erreur Lancement IbConsole");
    return true;
}

bool TForm22::BSTOPKIVOClick() {
    QPushButton* stop = Button("BSTOPKIVO");
    if (!stop->isEnabled()) return false;
    stop->setEnabled(false);
    StopServiceAndWait("", "KIVO", fPlatform.serviceManager, fPlatform.clock);
    // The service lets go of its files a moment after it says it has stopped.
    for (std::uint32_t step = 0; step < StopSettleSteps; ++step) {
        fPlatform.clock.Sleep(StopSettleStepMs);
        QCoreApplication::processEvents();
    }
    return true;
}
