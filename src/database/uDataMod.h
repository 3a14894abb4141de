// The data module: connection definitions and the factory of connections and queries, and the
// reads and grants that the tool runs on a store database.
//
// Every operation opens its own connection and query and frees both before it returns;
// nothing is pooled. The registry of definitions is the one structure shared between threads.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "database/ConnectionDefinitions.h"
#include "database/uKivo.Types.h"
#include "platform/ib/InterBaseClient.h"

// A failure the data module reports in its own words.
class DataModError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDataMod {
public:
    explicit TDataMod(ib::Client& aClient = ib::firebirdClient());

    // A new, unattached connection bound to the definition named aRef ("USER@path"),
    // registering that definition first when it is missing. It attaches on first use.
    std::unique_ptr<ib::Connection> getNewConnexion(const std::string& aRef);
    // The same, for reads only: the engine refuses writes and its statements need no commit,
    // which spares the panel's reads an exchange each.
    std::unique_ptr<ib::Connection> getNewReadOnlyConnexion(const std::string& aRef);
    std::unique_ptr<ib::Query> getNewQuery(ib::Connection& aConnection,
                                           ib::Transaction* aTrans = nullptr);
    std::unique_ptr<ib::Transaction> getNewTransaction(ib::Connection& aConnection);
    void CreateInFDManager(const std::string& aUser, const std::string& aFile);
    void FreeInfFDManager(const std::string& aRef);
    const ConnectionRegistry& Registry() const { return fRegistry; }

    // Fills ADossierInfos from the database at ADossierInfos.DatabaseFile; never fails.
    void Ouverture_IBFile(TDossierInfos& ADossierInfos);
    // The replication node name stored in the database; empty when it cannot be read.
    std::string KivoGetNodeIdentity(const std::string& ABaseDonnees);
    // True when no key lies strictly between vCurrent and vFin; failures reach the caller.
    bool KivoCheck_K_FREE(const std::string& ABaseDonnees, std::int32_t vCurrent,
                          std::int32_t vFin);
    // The latest movement inside the range of base aBAS_IDENT; all zero when none or on failure.
    TMvtRozi KivoCheck_LAST_MVT(const std::string& ABaseDonnees, const std::string& aBAS_IDENT);
    // Grants every SYM_ table to TESSARO; true when at least one was found and all were granted.
    bool Grant_SYMTABLE_TO_TESSARO(const std::string& ABaseDonnees);

private:
    ib::Client& fClient;
    ConnectionRegistry fRegistry;
};

// The connection key of the administrator, which every operation but the analysis uses.
inline std::string SysdbaKey(const std::string& aDatabase) {
    return "SYSDBA@" + aDatabase;
}
