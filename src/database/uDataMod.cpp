#include "database/uDataMod.h"

#include <fmt/format.h>

TDataMod::TDataMod(ib::Client& aClient) : fClient(aClient) {}

std::unique_ptr<ib::Connection> TDataMod::getNewConnexion(const std::string& aRef) {
    if (!fRegistry.Find(aRef)) {
        // A path holding "@" registers a definition under another name than aRef, so the
        // connection fails at attach time, as any unreachable database does.
        const std::vector<std::string> pieces = SplitAt(aRef, '@');
        CreateInFDManager(pieces.empty() ? std::string() : pieces[0],
                          pieces.size() < 2 ? std::string() : pieces[1]);
    }
    return fClient.newConnection([this, aRef] {
        const std::optional<TConnectionDef> def = fRegistry.Find(aRef);
        if (!def) throw ib::Error(fmt::format("Définition de connexion inconnue : {}", aRef));
        return ConnectionParamsOf(*def);
    });
}

std::unique_ptr<ib::Query> TDataMod::getNewQuery(ib::Connection& aConnection,
                                                 ib::Transaction* aTrans) {
    return std::make_unique<ib::Query>(aConnection, aTrans);
}

std::unique_ptr<ib::Transaction> TDataMod::getNewTransaction(ib::Connection& aConnection) {
    return aConnection.newTransaction();
}

void TDataMod::CreateInFDManager(const std::string& aUser, const std::string& aFile) {
    fRegistry.Add(MakeConnectionDef(aUser, aFile));
}

void TDataMod::FreeInfFDManager(const std::string& aRef) { fRegistry.Remove(aRef); }
