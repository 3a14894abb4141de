// The Show-generators action: a read-only analysis of the chosen database for one base of the
// store network, journaled as it goes.
#include "app/MainFrm_KIVOBascule.h"

#include <QLineEdit>
#include <QPushButton>

#include "generators/RangeChoice.h"
#include "generators/uThreadRecupGENERATEUR.h"

bool TForm22::BShowGENERATORSClick() {
    if (!Button("BShowGENERATORS")->isEnabled()) return false;
    platform::MessageBoxRequest information;
    information.title = "Informations";
    information.text =
        "Aucune modification ne sera faite dans la base.\r\n"
        "C'est juste pour avoir une idée des générateurs\r\n"
        "suivant les bases dans le log ci-dessous";
    information.icon = platform::DialogIcon::Information;
    fPlatform.dialogs.messageBox(information);
    const int ident = ShowChoixGenerateur(FBases);
    if (ident == -1) return false;
    AddJournalLine("Start");
    FRecupGENERATEUR = new TThreadRecupGENERATEUR(
        Field("edtDATABASEFILE")->text().toStdString(), std::to_string(ident),
        [this](const std::string& aMessage) { AddJournalLine(aMessage); }, {},
        [this](platform::WorkerThread& aWorker) { CallBackGEN(aWorker); }, fUiDispatcher,
        fDataMod, fPlatform.clock,
        generators::RulesFileUrl(generators::ConfiguredRulesHost()));
    FRecupGENERATEUR->Start();
    return true;
}

int TForm22::ShowChoixGenerateur(const std::vector<std::string>& aBases) {
    const std::optional<std::string> entry =
        fPlatform.dialogs.chooseGeneratorRange(generators::RangeChoiceEntries(aBases));
    return entry ? generators::IdentOfEntry(*entry) : -1;
}

void TForm22::CallBackGEN(platform::WorkerThread& aWorker) {
    const auto& analysis = static_cast<const TThreadRecupGENERATEUR&>(aWorker);
    if (!analysis.ErrorMessage().empty()) AddJournalLine("ERREUR : " + analysis.ErrorMessage());
    // A store name in a legacy code page must not cost the technician the whole line.
    AddJournalLine(" Générateurs : " +
                   analysis.JsonObj().dump(-1, ' ', false,
                                           nlohmann::ordered_json::error_handler_t::replace));
    // A cleanup started meanwhile keeps the buttons off until it completes.
    if (!fCleanupRunning) ApplyActionRules();
}
