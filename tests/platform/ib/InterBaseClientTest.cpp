/*
 * Runs the ib client against a real Firebird database created once per suite in a temporary
 * folder. The tests cover attaching on first use, text conversion, typed field reads, row
 * counting, parameters, and how statements map onto transactions. Each test opens its own
 * connection through connect(). The helpers look from a second attachment, through the MON$
 * monitoring tables or plain counts, so they see only what is committed or visible server-wide.
 * Tables T, MANY, W and LEGACY are shared by every test, so inserts into W use separate id ranges.
 */
#include "platform/ib/InterBaseClient.h"

#include <ibase.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"

namespace {

using testing::HasSubstr;
using testsupport::sysdbaParams;

class InterBaseClientTest : public testing::Test {
protected:
    // Built once: T holds one full row and one row of nulls, MANY holds 1 to 120, W starts empty
    // for the write tests, and LEGACY stores raw single-byte text in columns without a character
    // set.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir;
        path = dir->file("client.fdb");
        ib::firebirdClient().createDatabase(sysdbaParams(path));
        auto connection = ib::firebirdClient().newConnection(sysdbaParams(path));
        testsupport::execAll(
            *connection,
            {"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), CODE CHAR(5), "
             "AMOUNT NUMERIC(15,2), BIG BIGINT, D TIMESTAMP, R DOUBLE PRECISION, "
             "NOTE BLOB SUB_TYPE TEXT, FLAG BOOLEAN)",
             "INSERT INTO T VALUES (1, 'Lyon', 'AB', 12.5, 5000000000, "
             "'2024-05-01 12:00:00', 1.25, 'une note', TRUE)",
             "INSERT INTO T (ID) VALUES (2)", "CREATE TABLE MANY (N INTEGER NOT NULL PRIMARY KEY)",
             "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 120) DO BEGIN "
             "INSERT INTO MANY VALUES (:I); I = I + 1; END END",
             "CREATE TABLE W (ID INTEGER NOT NULL PRIMARY KEY)",
             // An old store's columns: no character set, text in the Windows code page.
             "CREATE TABLE LEGACY (ID INTEGER NOT NULL PRIMARY KEY, "
             "CITY VARCHAR(20) CHARACTER SET NONE, CODE CHAR(8) CHARACTER SET NONE, "
             "NOTE BLOB SUB_TYPE TEXT CHARACTER SET NONE, RAW CHAR(4) CHARACTER SET OCTETS, "
             "WIDE CHAR(6))",
             "INSERT INTO LEGACY VALUES (1, x'4372E97465696C', x'E980', x'4E6FEB6C', x'41202020', "
             "'Gênes')"});
    }

    // Resets dir so the static does not point at a freed folder.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    std::unique_ptr<ib::Connection> connect() {
        return ib::firebirdClient().newConnection(sysdbaParams(path));
    }

    // Its query ends before the caller goes on, and with it the transaction it ran in.
    static std::int64_t attachmentId(ib::Connection& connection) {
        ib::Query own(connection);
        own.setSql("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
        own.open();
        return own.field(0).asInt64();
    }

    // Transactions that an attachment holds open, seen from another attachment.
    std::int64_t openTransactionsOf(std::int64_t attachment) {
        // A fresh attachment, so the observer's own transaction is never counted under the watched
        // attachment's id.
        auto observer = connect();
        ib::Query query(*observer);
        query.setSql("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :ID");
        query.setParam("ID", attachment);
        query.open();
        return query.field(0).asInt64();
    }

    // The lock timeout of the one transaction an attachment holds, seen from another attachment.
    std::int64_t lockTimeoutOfTransactionOf(std::int64_t attachment) {
        auto observer = connect();
        ib::Query query(*observer);
        query.setSql("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID = :ID");
        query.setParam("ID", attachment);
        query.open();
        // More than one row would mean the attachment holds several transactions, and the value
        // returned would then come from the first only.
        EXPECT_EQ(query.recordCount(), 1u);
        return query.field(0).asInt64();
    }

    // The one value of a query run on an attachment of its own.
    std::int64_t scalar(const std::string& sql) {
        auto reader = connect();
        ib::Query query(*reader);
        query.setSql(sql);
        query.open();
        return query.field(0).asInt64();
    }

    // Rows of W in [first, last], read from another attachment.
    std::int32_t committedRowsOfW(std::int32_t first, std::int32_t last) {
        auto reader = connect();
        ib::Query query(*reader);
        query.setSql("SELECT COUNT(*) FROM W WHERE ID BETWEEN :FIRST AND :LAST");
        query.setParam("FIRST", first);
        query.setParam("LAST", last);
        query.open();
        return query.field(0).asInt32();
    }

    static testsupport::TempDir* dir;
    static std::string path;
};

