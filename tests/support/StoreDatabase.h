// Builds store databases on the running server: the store application's tables that the tool
// reads and, on request, the objects that the replication engine adds to a store database.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ib/InterBaseClient.h"

namespace testsupport {

struct BaseRow {
    std::string ident;        // BAS_IDENT, a text column ("0" for the central base)
    std::string sender;       // BAS_SENDER
    std::string plage;        // BAS_PLAGE, for example "150-152"
    std::string nomPourNous;  // BAS_NOMPOURNOUS
    std::string guid;         // BAS_GUID
    int centrale = 0;         // BAS_CENTRALE
    bool enabled = true;      // K_ENABLED of the base's key row
};

struct KeyRow {
    std::int32_t id = 0;
    std::int32_t krhId = 0;
    std::int32_t version = 0;
    std::string inserted;  // timestamps as SQL literals ('2024-05-01 10:00:00'), empty for null
    std::string updated;
    std::string deleted;
    bool enabled = true;
};

// The SYM_ tables of the replication engine, in the order they are created.
const std::vector<std::string>& replicationTableNames();

class StoreDatabase {
public:
    // Creates the database file at `path` with the store tables and generators.
    static StoreDatabase create(const std::string& path);

    const std::string& path() const { return fPath; }
    void exec(const std::string& sql);  // runs and commits one statement as SYSDBA
    std::int64_t scalar(const std::string& sql);

    // Rows of the store tables. Rows that only describe the store (bases, parameters) get
    // key rows with negative ids, so they never fall inside an id range under test.
    void addBase(const BaseRow& base);
    void addKey(const KeyRow& key);
    void setBaseIdent(const std::string& value);  // GENPARAMBASE IDGENERATEUR
    void addVersion(const std::string& version, const std::string& date);
    void addRegistrationUrl(const std::string& url, bool enabled = true);
    void setGenerator(const std::string& name, std::int64_t value);
    // Rebuilds the empty GENBASES with text columns of `textType` ("CHAR(64)", "VARCHAR(64)
    // CHARACTER SET NONE", ...), as older stores declare them.
    void recreateBases(const std::string& textType);

    // The replication engine's objects: 44 SYM_ tables with their keys, triggers on store
    // tables, KIVO_ procedures, the generator GEN_SYM_DATA_DATA_ID, and the node identity.
    void addReplicationObjects(const std::string& nodeId);
    void addNodeIdentity(const std::string& nodeId);

private:
    explicit StoreDatabase(std::string path);
    std::int32_t addDescriptionKey(bool enabled);

    std::string fPath;
    std::unique_ptr<ib::Connection> fConnection;
    std::int32_t fLastDescriptionKey = 0;
};

// The SYM_ tables of the database at `path`, counted on an attachment of its own and closed at
// once: an attachment left open would keep the tables busy for a cleanup, as the running
// engine's would.
std::int64_t CountReplicationTables(const std::string& path);

// Executes each statement in its own transaction.
void execAll(ib::Connection& connection, const std::vector<std::string>& statements);

std::vector<std::string> storeSchemaStatements();
std::vector<std::string> replicationSchemaStatements();
std::string sqlText(const std::string& text);  // a quoted SQL string literal

}  // namespace testsupport
