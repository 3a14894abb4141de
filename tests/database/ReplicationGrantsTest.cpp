/*
 * Checks that Grant_SYMTABLE_TO_TESSARO gives the TESSARO login full rights on every table whose
 * name matches the replication pattern. It must report false when there is nothing to grant or the
 * database cannot be reached. It must also stop at the first refused grant while keeping the
 * grants already done. Rights are judged two ways: by opening a query through TESSARO's own login,
 * and by counting its rows in RDB$USER_PRIVILEGES.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace {

using testsupport::StoreDatabase;

class ReplicationGrantsTest : public testing::Test {
protected:
    // Whether TESSARO really reads the table, through its own login.
    bool tessaroCanRead(const std::string& path, const std::string& quotedTable) {
        // Starts from the SYSDBA parameters so that only the login changes; the path and server
        // stay those of the database under test.
        ib::ConnectionParams params = testsupport::sysdbaParams(path);
        params.user = testsupport::TessaroUser;
        params.password = testsupport::TessaroPassword;
        auto connection = ib::firebirdClient().newConnection(params);
        ib::Query query(*connection);
        query.setSql("SELECT COUNT(*) FROM " + quotedTable);
        try {
            query.open();
            return true;
        } catch (const ib::Error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("no permission"));
            return false;
        }
    }

    std::int64_t tessaroGrantsOnReplicationTables(StoreDatabase& db) {
        // Counts privilege rows, one per right per table, on relations whose names start with SYM.
        return db.scalar(
            "SELECT COUNT(*) FROM RDB$USER_PRIVILEGES "
            "WHERE RDB$USER = 'TESSARO' AND RDB$RELATION_NAME STARTING WITH 'SYM'");
    }

    testsupport::TempDir dir;
    TDataMod dataMod;
};

TEST_F(ReplicationGrantsTest, NoReplicationTableMeansNothingToGrant) {
    StoreDatabase db = StoreDatabase::create(dir.file("plain.fdb"));
    EXPECT_FALSE(dataMod.Grant_SYMTABLE_TO_TESSARO(db.path()));
    EXPECT_EQ(tessaroGrantsOnReplicationTables(db), 0);
}

TEST_F(ReplicationGrantsTest, GrantsEveryTableMatchingThePattern) {
    StoreDatabase db = StoreDatabase::create(dir.file("grants.fdb"));
    db.addReplicationObjects("s_lyon");
    db.exec("CREATE TABLE SYMBOL (X INTEGER)");  // "SYM_%" matches: "_" is a wildcard
    db.exec("CREATE TABLE \"SYM_MA TABLE\" (X INTEGER)");
    db.exec("CREATE TABLE \"SYM_L'\"\"AUTRE\" (X INTEGER)");
    // Confirms the starting state, so the reads after the call prove that the grant itself gave
    // access.
    ASSERT_FALSE(tessaroCanRead(db.path(), "SYM_NODE_IDENTITY"));

    EXPECT_TRUE(dataMod.Grant_SYMTABLE_TO_TESSARO(db.path()));
    // The quoted names below, one with a space and one with a quote and a doubled double quote,
    // check that each identifier is quoted when granted.
    for (const std::string& table : testsupport::replicationTableNames())
        EXPECT_TRUE(tessaroCanRead(db.path(), table)) << table;
    EXPECT_TRUE(tessaroCanRead(db.path(), "SYMBOL"));
    EXPECT_TRUE(tessaroCanRead(db.path(), "\"SYM_MA TABLE\""));
    EXPECT_TRUE(tessaroCanRead(db.path(), "\"SYM_L'\"\"AUTRE\""));
    // ALL is five privileges (select, insert, update, delete, references) on each table.
    EXPECT_EQ(tessaroGrantsOnReplicationTables(db), 5 * (44 + 3));
}

TEST_F(ReplicationGrantsTest, AFailedGrantStopsTheRestAndKeepsThoseDone) {
    StoreDatabase db = StoreDatabase::create(dir.file("midway.fdb"));
    for (const char* table : {"SYM_A", "SYM_B", "SYM_C"})
        db.exec(std::string("CREATE TABLE ") + table + " (X INTEGER)");

    // The store refuses, at commit, any transaction that leaves TESSARO rights on SYM_B.
    db.exec("CREATE EXCEPTION E_DROITS_REFUSES 'Droits refusés sur SYM_B'");
    // The commit trigger makes any transaction that grants on SYM_B fail. The expectations show
    // that each grant is committed on its own: SYM_A's stays, SYM_B's is rolled back, and SYM_C is
    // never reached.
    db.exec(
        "CREATE TRIGGER REFUSE_GRANT_SYM_B ON TRANSACTION COMMIT AS BEGIN "
        "IF (EXISTS (SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME = 'SYM_B' "
        "AND RDB$USER = 'TESSARO')) THEN EXCEPTION E_DROITS_REFUSES; END");

    EXPECT_FALSE(dataMod.Grant_SYMTABLE_TO_TESSARO(db.path()));
    EXPECT_TRUE(tessaroCanRead(db.path(), "SYM_A"));
    EXPECT_FALSE(tessaroCanRead(db.path(), "SYM_B"));
    EXPECT_FALSE(tessaroCanRead(db.path(), "SYM_C"));
}

TEST_F(ReplicationGrantsTest, UnreachableDatabaseGivesFalse) {
    // A path with no database file gives false rather than an exception.
    EXPECT_FALSE(dataMod.Grant_SYMTABLE_TO_TESSARO(dir.file("missing.fdb")));
}

}  // namespace
