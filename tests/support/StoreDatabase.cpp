/*
 * Builds and fills store databases for tests through one SYSDBA connection that each StoreDatabase
 * keeps. create makes the file with 16 KiB pages and runs the store schema, and the add and set
 * methods then insert rows through exec. Rows that describe the store (bases, registration URLs)
 * first take a key row from addDescriptionKey, whose counter gives -1, -2 and so on per object.
 * CountReplicationTables uses an attachment of its own rather than this connection.
 */
#include "StoreDatabase.h"

#include <fmt/format.h>

#include "FirebirdServer.h"
#include "platform/text/Quotes.h"

namespace testsupport {
namespace {

// An empty literal stands for a null timestamp, so KeyRow fields left empty insert NULL rather
// than an empty string.
std::string sqlOrNull(const std::string& literal) {
    return literal.empty() ? "NULL" : sqlText(literal);
}

}  // namespace

std::string sqlText(const std::string& text) {
    return platform::Quoted(text, '\'');
}

// Statements run in list order, so the tables exist before the grants that name them.
void execAll(ib::Connection& connection, const std::vector<std::string>& statements) {
    for (const std::string& sql : statements) connection.executeImmediate(sql);
}

// fPath is declared before fConnection, so it is initialised first and sysdbaParams receives the
// moved path, not the emptied argument.
StoreDatabase::StoreDatabase(std::string path)
    : fPath(std::move(path)),
      fConnection(ib::firebirdClient().newConnection(sysdbaParams(fPath))) {}

StoreDatabase StoreDatabase::create(const std::string& path) {
    // 16 KiB pages allow the long composite keys of the replication tables in UTF-8.
    ib::firebirdClient().createDatabase(sysdbaParams(path), 16384);
    StoreDatabase db(path);
    execAll(*db.fConnection, storeSchemaStatements());
    return db;
}

void StoreDatabase::exec(const std::string& sql) {
    fConnection->executeImmediate(sql);
}

// Reads the first column of the current row as a 64-bit integer, so it suits single-value queries
// such as SELECT COUNT(*).
std::int64_t StoreDatabase::scalar(const std::string& sql) {
    ib::Query query(*fConnection);
    query.setSql(sql);
    query.open();
    return query.field(0).asInt64();
}

// Key rows that only describe the store take negative ids, outside every id range.
std::int32_t StoreDatabase::addDescriptionKey(bool enabled) {
    KeyRow key;
    // Pre-decrement: the first description key is -1 and the second -2, so within one
    // StoreDatabase these ids stay negative and never repeat.
    key.id = --fLastDescriptionKey;
    key.enabled = enabled;
    addKey(key);
    return key.id;
}

void StoreDatabase::addKey(const KeyRow& key) {
    exec(
        fmt::format("INSERT INTO K (K_ID, KRH_ID, K_VERSION, K_ENABLED, K_INSERTED, K_UPDATED, "
                    "K_DELETED) VALUES ({}, {}, {}, {}, {}, {}, {})",
                    key.id, key.krhId, key.version, key.enabled ? 1 : 0, sqlOrNull(key.inserted),
                    sqlOrNull(key.updated), sqlOrNull(key.deleted)));
}

void StoreDatabase::addBase(const BaseRow& base) {
    // The base's BAS_ID is the K_ID of its own key row, so the base's enabled flag lives in K
    // under the same negative id.
    const std::int32_t id = addDescriptionKey(base.enabled);
    exec(
        fmt::format("INSERT INTO GENBASES (BAS_ID, BAS_IDENT, BAS_SENDER, BAS_NOMPOURNOUS, "
                    "BAS_CENTRALE, BAS_GUID, BAS_PLAGE) VALUES ({}, {}, {}, {}, {}, {}, {})",
                    id, sqlText(base.ident), sqlText(base.sender), sqlText(base.nomPourNous),
                    base.centrale, sqlText(base.guid), sqlText(base.plage)));
}

void StoreDatabase::recreateBases(const std::string& textType) {
    // The table is dropped and rebuilt, so any base rows added before this call are lost; the
    // grant is issued again because the new table starts without it.
    exec("DROP TABLE GENBASES");
    exec(
        fmt::format("CREATE TABLE GENBASES (BAS_ID INTEGER NOT NULL PRIMARY KEY, BAS_IDENT {0}, "
                    "BAS_SENDER {0}, BAS_NOMPOURNOUS {0}, BAS_CENTRALE INTEGER, BAS_GUID {0}, "
                    "BAS_PLAGE {0})",
                    textType));
    exec("GRANT ALL ON GENBASES TO TESSARO");
}

void StoreDatabase::setBaseIdent(const std::string& value) {
    // MATCHING (PAR_NOM) keeps a single IDGENERATEUR row, so a second call replaces the value
    // instead of failing on the primary key.
    exec("UPDATE OR INSERT INTO GENPARAMBASE (PAR_NOM, PAR_STRING) VALUES ('IDGENERATEUR', " +
         sqlText(value) + ") MATCHING (PAR_NOM)");
}

void StoreDatabase::addVersion(const std::string& version, const std::string& date) {
    exec(fmt::format("INSERT INTO GENVERSION (VER_VERSION, VER_DATE) VALUES ({}, {})",
                     sqlText(version), sqlText(date)));
}

void StoreDatabase::addRegistrationUrl(const std::string& url, bool enabled) {
    // As with bases, PRM_ID reuses the negative id of the key row, which carries the enabled flag.
    const std::int32_t id = addDescriptionKey(enabled);
    exec(
        fmt::format("INSERT INTO GENPARAM (PRM_ID, PRM_TYPE, PRM_CODE, PRM_STRING) "
                    "VALUES ({}, 80, 1, {})",
                    id, sqlText(url)));
}

void StoreDatabase::setGenerator(const std::string& name, std::int64_t value) {
    exec(fmt::format("SET GENERATOR {} TO {}", name, value));
}

void StoreDatabase::addReplicationObjects(const std::string& nodeId) {
    execAll(*fConnection, replicationSchemaStatements());
    // An empty nodeId installs the objects without a node identity row.
    if (!nodeId.empty()) addNodeIdentity(nodeId);
}

void StoreDatabase::addNodeIdentity(const std::string& nodeId) {
    // The node id serves as both NODE_ID and EXTERNAL_ID, in the group 'magasin'.
    exec(
        fmt::format("INSERT INTO SYM_NODE (NODE_ID, NODE_GROUP_ID, EXTERNAL_ID) "
                    "VALUES ({}, 'magasin', {})",
                    sqlText(nodeId), sqlText(nodeId)));
    exec(fmt::format("INSERT INTO SYM_NODE_IDENTITY (NODE_ID) VALUES ({})", sqlText(nodeId)));
}

std::int64_t CountReplicationTables(const std::string& path) {
    auto connection = ib::firebirdClient().newConnection(sysdbaParams(path));
    // query is declared after connection, so it is destroyed first, and both end when the function
    // returns.
    ib::Query query(*connection);
    query.setSql("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'SYM_'");
    query.open();
    return query.field(0).asInt64();
}

}  // namespace testsupport
