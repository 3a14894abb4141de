/*
 * Reads what a cleanup left in a store, opening a fresh SYSDBA attachment for each read so that
 * none is held between reads. ScalarOf returns the first column of the first row as a 64-bit
 * integer. UserObjectCount builds a COUNT query on a system table for ScalarOf. StoreContentsOf
 * lists the user tables outside the SYM_ prefix and maps each one to its rows as text.
 */
#include "StoreInspection.h"

#include <memory>

#include "FirebirdServer.h"
#include "platform/ib/InterBaseClient.h"

namespace testsupport {
namespace {

std::unique_ptr<ib::Connection> Connect(const std::string& aDatabase) {
    return ib::firebirdClient().newConnection(testsupport::sysdbaParams(aDatabase));
}

std::vector<std::string> StoreTables(ib::Connection& aConnection) {
    ib::Query list(aConnection);
    list.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
        "AND RDB$VIEW_BLR IS NULL AND RDB$RELATION_NAME NOT STARTING WITH 'SYM_' ORDER BY 1");
    std::vector<std::string> tables;
    for (list.open(); !list.eof(); list.next()) tables.push_back(list.field(0).asString());
    return tables;
}

std::vector<std::string> RowTexts(ib::Connection& aConnection, const std::string& aTable) {
    ib::Query rows(aConnection);
    // Ordering by the first column makes two snapshots compare equal regardless of the server's
    // row order.
    rows.setSql("SELECT * FROM " + aTable + " ORDER BY 1");
    std::vector<std::string> texts;
    for (rows.open(); !rows.eof(); rows.next()) {
        std::string text;
        // Each field is followed by "|", so the row (1, 'A') gives "1|A|".
        for (std::size_t i = 0; i < rows.fieldCount(); ++i) text += rows.field(i).asString() + "|";
        texts.push_back(text);
    }
    return texts;
}

}  // namespace

std::int64_t ScalarOf(const std::string& aDatabase, const std::string& aSql) {
    auto connection = Connect(aDatabase);
    ib::Query query(*connection);
    query.setSql(aSql);
    query.open();
    return query.field(0).asInt64();
}

std::int64_t UserObjectCount(const std::string& aDatabase, const std::string& aSystemTable,
                             const std::string& aCondition) {
    return ScalarOf(aDatabase, "SELECT COUNT(*) FROM " + aSystemTable +
                                   " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND " + aCondition);
}

StoreContents StoreContentsOf(const std::string& aDatabase) {
    auto connection = Connect(aDatabase);
    StoreContents contents;
    for (const std::string& table : StoreTables(*connection))
        contents[table] = RowTexts(*connection, table);
    return contents;
}

}  // namespace testsupport
