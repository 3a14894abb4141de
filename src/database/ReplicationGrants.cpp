#include <fmt/format.h>

#include "database/uDataMod.h"
#include "platform/text/Quotes.h"

namespace {

// Quoting keeps a name holding a blank or a quote whole; for the plain upper-case names of the
// engine it changes nothing.
std::string QuotedIdentifier(const std::string& aName) {
    return platform::Quoted(aName, '"');
}

std::vector<std::string> ReplicationTables(ib::Connection& aConnection, ib::Query& aQuery) {
    aQuery.setSqlLines({"SELECT DISTINCT RDB$RELATION_NAME AS TABLENAME",
                        " FROM RDB$RELATION_FIELDS",
                        "WHERE RDB$SYSTEM_FLAG=0 AND RDB$RELATION_NAME LIKE 'SYM_%' "});
    aConnection.open();
    aQuery.open();
    std::vector<std::string> names;
    for (; !aQuery.eof(); aQuery.next()) names.push_back(aQuery.field("TABLENAME").asString());
    return names;
}

}  // namespace

bool TDataMod::Grant_SYMTABLE_TO_TESSARO(const std::string& ABaseDonnees) {
    try {
        const auto connection = getNewConnexion(SysdbaKey(ABaseDonnees));
        const auto query = getNewQuery(*connection);
        const std::vector<std::string> tables = ReplicationTables(*connection, *query);
        if (tables.empty()) return false;
        query->close();
        // Each grant commits on its own, so those done stay when a later one fails.
        for (const std::string& table : tables) {
            query->close();
            query->clearSql();
            query->addSql(fmt::format("GRANT ALL ON {} TO TESSARO;", QuotedIdentifier(table)));
            query->execute();
        }
        query->close();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
