// The service panel: the local replication service, its engine file, and whether that engine
// agrees with itself and with the chosen database.
#include <fmt/format.h>

#include <QLineEdit>
#include <stdexcept>

#include "app/FieldColours.h"
#include "app/MainFrm_KIVOBascule.h"
#include "platform/DirectorySearch.h"
#include "platform/text/TextCase.h"
#include "services/EngineFiles.h"
#include "services/NameValueFile.h"
#include "services/SymdsInventory.h"

namespace {

std::string WithoutTrailingSeparator(std::string aFolder) {
    while (aFolder.size() > 1 && aFolder.back() == '/') aFolder.pop_back();
    return aFolder;
}

}  // namespace

void TForm22::ShowServiceInfos(const std::string& aServiceName) {
    try {
        LoadSYMDSInfos(fPlatform.instrumentation);
        LoadDossierInfos();
        for (const TSYMDSInfos& service : ListSYMDSInfos)
            if (platform::SameTextIgnoringCase(service.ServiceName, aServiceName))
                ShowService(service);
    } catch (const std::exception& e) {
        AddJournalLine(std::string("ERROR : ") + e.what());
    }
}

void TForm22::ShowService(const TSYMDSInfos& aService) {
    QLineEdit* state = Field("edtKIVOEtat");
    SetText("edtKIVOEtat", aService.State);
    // Any state but a stopped one is an alert: the cleanups must not run beside the engine.
    SetFieldColour(state, aService.State == "Stopped" ? FieldColour::Normal : FieldColour::Red);
    SetText("edtKIVODIR", aService.Directory);

    const std::string folder = WithoutTrailingSeparator(aService.Directory);
    const std::vector<platform::DirectoryEntry> engines =
        platform::FindDirectoryEntries(folder + "/engines", "*.properties");
    // Without a match the previous file name stays, and is read again below.
    if (!engines.empty()) SetText("edtKIVOPropFile", engines.front().name);
    if (engines.size() > 1)
        throw std::runtime_error(
            fmt::format("Plusieurs fichiers .properties dans le répertoire '{}/engines'", folder));

    const std::string fileName = Field("edtKIVOPropFile")->text().toStdString();
    const NameValueFile engine = ReadNameValueFile(folder + "/engines/" + fileName);
    SetText("edtKIVONode", engine.Value("external.id"));
    SetText("edtKIVOGroup", engine.Value("group.id"));
    CheckEngineNode();
    CheckEngineFile(engine, fileName);
}

void TForm22::CheckEngineNode() {
    QLineEdit* computed = Field("edtNodeCalcSender");
    QLineEdit* declared = Field("edtKIVONode");
    const FieldColour colour =
        computed->text() == declared->text() ? FieldColour::Normal : FieldColour::Red;
    SetFieldColour(computed, colour);
    SetFieldColour(declared, colour);
}

// The engine's file is named after the engine, and the engine after its group and node.
void TForm22::CheckEngineFile(const NameValueFile& aEngine, const std::string& aFileName) {
    const std::string name = aEngine.Value("engine.name");
    const bool fileNamed = aFileName == name + ".properties";
    const bool engineNamed = name == aEngine.Value("group.id") + "-" + aEngine.Value("external.id");
    if (!fileNamed || !engineNamed)
        throw std::runtime_error(fmt::format("Erreur dans le fichier '{}/engines'", aFileName));
}