testsupport::TempDir* InterBaseClientTest::dir = nullptr;
std::string InterBaseClientTest::path;

TEST_F(InterBaseClientTest, AttachesOnFirstUseAndDetachesWhenFreed) {
    auto observer = connect();
    // A query of its own each time: the monitoring tables show the state of a transaction's
    // first read of them.
    const auto remoteAttachments = [&] {
        ib::Query count(*observer);
        count.setSql("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PROTOCOL IS NOT NULL");
        count.open();
        return count.field(0).asInt64();
    };
    const std::int64_t before = remoteAttachments();

    auto connection = connect();
    // Creating the connection does not attach; the first query does.
    EXPECT_FALSE(connection->connected());
    ib::Query query(*connection);
    query.setSql("SELECT 1 FROM RDB$DATABASE");
    query.open();
    EXPECT_TRUE(connection->connected());
    EXPECT_EQ(remoteAttachments(), before + 1);

    connection.reset();  // with its statement transaction still held by the query
    // Back to the starting count, because freeing the connection detached it while query was still
    // alive.
    EXPECT_EQ(remoteAttachments(), before);
}

TEST_F(InterBaseClientTest, ReadsTextWithoutCharacterSetInTheWindowsCodePage) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT * FROM LEGACY");
    query.open();
    // These bytes carry no character set, so the client decodes them from the Windows code page
    // into the strings compared here.
    EXPECT_EQ(query.field("CITY").asString(), "Créteil");
    EXPECT_EQ(query.field("CODE").asString(), "é€");
    EXPECT_EQ(query.field("NOTE").asString(), "Noël");
    EXPECT_EQ(query.field("RAW").asString(), "A   ");  // bytes, whose blanks are data
    EXPECT_EQ(query.field("WIDE").asString(), "Gênes");
    query.close();

    // What was read can be looked up again, and is written back in the same code page.
    query.setSql("SELECT ID FROM LEGACY WHERE CITY = :CITY");
    // The parameter must be encoded back to the same single bytes, or the equality would find no
    // row.
    query.setParam("CITY", "Créteil");
    query.open();
    EXPECT_EQ(query.recordCount(), 1u);
    query.close();
    query.setSql("UPDATE LEGACY SET CODE = :CODE WHERE ID = 1");
    query.setParam("CODE", "€é");
    query.execute();
    query.setSql("SELECT OCTET_LENGTH(CODE), CODE FROM LEGACY");
    query.open();
    EXPECT_EQ(query.field(0).asInt64(), 8);  // CHAR(8) of single bytes
    // Read back without the blanks that pad it to eight.
    EXPECT_EQ(query.field(1).asString(), "€é");
}

TEST_F(InterBaseClientTest, ReadsColumnsByNameOrPositionInEveryType) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT * FROM T ORDER BY ID");
    query.open();
    // Field names match regardless of case.
    EXPECT_EQ(query.field("name").asString(), "Lyon");
    EXPECT_EQ(query.field(1).asString(), "Lyon");
    EXPECT_EQ(query.field("CODE").asString(), "AB");  // without the padding of CHAR
    // NUMERIC(15,2) keeps its two decimals as text, so 12.5 reads as 12.50, and as an integer it
    // gives 12.
    EXPECT_EQ(query.field("AMOUNT").asString(), "12.50");
    EXPECT_EQ(query.field("AMOUNT").asInt32(), 12);
    EXPECT_EQ(query.field("BIG").asInt64(), 5000000000);
    // 5000000000 is above the int32 maximum of 2147483647, so the narrowing read throws instead of
    // wrapping.
    EXPECT_THROW(query.field("BIG").asInt32(), ib::Error);
    // A timestamp reads as a day count with the time of day as the fraction, so the .5 is noon;
    // the double R passes through asDateTime unchanged.
    EXPECT_DOUBLE_EQ(query.field("D").asDateTime(), 45413.5);  // 2024-05-01 noon
    // As text a timestamp is day/month/year followed by the time.
    EXPECT_EQ(query.field("D").asString(), "01/05/2024 12:00:00");
    EXPECT_DOUBLE_EQ(query.field("R").asDateTime(), 1.25);
    EXPECT_EQ(query.field("NOTE").asString(), "une note");
    // A boolean TRUE reads as the text True.
    EXPECT_EQ(query.field("FLAG").asString(), "True");
    EXPECT_FALSE(query.field("ID").isNull());
    EXPECT_THROW(query.field("MISSING"), ib::Error);

    query.next();
    // Row 2 sets only ID: a null reads as empty text, a zero integer and a zero date.
    EXPECT_TRUE(query.field("NAME").isNull());
    EXPECT_EQ(query.field("NAME").asString(), "");
    EXPECT_EQ(query.field("AMOUNT").asInt32(), 0);
    EXPECT_EQ(query.field("D").asDateTime(), 0);
}

