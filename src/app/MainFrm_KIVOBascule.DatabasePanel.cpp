// The database panel: how the chosen store database identifies itself, and whether its id
// generator is safe.
#include <fmt/format.h>

#include <QLineEdit>
#include <filesystem>
#include <system_error>

#include "app/DisplayFormats.h"
#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"

namespace {

// A folder, a pipe or a device is no database file: choosing one changes nothing, as a
// missing file does. Links are followed.
bool IsRegularFile(const std::string& aPath) {
    std::error_code error;
    return std::filesystem::is_regular_file(aPath, error);
}

std::vector<std::string> BaseLines(const TBases& aBases) {
    std::vector<std::string> lines;
    for (const TBase& base : aBases)
        lines.push_back(fmt::format("{} ({}) {}", base.BAS_SENDER, base.BAS_IDENT, base.BAS_PLAGE));
    return lines;
}

}  // namespace

void TForm22::RefreshDatabasePanel(const std::string& aPath) {
    if (!IsRegularFile(aPath)) return;
    TDossierInfos infos;
    infos.Init();
    infos.DatabaseFile = Field("edtDATABASEFILE")->text().toStdString();
    fDataMod.Ouverture_IBFile(infos);
    FBases = BaseLines(infos.ListBases);

    SetText("edtDOSSIER", infos.Nom);
    SetText("edtNodeCalcSender", MakeNodeName(infos.BAS_SENDER));
    SetText("edtNodeIdentity", "");
    try {
        SetText("edtNodeIdentity", fDataMod.KivoGetNodeIdentity(aPath));
        SetFieldColour(Field("edtNodeIdentity"), FieldColour::Normal);
    } catch (const std::exception& e) {
        AddJournalLine(e.what());
        SetFieldColour(Field("edtNodeIdentity"), FieldColour::Yellow);
    }
    SetText("edtSENDER", infos.BAS_SENDER);
    SetText("edtPLAGE", infos.BAS_PLAGE);
    SetText("edtGENERAL_ID", NumberDisplay(infos.GENERAL_ID));
    SetText("edtIDENT", std::to_string(infos.BAS_IDENT));
    CheckGeneralId(infos);

    ShowMovement(fDataMod.KivoCheck_LAST_MVT(infos.DatabaseFile, "0"), "edtK");
    ShowMovement(
        fDataMod.KivoCheck_LAST_MVT(infos.DatabaseFile, Field("edtIDENT")->text().toStdString()),
        "edtLK");
}

// Both bounds belong to the range. A failure of the key check is not caught: it ends the
// action and reaches the error box.
void TForm22::CheckGeneralId(const TDossierInfos& aInfos) {
    QLineEdit* generalId = Field("edtGENERAL_ID");
    SetFieldColour(generalId, FieldColour::Normal);
    const std::optional<Plage> plage = ParsePlage(aInfos.BAS_PLAGE);
    const std::optional<IdBounds> bounds = plage ? PlageIdBounds(*plage) : std::nullopt;
    if (!bounds) {
        AddJournalLine(fmt::format("Plage \"{}\" illisible : GENERAL_ID n'est pas contrôlé",
                                   aInfos.BAS_PLAGE));
        return;
    }
    // The generator is compared on its low 32 bits, as ids are 32-bit numbers.
    const auto current = static_cast<std::int32_t>(static_cast<std::uint32_t>(aInfos.GENERAL_ID));
    if (current < bounds->Min || current > bounds->Max) {
        SetFieldColour(generalId, FieldColour::Red);
        AddJournalLine("Attention GENERAL_ID pas dans la bonne plage");
    }
    if (!fDataMod.KivoCheck_K_FREE(aInfos.DatabaseFile, current, bounds->Max)) {
        SetFieldColour(generalId, FieldColour::Red);
        AddJournalLine(
            "Attention GENERAL_ID et K sont incompatible : il va y avoir des DUPLICATE K_ID");
    }
}

void TForm22::ShowMovement(const TMvtRozi& aMovement, const char* aPrefix) {
    const std::string prefix = aPrefix;
    SetText((prefix + "ID").c_str(), NumberDisplay(aMovement.K_ID));
    SetText((prefix + "RHID").c_str(), NumberDisplay(aMovement.KRH_ID));
    SetText((prefix + "VERSION").c_str(), NumberDisplay(aMovement.K_VERSION));
    SetText((prefix + "INSERTED").c_str(), DateDisplay(aMovement.K_INSERTED));
    SetText((prefix + "UPDATED").c_str(), DateDisplay(aMovement.K_UPDATED));
    SetText((prefix + "DELETED").c_str(), DateDisplay(aMovement.K_DELETED));
}
