#include "database/uDataMod.h"

#include <fmt/format.h>

TDataMod::TDataMod(ib::Client& aClient) : fClient(aClient) {}

// The connection takes its parameters from the definition now, so a definition removed by
// another thread afterwards cannot break a connection already handed out.
std::unique_ptr<ib::Connection> TDataMod::getNewConnexion(const std::string& aRef) {
    std::optional<ConnectionDef> def = fRegistry.Find(aRef);
    if (!def) {
        const std::vector<std::string> pieces = SplitAt(aRef, '@');
        ConnectionDef registered = MakeConnectionDef(pieces.empty() ? std::string() : pieces[0],
                                                     pieces.size() < 2 ? std::string() : pieces[1]);
        fRegistry.Add(registered);
        // A path holding "@" registers a definition under another name than aRef: the
        // connection then fails at attach time, as any unreachable database does.
        if (registered.Name == aRef) def = std::move(registered);
    }
    if (!def)
        return fClient.newConnection([aRef]() -> ib::ConnectionParams {
            throw ib::Error(fmt::format("Définition de connexion inconnue : {}", aRef));
        });
    return fClient.newConnection(ConnectionParamsOf(*def));
}

std::unique_ptr<ib::Connection> TDataMod::getNewReadOnlyConnexion(const std::string& aRef) {
    std::unique_ptr<ib::Connection> connection = getNewConnexion(aRef);
    connection->setReadOnly(true);
    return connection;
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

void TDataMod::FreeInfFDManager(const std::string& aRef) {
    fRegistry.Remove(aRef);
}