TEST_F(InterBaseClientTest, TextToIntegerAcceptsOnlyWholeNumbers) {
    EXPECT_EQ(ib::FieldValue::text("42").asInt32(), 42);
    // Leading blanks are accepted, but trailing or inner blanks, extra characters and an empty
    // text are not.
    EXPECT_EQ(ib::FieldValue::text(" -7").asInt32(), -7);
    for (const char* bad : {"", "4 2", "12abc", "x", "99999999999999999999", "3 "})
        EXPECT_THROW(ib::FieldValue::text(bad).asInt32(), ib::Error) << bad;
    // 3000000000 exceeds 2147483647, just as the twenty-digit text above exceeds even 64 bits.
    EXPECT_THROW(ib::FieldValue::text("3000000000").asInt32(), ib::Error);
}

TEST_F(InterBaseClientTest, OpenFetchesAheadSoThatTheCountTellsOneRowFromSeveral) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT N FROM MANY WHERE N <= :LAST ORDER BY N");
    // For 120 rows, open fetches only the first 50, so the count tells what has been fetched, not
    // the total; 0, 1 and 2 rows are fetched completely, which is enough to tell one row from
    // several.
    for (const auto& [last, expected] : {std::pair{0, 0}, {1, 1}, {2, 2}, {120, 50}}) {
        // Closing before rebinding lets the same statement run again with the new value.
        query.close();
        query.setParam("LAST", last);
        query.open();
        EXPECT_EQ(query.recordCount(), std::size_t(expected)) << last;
        EXPECT_EQ(query.isEmpty(), last == 0);
        EXPECT_EQ(query.eof(), last == 0);
    }
    std::vector<std::int32_t> seen;
    // Walking to the end fetches the remaining rows, after which the count is the full 120.
    for (; !query.eof(); query.next()) seen.push_back(query.field("N").asInt32());
    ASSERT_EQ(seen.size(), 120u);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 120);
    EXPECT_EQ(query.recordCount(), 120u);
    EXPECT_EQ(query.field("N").asInt32(), 120);  // past the end the last row stays current
}

TEST_F(InterBaseClientTest, EmptyResultReadsAsNull) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT ID, NAME FROM T WHERE ID < 0");
    query.open();
    EXPECT_TRUE(query.isEmpty());
    EXPECT_TRUE(query.field("NAME").isNull());
    // With no current row every field is null, so ID reads as 0 instead of throwing.
    EXPECT_EQ(query.field("ID").asInt32(), 0);
}

TEST_F(InterBaseClientTest, PreparedStatementRerunsWithNewParameters) {
    auto connection = connect();
    ib::Query query(*connection);
    // Both uses of :ID are bound by a single setParam, and the lower-case name below shows that
    // names match regardless of case.
    query.setSqlLines({"SELECT NAME FROM T", " WHERE ID = :ID AND :ID > 0"});
    query.prepare();
    ASSERT_TRUE(query.prepared());
    query.setParam("id", std::int32_t(1));
    query.open();
    EXPECT_EQ(query.field(0).asString(), "Lyon");
    query.close();
    query.setParam("ID", "2");  // text is converted by the server
    query.open();
    EXPECT_TRUE(query.prepared());
    EXPECT_EQ(query.recordCount(), 1u);
    // ID 2 is the row with a null NAME, so one row comes back whose field is null.
    EXPECT_TRUE(query.field(0).isNull());
    // An unknown name throws instead of being ignored.
    EXPECT_THROW(query.setParam("NOPE", 1), ib::Error);
}

