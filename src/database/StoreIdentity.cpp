/*
 * Reads a store database's identity for the panel and its replication node name. Ouverture_IBFile
 * runs the readers in order on one read-only query, and each one closes the previous result before
 * it sets its text. ReadOwnBase needs the BAS_IDENT that ReadBaseIdent stored first. Any failure
 * stops the chain and clears Isok, but keeps the fields already read. KivoGetNodeIdentity passes
 * on a duplicate identity and an unknown table as errors, and turns any other failure into an
 * empty name.
 */
#include <fmt/format.h>

#include "database/uDataMod.h"
#include "platform/text/TextCase.h"

namespace {

class MultipleIdentities : public DataModError {
public:
    MultipleIdentities() : DataModError("Plusieurs identités Extrêment GRAVE !") {}
};

// Text that the field value refuses as a 32-bit integer gives -1, the default of TBase::BAS_IDENT,
// instead of ending the whole read of bases.
std::int32_t IntegerOrMinusOne(const std::string& aText) {
    try {
        return ib::FieldValue::text(aText).asInt32();
    } catch (const ib::Error&) {
        return -1;
    }
}

void ReadVersion(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.setSqlLines({"SELECT * FROM GENVERSION ORDER BY VER_DATE DESC ROWS 1"});
    aQuery.open();
    if (!aQuery.isEmpty()) aInfos.Version = aQuery.field("VER_VERSION").asString();
}

void ReadRegistrationUrl(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.close();
    aQuery.setSqlLines({"SELECT * FROM GENPARAM JOIN K ON K_ID=PRM_ID AND K_ENABLED=1 ",
                        " WHERE PRM_TYPE=80 AND PRM_CODE=1                            "});
    aQuery.open();
    if (!aQuery.isEmpty()) aInfos.RegistrationUrl = aQuery.field("PRM_STRING").asString();
}

void ReadBaseIdent(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.close();
    aQuery.setSqlLines({"SELECT * FROM GENPARAMBASE WHERE PAR_NOM=:NOM"});
    aQuery.setParam("NOM", "IDGENERATEUR");
    aQuery.open();
    // PAR_STRING holds text, and asInt32 can throw here, which ends the chain with Isok false.
    if (!aQuery.isEmpty()) aInfos.BAS_IDENT = aQuery.field("PAR_STRING").asInt32();
}

// The generator is read, not incremented.
void ReadGeneralId(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.close();
    aQuery.setSqlLines({"SELECT GEN_ID(GENERAL_ID,0) FROM RDB$DATABASE "});
    aQuery.open();
    // Only a single row sets GENERAL_ID; otherwise it keeps the value it had.
    if (aQuery.recordCount() == 1) aInfos.GENERAL_ID = aQuery.field(0).asInt64();
}

void ReadOwnBase(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.close();
    aQuery.setSqlLines({"SELECT BAS_GUID, BAS_SENDER, BAS_PLAGE ", " FROM   GENBASES       ",
                        "  JOIN K ON (K_ID = BAS_ID AND K_ENABLED = 1)",
                        "  WHERE BAS_IDENT=:BASIDENT "});
    // When ReadBaseIdent found no row, BAS_IDENT is still -1, so the text "-1" is looked up.
    aQuery.setParam("BASIDENT", std::to_string(aInfos.BAS_IDENT));
    aQuery.open();
    if (aQuery.isEmpty()) return;
    aInfos.BAS_GUID = aQuery.field(0).asString();
    aInfos.BAS_SENDER = aQuery.field(1).asString();
    aInfos.BAS_PLAGE = aQuery.field(2).asString();
}

TBase OtherBaseOf(const ib::Query& aQuery) {
    TBase base;
    base.BAS_SENDER = aQuery.field("BAS_SENDER").asString();
    // SYM_NODE is built from the sender just read, so this line must stay after it.
    base.SYM_NODE = MakeNodeName(base.BAS_SENDER);
    base.BAS_IDENT = IntegerOrMinusOne(aQuery.field("BAS_IDENT").asString());
    base.BAS_GUID = aQuery.field("BAS_GUID").asString();
    base.BAS_CENTRALE = aQuery.field("BAS_CENTRALE").asString();
    base.BAS_PLAGE = aQuery.field("BAS_PLAGE").asString();
    return base;
}

// The central base (identifier "0") names the dossier; every other base is listed.
void ReadBases(ib::Query& aQuery, TDossierInfos& aInfos) {
    aQuery.close();
    aQuery.setSqlLines(
        {"SELECT BAS_SENDER , BAS_IDENT, BAS_NOMPOURNOUS, BAS_CENTRALE, BAS_GUID, BAS_PLAGE ",
         " FROM   GENBASES       ", "  JOIN K ON (K_ID = BAS_ID AND K_ENABLED = 1)",
         "  WHERE BAS_IDENT<>'' "});
    aQuery.open();
    for (; !aQuery.eof(); aQuery.next()) {
        // Only the central base sets Isok, so without a row of ident "0" the dossier stays not ok
        // even when every read succeeds.
        if (aQuery.field("BAS_IDENT").asString() == "0") {
            aInfos.Nom = platform::LowerAscii(aQuery.field("BAS_NOMPOURNOUS").asString());
            aInfos.Isok = true;
        } else {
            aInfos.ListBases.push_back(OtherBaseOf(aQuery));
        }
    }
}

std::string ReadNodeIdentity(TDataMod& aDataMod, const std::string& aDatabase) {
    const auto connection = aDataMod.getNewReadOnlyConnexion(SysdbaKey(aDatabase));
    const auto query = aDataMod.getNewQuery(*connection);
    query->setSqlLines({"SELECT NODE_ID FROM SYM_NODE_IDENTITY "});
    query->open();
    // A duplicate identity gets its own type so that KivoGetNodeIdentity can rethrow it instead of
    // returning an empty name.
    if (query->recordCount() > 1) throw MultipleIdentities();
    std::string nodeId = query->field("NODE_ID").asString();
    query->close();
    return nodeId;
}

}  // namespace

void TDataMod::Ouverture_IBFile(TDossierInfos& ADossierInfos) {
    try {
        const auto connection = getNewReadOnlyConnexion(SysdbaKey(ADossierInfos.DatabaseFile));
        const auto query = getNewQuery(*connection);
        ReadVersion(*query, ADossierInfos);
        ReadRegistrationUrl(*query, ADossierInfos);
        ReadBaseIdent(*query, ADossierInfos);
        ReadGeneralId(*query, ADossierInfos);
        ReadOwnBase(*query, ADossierInfos);
        ReadBases(*query, ADossierInfos);
        query->close();
    } catch (const std::exception&) {
        // The panel shows whatever was read before the failure; Isok tells it was incomplete.
        ADossierInfos.Isok = false;
    }
}

std::string TDataMod::KivoGetNodeIdentity(const std::string& ABaseDonnees) {
    try {
        return ReadNodeIdentity(*this, ABaseDonnees);
    } catch (const MultipleIdentities&) {
        throw;
    } catch (const std::exception& e) {
        // The engine's message text is matched. A missing table becomes a DataModError that names
        // it, and every other failure yields an empty name.
        if (std::string_view(e.what()).find("Table unknown") != std::string_view::npos)
            throw DataModError("KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue");
        return {};
    }
}
