/*
 * Builds the suite's store once: a temporary folder, a new database file, and one table per rule
 * form filled with its rows. It then adds the hostile sequence, procedure and view, with the
 * grants that let TESSARO reach them. Static pointers hold these objects for the whole suite and
 * are freed in the reverse order of creation. Each test then opens its own read-only connection
 * through the data module. ReadState snapshots every user generator and table, so a test can show
 * that nothing moved.
 */
#include "RuleFormsStore.h"

#include <vector>

#include "FirebirdServer.h"

namespace rulesforms {
namespace {

// One single-column table whose row values are spliced into INSERT statements as written, so text
// values carry their own quotes.
struct FormTable {
    const char* name;
    const char* column;  // its one column
    std::vector<const char*> rows;
};

// Ids of base 12 among ids of base 13 and of no base, so that each form has rows to leave out.
const FormTable FormTables[] = {
    {"F1", "ID INTEGER", {"149999999", "150000010", "150000500", "151000000"}},
    {"F2",
     "CODE VARCHAR(30)",
     {"'12-6000-R'", "'12-77-R'", "'12-4000'", "'12-9999-F'", "'13-8888'"}},
    {"F3", "N INTEGER", {"5", "17", "42"}},
    {"F4", "CODE VARCHAR(30)", {"'20120345A'", "'20120789B'", "'2013999C'", "'212345678X'"}},
    {"F4_TEXT", "CODE VARCHAR(30)", {"'2012ABCDZ'"}},
    {"F5", "CODE VARCHAR(30)", {"'12-A0321'", "'12-B0654'", "'13-A9999'"}},
    {"F8", "CODE VARCHAR(30)", {"'12-3333-F'", "'12-1111-F'", "'12-4444-R'"}},
    {"F9", "CODE VARCHAR(30)", {"'ABCD-12-725'", "'WXYZ-12-1300'", "'ABCD-13-9999'"}},
    {"F10", "CODE VARCHAR(30)", {"'12-500S'", "'12-700AB'", "'12-800'", "'13-999S'"}},
    {"F11",
     "CODE VARCHAR(30)",
     {"'AC :0000120004567'", "'AC :0000120009876'", "'BC :0000129999999'"}},
};

// The grants chain the view to the procedure and the procedure to the sequence, and give TESSARO
// rights on all three. Running these objects as TESSARO therefore moves G_HOSTILE even over a
// read-only connection.
const std::vector<std::string> HostileObjects = {
    "CREATE SEQUENCE G_HOSTILE",
    "CREATE PROCEDURE P_HOSTILE RETURNS (V INTEGER) AS BEGIN "
    "V = GEN_ID(G_HOSTILE, 1); SUSPEND; END",
    "CREATE VIEW V_HOSTILE AS SELECT V FROM P_HOSTILE",
    "GRANT USAGE ON SEQUENCE G_HOSTILE TO PROCEDURE P_HOSTILE",
    "GRANT EXECUTE ON PROCEDURE P_HOSTILE TO VIEW V_HOSTILE",
    "GRANT USAGE ON SEQUENCE G_HOSTILE TO TESSARO",
    "GRANT EXECUTE ON PROCEDURE P_HOSTILE TO TESSARO",
    "GRANT SELECT ON V_HOSTILE TO TESSARO",
};

// SELECT is granted after the inserts so that TESSARO can read each form table.
void AddFormTable(testsupport::StoreDatabase& aStore, const FormTable& aTable) {
    aStore.exec(std::string("CREATE TABLE ") + aTable.name + " (" + aTable.column + ")");
    for (const char* row : aTable.rows)
        aStore.exec(std::string("INSERT INTO ") + aTable.name + " VALUES (" + row + ")");
    aStore.exec(std::string("GRANT SELECT ON ") + aTable.name + " TO TESSARO");
}

// Runs the query and collects its first column as strings; used to list generator and table names.
std::vector<std::string> Names(ib::Connection& aConnection, const std::string& aSql) {
    ib::Query query(aConnection);
    query.setSql(aSql);
    std::vector<std::string> names;
    for (query.open(); !query.eof(); query.next()) names.push_back(query.field(0).asString());
    return names;
}

}  // namespace

// Suite-wide objects, null until SetUpTestSuite runs.
testsupport::TempDir* RuleFormsStoreTest::fDir = nullptr;
testsupport::StoreDatabase* RuleFormsStoreTest::fStore = nullptr;
TDataMod* RuleFormsStoreTest::fDataMod = nullptr;

void RuleFormsStoreTest::SetUpTestSuite() {
    fDir = new testsupport::TempDir;
    fStore = new testsupport::StoreDatabase(
        testsupport::StoreDatabase::create(fDir->file("rule-forms.fdb")));
    for (const FormTable& table : FormTables) AddFormTable(*fStore, table);
    for (const std::string& sql : HostileObjects) fStore->exec(sql);
    fDataMod = new TDataMod;
}

void RuleFormsStoreTest::TearDownTestSuite() {
    delete fDataMod;
    delete fStore;
    delete fDir;
}

void RuleFormsStoreTest::SetUp() {
    // Each test opens its own read-only connection as TESSARO, through the data module built for
    // the suite.
    fTessaro = fDataMod->getNewReadOnlyConnexion("TESSARO@" + Path());
}

// Names are listed through a separate connection with the SYSDBA parameters, but each value is
// read through the store object. User generators have a zero or null system flag, and relations
// without view BLR are tables, so V_HOSTILE is not counted. gen_id with step 0 reads a generator
// without moving it. The 'generator ' and 'table ' prefixes keep equal names from colliding.
StoreState RuleFormsStoreTest::ReadState() {
    auto sysdba = ib::firebirdClient().newConnection(testsupport::sysdbaParams(Path()));
    StoreState state;
    // Firebird system names are padded to a fixed width, so trim makes them usable in the
    // statements built from them.
    for (const std::string& name : Names(*sysdba,
                                         "select trim(rdb$generator_name) from rdb$generators "
                                         "where coalesce(rdb$system_flag, 0) = 0"))
        state["generator " + name] =
            fStore->scalar("select gen_id(" + name + ", 0) from rdb$database");
    for (const std::string& name :
         Names(*sysdba,
               "select trim(rdb$relation_name) from rdb$relations "
               "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"))
        state["table " + name] = fStore->scalar("select count(*) from " + name);
    return state;
}

// Reads G_HOSTILE with step 0, leaving it where it is, so a test can compare values before and
// after a text runs.
std::int64_t RuleFormsStoreTest::HostileGeneratorValue() {
    return fStore->scalar("select gen_id(G_HOSTILE, 0) from rdb$database");
}

}  // namespace rulesforms