// The writer's queries stay alive throughout: each statement is committed as it completes, not
// when its query or its connection ends.
TEST_F(InterBaseClientTest, EachStatementCommitsOnItsOwn) {
    auto writer = connect();
    ib::Query insert(*writer);
    insert.setSql("INSERT INTO W (ID) VALUES (:ID);");  // a trailing ";" is accepted
    insert.setParam("ID", 1);
    insert.execute();
    // Seen from another attachment while insert still lives, so execute itself committed the row.
    EXPECT_EQ(committedRowsOfW(1, 9), 1);

    ib::Query several(*writer);
    // 3 and 2 go in before 1 fails on its duplicate key.
    several.setSql("INSERT INTO W (ID) SELECT N FROM MANY WHERE N <= 3 ORDER BY N DESC");
    EXPECT_THROW(several.execute(), ib::Error);
    insert.setParam("ID", 4);
    insert.execute();  // commits the writer's work again, which must not hold 2 and 3
    // Only 1 and 4: the failed statement left none of its rows behind.
    EXPECT_EQ(committedRowsOfW(1, 9), 2);
}

TEST_F(InterBaseClientTest, ASelectFailingOnALaterRowLeavesNothingOfItsEarlierRows) {
    auto writer = connect();
    ib::Query select(*writer);
    // The block inserts 300 and returns its first row, then inserts 300 again for the second row,
    // which fails on the key.
    select.setSql(
        "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN "
        "N = 1; INSERT INTO W (ID) VALUES (300); SUSPEND; "
        "N = 2; INSERT INTO W (ID) VALUES (300); SUSPEND; END");
    // Because open fetches ahead, the second row's failure comes out of open itself.
    EXPECT_THROW(select.open(), ib::Error);
    ib::Query insert(*writer);
    insert.setSql("INSERT INTO W (ID) VALUES (301)");
    insert.execute();
    // Only 301, because the first row's insert of 300 was undone together with the failed select.
    EXPECT_EQ(committedRowsOfW(300, 301), 1);
}

// A connection kept open between operations holds no transaction, hence nothing in use.
TEST_F(InterBaseClientTest, QueriesShareOneTransactionThatEndsWithTheLastOfThem) {
    auto connection = connect();
    const std::int64_t attachment = attachmentId(*connection);
    {
        ib::Query unfinished(*connection);
        unfinished.setSql("SELECT N FROM MANY");
        unfinished.open();  // 120 rows: the cursor stays open after the first rowset
        ib::Query other(*connection);
        other.setSql("SELECT COUNT(*) FROM T");
        other.open();
        // Both queries run in one transaction of the attachment, not one each.
        EXPECT_EQ(openTransactionsOf(attachment), 1);
    }
    // Once both queries are gone, the attachment holds no transaction.
    EXPECT_EQ(openTransactionsOf(attachment), 0);
}

TEST_F(InterBaseClientTest, ExecuteImmediateDropsWhatALiveQueryHasUsed) {
    auto connection = connect();
    connection->executeImmediate("CREATE TABLE GONE (X INTEGER)");
    ib::Query query(*connection);
    query.setSql("SELECT COUNT(*) FROM GONE");
    query.open();
    EXPECT_EQ(query.field(0).asInt32(), 0);
    query.setSql("SELECT 1 FROM RDB$DATABASE");  // frees the statement, which uses it too
    // The drop succeeds only because no prepared statement still refers to GONE.
    EXPECT_NO_THROW(connection->executeImmediate("DROP TABLE GONE"));
}

TEST_F(InterBaseClientTest, ExplicitTransactionIsLeftToItsOwner) {
    auto connection = connect();
    connection->open();
    auto transaction = connection->newTransaction();
    // Given a transaction, the query runs in it and leaves committing or rolling back to its
    // owner.
    ib::Query query(*connection, transaction.get());
    query.setSql("INSERT INTO W (ID) VALUES (100)");
    query.execute();
    // execute did not commit, so the rollback below undoes the insert.
    EXPECT_TRUE(transaction->active());
    transaction->rollback();

    query.setSql("SELECT COUNT(*) FROM W WHERE ID = 100");
    query.open();
    // Still 0, because the insert was rolled back.
    EXPECT_EQ(query.field(0).asInt32(), 0);
    query.close();
    transaction->commit();
}

