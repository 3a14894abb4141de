#include "RuledGenerators.h"

#include <fmt/format.h>

#include <vector>

namespace demostore {
namespace {

constexpr int RowsPerTable = 40;

// One generator and the table it numbers. `idText` gives row i's id as an SQL expression
// (":I" is the row number, "{ident}" the base's ident, "{start}" the first id of its range,
// "{pad}" the ident on three digits).
struct RuledTable {
    const char* generator;
    const char* table;
    const char* columns;  // the id column first
    const char* idText;
    const char* otherValues;
};

const std::vector<RuledTable>& ruledTables() {
    static const std::vector<RuledTable> tables{
        // Numbers inside the base's range.
        {"GEN_TICKET", "TICKETS", "TKT_ID INTEGER NOT NULL PRIMARY KEY, TKT_TOTAL NUMERIC(15,2)",
         "{start} + 100 + :I * 37", ":I * 1.5"},
        // Texts made of the ident, a dash and a letter before the number.
        {"GEN_CLIENT", "CLIENTS", "CLI_CODE VARCHAR(20) NOT NULL PRIMARY KEY, CLI_NOM VARCHAR(40)",
         "'{ident}-C' || LPAD(:I * 3 + 5, 5, '0')", "'Client ' || :I"},
        // Credit notes: "ident-number", refunds "ident-number-R".
        {"GEN_AVOIR", "AVOIRS", "AVO_NUM VARCHAR(20) NOT NULL PRIMARY KEY, AVO_MONTANT NUMERIC(15,2)",
         "'{ident}-' || (200 + :I) || IIF(MOD(:I, 3) = 0, '-R', '')", ":I * 2.25"},
        // Invoices "ident-number-F".
        {"GEN_FACTURE", "FACTURES", "FAC_NUM VARCHAR(20) NOT NULL PRIMARY KEY, FAC_TOTAL NUMERIC(15,2)",
         "'{ident}-' || (500 + :I * 2) || '-F'", ":I * 12.5"},
        // Orders "2", the ident on three digits, the number and a check letter; cancelled ones
        // do not count.
        {"GEN_COMMANDE", "COMMANDES",
         "CDE_CODE VARCHAR(20) NOT NULL PRIMARY KEY, CDE_ANNULEE SMALLINT",
         "'2{pad}' || LPAD(:I * 11, 6, '0') || 'K'", "IIF(:I > 35, 1, 0)"},
        // Delivery notes "BLIV-ident-number".
        {"GEN_LIVRAISON", "LIVRAISONS",
         "LIV_NUM VARCHAR(20) NOT NULL PRIMARY KEY, LIV_DATE DATE",
         "'BLIV-{ident}-' || (700 + :I)", "DATEADD(:I DAY TO DATE '2024-01-01')"},
        // Returns "ident-number" with an optional suffix A or B.
        {"GEN_RETOUR", "RETOURS", "RET_NUM VARCHAR(20) NOT NULL PRIMARY KEY, RET_QTE INTEGER",
         "'{ident}-' || (40 + :I) || DECODE(MOD(:I, 3), 1, 'A', 2, 'B', '')", "MOD(:I, 5) + 1"},
        // Tills numbered from 1.
        {"GEN_CAISSE", "CAISSES", "CAI_ID INTEGER NOT NULL PRIMARY KEY, CAI_NOM VARCHAR(20)",
         ":I + 1", "'Caisse ' || (:I + 1)"},
        // Loyalty cards "AC :", six letters and a seven-digit number.
        {"GEN_FIDELITE", "CARTES",
         "CAR_CODE VARCHAR(24) NOT NULL PRIMARY KEY, CAR_POINTS INTEGER",
         "'AC :MAGSIN' || LPAD(1000 + :I * 13, 7, '0')", ":I * 10"},
    };
    return tables;
}

std::string expand(const char* aText, const std::string& aIdent, std::int64_t aRangeStartId) {
    return fmt::format(fmt::runtime(aText), fmt::arg("ident", aIdent),
                       fmt::arg("start", aRangeStartId),
                       fmt::arg("pad", fmt::format("{:03}", std::stoi(aIdent))));
}

void addTable(testsupport::StoreDatabase& db, const RuledTable& aTable, const std::string& aIdent,
              std::int64_t aRangeStartId) {
    db.exec(fmt::format("CREATE TABLE {} ({})", aTable.table, aTable.columns));
    db.exec(fmt::format("GRANT SELECT ON {} TO TESSARO", aTable.table));
    db.exec(fmt::format("CREATE SEQUENCE {}", aTable.generator));
    db.exec(fmt::format(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < {}) DO BEGIN INSERT INTO {} VALUES ({}, {}); I = I + 1; END END",
        RowsPerTable, aTable.table, expand(aTable.idText, aIdent, aRangeStartId),
        aTable.otherValues));
}

}  // namespace

void addRuledGenerators(testsupport::StoreDatabase& db, const std::string& aIdent,
                        std::int64_t aRangeStartId) {
    for (const RuledTable& table : ruledTables()) addTable(db, table, aIdent, aRangeStartId);
    // Generators the rules set apart: one kept at 0, one never changed, one without a rule.
    for (const char* generator : {"GEN_TAUX", "GEN_PARAMETRE", "GEN_ARCHIVE"})
        db.exec(fmt::format("CREATE SEQUENCE {}", generator));
    db.setGenerator("GEN_PARAMETRE", 12);
    db.setGenerator("GEN_ARCHIVE", 3);
}

}  // namespace demostore