TEST_F(InterBaseClientTest, ReadOnlyConnectionRefusesWrites) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("INSERT INTO W (ID) VALUES (200)");
    query.execute();
    connection->setReadOnly(true);  // between two statements of a live query
    query.setSql("SELECT COUNT(*) FROM T");
    query.open();
    // T's two rows, read after the switch to read-only.
    EXPECT_EQ(query.field(0).asInt32(), 2);
    query.setSql("INSERT INTO W (ID) VALUES (201)");
    // The server refuses the write inside the read-only transaction that the new setting brought
    // in.
    EXPECT_THAT([&] { query.execute(); },
                testing::ThrowsMessage<ib::Error>(HasSubstr("read-only transaction")));
}

// A commit trigger counts the commits of the attachment that asks for it.
TEST_F(InterBaseClientTest, OnlyStatementsThatMayWriteAreCommittedOneByOne) {
    auto connection = connect();
    connection->executeImmediate("CREATE SEQUENCE COMMITS");
    connection->executeImmediate(
        "CREATE TRIGGER COUNT_COMMITS ON TRANSACTION COMMIT AS DECLARE N BIGINT; BEGIN "
        "IF (RDB$GET_CONTEXT('USER_SESSION', 'COUNTED') = '1') THEN N = GEN_ID(COMMITS, 1); END");
    ib::Query query(*connection);
    query.setSql(
        "EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN "
        "X = RDB$SET_CONTEXT('USER_SESSION', 'COUNTED', '1'); END");
    query.execute();
    query.setSql("SELECT 1 FROM RDB$DATABASE");
    // Two opens on the session that set COUNTED, bracketed by reads of the sequence from
    // attachments that do not count.
    const auto commitsOfTwoReads = [&] {
        const std::int64_t before = scalar("SELECT GEN_ID(COMMITS, 0) FROM RDB$DATABASE");
        query.open();
        query.open();
        return scalar("SELECT GEN_ID(COMMITS, 0) FROM RDB$DATABASE") - before;
    };
    // In read-write mode each read is committed on its own: two opens, two commits.
    EXPECT_EQ(commitsOfTwoReads(), 2);
    connection->setReadOnly(true);
    query.open();  // ends the read-write transaction
    // Read-only reads are not committed one by one, so the sequence does not move.
    EXPECT_EQ(commitsOfTwoReads(), 0);
}

// No wait unless asked: a write that meets a lock fails at once instead of hanging the tool.
TEST_F(InterBaseClientTest, StatementsWaitForLocksOnlyAsLongAsTheConnectionSays) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    query.open();
    const std::int64_t attachment = query.field(0).asInt64();
    EXPECT_EQ(lockTimeoutOfTransactionOf(attachment), 0);
    connection->setLockTimeout(7);  // between two statements of a live query
    query.open();
    EXPECT_EQ(lockTimeoutOfTransactionOf(attachment), 7);
}

TEST_F(InterBaseClientTest, FailuresCarryTheEnginesCompleteMessage) {
    auto connection = connect();
    ib::Query query(*connection);
    query.setSql("SELECT * FROM NO_SUCH_TABLE");
    try {
        query.open();
        FAIL() << "no failure";
    } catch (const ib::Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Dynamic SQL Error\nSQL error code = -204\n"
                                        "Table unknown\nNO_SUCH_TABLE"));
        // The engine's own code can be checked on the error, not only its text.
        EXPECT_TRUE(e.hasEngineCode(isc_dsql_relation_err));
    }
    query.setSql("UPDATE T SET ID = ID");
    // A statement that returns no rows fails when run through open instead of giving an empty
    // result.
    EXPECT_THAT([&] { query.open(); },
                testing::ThrowsMessage<ib::Error>(HasSubstr("returns no rows")));
}

TEST_F(InterBaseClientTest, AttachFailuresAreReportedAtFirstUse) {
    ib::ConnectionParams wrongPassword = sysdbaParams(path);
    wrongPassword.password = "nope";
    ib::ConnectionParams missingFile = sysdbaParams(dir->file("missing.fdb"));
    for (const auto& [params, text] :
         {std::pair{wrongPassword, "password"}, {missingFile, "missing.fdb"}}) {
        // Creating the connection succeeds, and the failure waits until the first query attaches.
        auto connection = ib::firebirdClient().newConnection(params);
        ib::Query query(*connection);
        query.setSql("SELECT 1 FROM RDB$DATABASE");
        EXPECT_THAT([&] { query.open(); }, testing::ThrowsMessage<ib::Error>(HasSubstr(text)));
        // A failed attach leaves the connection unattached.
        EXPECT_FALSE(connection->connected());
    }
}

}  // namespace
