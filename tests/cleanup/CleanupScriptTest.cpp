/*
 * Checks the cleanup script stored as the embedded resource DROP_SYMDS2, first as text and then on
 * a live Firebird server. As text it must be 7-bit ASCII with CRLF lines, cut by CutScriptBlocks
 * at caret lines into 107 blocks in a fixed layout. Six helper procedures come first, each
 * created, selected from and dropped in three blocks. Then 44 DELETE blocks, 44 DROP TABLE blocks
 * and one generator drop follow. The run tests build a store with the engine's objects, execute
 * each block with its own commit, and check that every engine object is gone while the store data
 * stays. A second run must fail only where objects are already missing.
 */
#include "cleanup/CleanupScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "StoreInspection.h"
#include "TempDir.h"
#include "platform/EmbeddedResources.h"
#include "platform/ib/InterBaseClient.h"

namespace {

using cleanup::BlockKind;
using cleanup::CutScriptBlocks;
using cleanup::ScriptBlock;
using testing::HasSubstr;

// 107 = 6 helpers × 3 blocks + 44 deletes + 44 table drops + 1 generator drop.
constexpr std::size_t BlockCount = 107;
// Block numbers are 1-based, so the deletes start right after the 18 helper blocks.
constexpr std::size_t FirstDeleteBlock = 19;
// 63 = 19 + 44, so the drops end at block 106 and leave block 107 for the generator.
constexpr std::size_t FirstDropTableBlock = 63;
constexpr std::size_t TableCount = 44;
constexpr int ScriptLockTimeoutSeconds = 10;

// The exact order of the DELETE blocks 19 to 62. Each entry is compared with its block's text.
const std::vector<std::string> DeleteOrder = {
    "SYM_CONFLICT",
    "SYM_DATA_EVENT",
    "SYM_DATA_GAP",
    "SYM_EXTENSION",
    "SYM_EXTRACT_REQUEST",
    "SYM_FILE_INCOMING",
    "SYM_FILE_SNAPSHOT",
    "SYM_FILE_TRIGGER",
    "SYM_FILE_TRIGGER_ROUTER",
    "SYM_GROUPLET",
    "SYM_GROUPLET_LINK",
    "SYM_INCOMING_BATCH",
    "SYM_INCOMING_ERROR",
    "SYM_LOAD_FILTER",
    "SYM_LOCK",
    "SYM_NODE_COMMUNICATION",
    "SYM_NODE_CHANNEL_CTL",
    "SYM_NODE_GROUP_CHANNEL_WND",
    "SYM_NODE_HOST",
    "SYM_NODE_HOST_CHANNEL_STATS",
    "SYM_NODE_HOST_JOB_STATS",
    "SYM_NODE_HOST_STATS",
    "SYM_NODE_IDENTITY",
    "SYM_NODE_SECURITY",
    "SYM_NODE",
    "SYM_OUTGOING_BATCH",
    "SYM_PARAMETER",
    "SYM_REGISTRATION_REDIRECT",
    "SYM_REGISTRATION_REQUEST",
    "SYM_SEQUENCE",
    "SYM_TABLE_RELOAD_REQUEST",
    "SYM_TRANSFORM_TABLE",
    "SYM_TRANSFORM_COLUMN",
    "SYM_TRIGGER_ROUTER_GROUPLET",
    "SYM_TRIGGER_ROUTER",
    "SYM_CONSOLE_USER",
    "SYM_CONTEXT",
    "SYM_ROUTER",
    "SYM_NODE_GROUP_LINK",
    "SYM_NODE_GROUP",
    "SYM_DATA",
    "SYM_TRIGGER_HIST",
    "SYM_TRIGGER",
    "SYM_CHANNEL",
};

// The same 44 names in the order of the DROP TABLE blocks 63 to 106. A later test proves both
// lists hold the same set of names.
const std::vector<std::string> DropOrder = {
    "SYM_CONFLICT",
    "SYM_DATA_EVENT",
    "SYM_DATA_GAP",
    "SYM_EXTENSION",
    "SYM_EXTRACT_REQUEST",
    "SYM_FILE_INCOMING",
    "SYM_FILE_SNAPSHOT",
    "SYM_FILE_TRIGGER_ROUTER",
    "SYM_FILE_TRIGGER",
    "SYM_TRIGGER_ROUTER_GROUPLET",
    "SYM_GROUPLET_LINK",
    "SYM_GROUPLET",
    "SYM_INCOMING_BATCH",
    "SYM_INCOMING_ERROR",
    "SYM_LOAD_FILTER",
    "SYM_NODE_IDENTITY",
    "SYM_LOCK",
    "SYM_NODE_COMMUNICATION",
    "SYM_NODE_CHANNEL_CTL",
    "SYM_NODE_GROUP_CHANNEL_WND",
    "SYM_NODE_HOST",
    "SYM_NODE_HOST_CHANNEL_STATS",
    "SYM_NODE_HOST_JOB_STATS",
    "SYM_NODE_HOST_STATS",
    "SYM_NODE_SECURITY",
    "SYM_OUTGOING_BATCH",
    "SYM_PARAMETER",
    "SYM_REGISTRATION_REDIRECT",
    "SYM_REGISTRATION_REQUEST",
    "SYM_SEQUENCE",
    "SYM_CONSOLE_USER",
    "SYM_TABLE_RELOAD_REQUEST",
    "SYM_TRANSFORM_TABLE",
    "SYM_TRANSFORM_COLUMN",
    "SYM_TRIGGER_ROUTER",
    "SYM_ROUTER",
    "SYM_NODE_GROUP_LINK",
    "SYM_NODE_GROUP",
    "SYM_NODE",
    "SYM_TRIGGER_HIST",
    "SYM_TRIGGER",
    "SYM_CHANNEL",
    "SYM_DATA",
    "SYM_CONTEXT",
};

struct HelperProcedure {
    std::string name;
    std::string call;
    // Each fragment is looked up as a plain substring, so spacing inside a fragment must match the
    // script byte for byte.
    std::vector<std::string> fragments;  // texts its creating block must hold
    // False means the body must hold the SUSPEND that never runs, so selecting from it returns no
    // row.
    bool returnsRows;
};

// Listed in script order. Helper i lives in blocks 3i+1 to 3i+3, so DROP_SYM_TRIGGER (i = 3) is
// created in block 10, called in 11 and dropped in 12.
const std::vector<HelperProcedure> Helpers = {
    {"TMP_DROP_PROC",
     "SELECT * FROM TMP_DROP_PROC;",
     {"RETURNS (procname char(67))",
      "select rdb$procedure_name from rdb$procedures where rdb$procedure_name LIKE 'KIVO_%'",
      "order by rdb$procedure_name", "into :procname",
      "EXECUTE STATEMENT 'drop procedure ' || :procname;"},
     false},
    {"SET_SYM_TRIGGER_ACTIVE",
     "SELECT * FROM SET_SYM_TRIGGER_ACTIVE(0);",
     {"CREATE PROCEDURE SET_SYM_TRIGGER_ACTIVE (IS_SET_ACTIVE INTEGER)",
      "RETURNS (TRIGGERNAME CHAR(67))", "DECLARE VARIABLE SET_OPTION VARCHAR(10);",
      "SET_OPTION = ' INACTIVE';", "SET_OPTION = ' ACTIVE';", "RDB$TRIGGERS",
      "(RDB$SYSTEM_FLAG <> 1)",
      "((RDB$TRIGGER_NAME LIKE 'SYM_ON%') OR (RDB$TRIGGER_NAME LIKE 'TRG_SYM%'))",
      "EXECUTE STATEMENT 'ALTER TRIGGER ' || TRIM(TRAILING FROM :TRIGGERNAME) || :SET_OPTION;"},
     true},
    {"DROP_SYM_CONSTRAINT",
     "SELECT * FROM DROP_SYM_CONSTRAINT;",
     {"RETURNS (CONSTRAINTNAME char(67))", "DECLARE VARIABLE TABLENAME char(67);",
      "SELECT DISTINCT rc.RDB$CONSTRAINT_NAME, rc.RDB$RELATION_NAME", "RDB$RELATION_CONSTRAINTS rc",
      "rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'", "rc.RDB$RELATION_NAME LIKE ('SYM_%')",
      "'ALTER TABLE '|| TRIM(TRAILING FROM :TABLENAME) ||'  DROP CONSTRAINT ' || "
      "TRIM(TRAILING FROM :CONSTRAINTNAME) ||';'"},
     true},
    {"DROP_SYM_TRIGGER",
     "SELECT * FROM DROP_SYM_TRIGGER;",
     {"RETURNS (TRIGGERNAME char(67))", "RDB$TRIGGERS", "(RDB$SYSTEM_FLAG <> 1)",
      "((RDB$TRIGGER_NAME LIKE 'SYM_ON%') OR (RDB$TRIGGER_NAME LIKE 'TRG_SYM%'))",
      "EXECUTE STATEMENT 'DROP TRIGGER ' || TRIM(TRAILING FROM :TRIGGERNAME) ||';';"},
     false},
    {"DROP_SYM_FOREIGNKEY",
     "SELECT * FROM DROP_SYM_FOREIGNKEY;",
     {"RETURNS (FOREIGNKEY char(67))", "DECLARE VARIABLE TABLENAME char(67);",
      "SELECT DISTINCT rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME", "RDB$RELATION_CONSTRAINTS rc",
      "LEFT JOIN RDB$REF_CONSTRAINTS refc ON rc.RDB$CONSTRAINT_NAME = refc.RDB$CONSTRAINT_NAME",
      "rc.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'", "rc.RDB$RELATION_NAME  LIKE 'SYM%'",
      "'ALTER TABLE '|| TRIM(TRAILING FROM :TABLENAME) || ' DROP CONSTRAINT ' || "
      "TRIM(TRAILING FROM :FOREIGNKEY) ||';'"},
     true},
    {"DROP_SYM_PRIMARYKEY",
     "SELECT * FROM DROP_SYM_PRIMARYKEY;",
     {"RETURNS (PRIMARYKEY char(67))", "DECLARE VARIABLE TABLENAME char(67);",
      "SELECT DISTINCT rc.RDB$RELATION_NAME, rc.RDB$CONSTRAINT_NAME", "RDB$RELATION_CONSTRAINTS rc",
      "LEFT JOIN RDB$REF_CONSTRAINTS refc ON rc.RDB$CONSTRAINT_NAME = refc.RDB$CONSTRAINT_NAME",
      "rc.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'", "rc.RDB$RELATION_NAME  LIKE 'SYM%'",
      "'ALTER TABLE '|| TRIM(TRAILING FROM :TABLENAME) || ' DROP CONSTRAINT ' || "
      "TRIM(TRAILING FROM :PRIMARYKEY) ||';'"},
     true},
};

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Throws so that an unreadable input fails the test with its path, not with an empty
    // comparison.
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cut at every LF; the CR before it is kept, so a missing one shows.
std::vector<std::string> RawLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> TextLines(const std::string& blockText) {
    std::vector<std::string> lines = RawLines(blockText);
    for (std::string& line : lines)
        if (line.ends_with('\r')) line.pop_back();
    return lines;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one byte after each hit, so overlapping hits count: "aa" is found twice
    // in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// --- The resource -----------------------------------------------------------------------------

TEST(CleanupScriptResourceTest, ReadsBackTheScriptFileByteForByte) {
    const std::string file = ReadFileBytes(CLEANUP_SCRIPT_FILE);
    ASSERT_GT(file.size(), 1000u);
    // The script must read back through both paths byte for byte: the cleanup's own reader and the
    // lookup by resource name.
    EXPECT_EQ(cleanup::ReadCleanupScript(), file);
    EXPECT_EQ(platform::FindEmbeddedResource("DROP_SYMDS2").value_or(""), file);
}

TEST(EmbeddedResourceTest, EveryByteValueSurvivesTheEmbedding) {
    const std::string file = ReadFileBytes(ALL_BYTE_VALUES_FILE);
    ASSERT_EQ(file.size(), 512u);
    EXPECT_EQ(platform::ReadEmbeddedResource("ALL_BYTE_VALUES"), file);
}

TEST(EmbeddedResourceTest, AnUnknownNameIsReportedByName) {
    // Names are matched exactly: the lower-case spelling of the real resource is not found.
    EXPECT_FALSE(platform::FindEmbeddedResource("drop_symds2").has_value());
    try {
        platform::ReadEmbeddedResource("NO_SUCH_SCRIPT");
        FAIL() << "a missing resource was read";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("NO_SUCH_SCRIPT"));
    }
}

// --- The text of the script -------------------------------------------------------------------

class CleanupScriptTextTest : public testing::Test {
protected:
    // Members are initialised in declaration order, so the script is read before blocks cuts it.
    const std::string script = cleanup::ReadCleanupScript();
    const std::vector<ScriptBlock> blocks = CutScriptBlocks(script);

    // Takes the 1-based block numbers used throughout. at() throws on a number past the end
    // instead of reading beyond it.
    const ScriptBlock& block(std::size_t number) const { return blocks.at(number - 1); }
};

TEST_F(CleanupScriptTextTest, IsSevenBitAsciiWithCrLfOnEveryLine) {
    for (std::size_t i = 0; i < script.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(script[i]);
        // Allowed bytes are printable ASCII from 0x20 to 0x7e, plus tab, CR and LF.
        EXPECT_TRUE(c >= 0x20 ? c < 0x7f : (c == '\t' || c == '\r' || c == '\n'))
            << "byte " << int(c) << " at " << i;
    }
    std::string withoutCrLf = script;
    // Each CRLF pair is erased and the search resumes at the same index. Any CR or LF that remains
    // was alone. For "\r\r\n\n", the middle pair goes and a new "\r\n" forms one byte back. The
    // search skips it, so find_first_of still reports it.
    for (std::size_t at = withoutCrLf.find("\r\n"); at != std::string::npos;
         at = withoutCrLf.find("\r\n", at))
        withoutCrLf.erase(at, 2);
    EXPECT_EQ(withoutCrLf.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF";
    // The text ends with the last statement, its separator line and one empty line.
    EXPECT_TRUE(script.ends_with(";\r\n^\r\n\r\n"));
}

TEST_F(CleanupScriptTextTest, HasOneHundredSevenSeparatorLinesAndNoOtherCaret) {
    std::size_t separators = 0;
    for (const std::string& line : TextLines(script)) {
        if (line == "^")
            ++separators;
        else
            EXPECT_EQ(line.find('^'), std::string::npos) << line;
    }
    EXPECT_EQ(separators, BlockCount);
    // Counting every caret byte as well catches one left inside a line that the loop's check
    // cannot see.
    EXPECT_EQ(CountOf(script, "^"), BlockCount);
}

TEST_F(CleanupScriptTextTest, CutsIntoOneHundredSevenStatementsEachEndingWithASemicolon) {
    ASSERT_EQ(blocks.size(), BlockCount);
    for (std::size_t n = 1; n <= BlockCount; ++n) {
        // A stray extra separator would make an Empty block here.
        EXPECT_NE(block(n).kind, BlockKind::Empty) << "block " << n;
        EXPECT_TRUE(block(n).text.ends_with(';')) << "block " << n;
    }
}

TEST_F(CleanupScriptTextTest, TheProcedureCallsAreTheSixHelperSelects) {
    ASSERT_EQ(blocks.size(), BlockCount);
    std::vector<std::size_t> callBlocks;
    for (std::size_t n = 1; n <= BlockCount; ++n)
        if (block(n).kind == BlockKind::ProcedureCall) callBlocks.push_back(n);
    // The calls sit at 3i+2 for the six helpers, between each creation and its drop.
    EXPECT_EQ(callBlocks, (std::vector<std::size_t>{2, 5, 8, 11, 14, 17}));
    for (std::size_t i = 0; i < Helpers.size(); ++i)
        EXPECT_EQ(block(3 * i + 2).text, Helpers[i].call);
}

TEST_F(CleanupScriptTextTest, EachHelperIsCreatedCalledAndDroppedInTurn) {
    ASSERT_EQ(blocks.size(), BlockCount);
    for (std::size_t i = 0; i < Helpers.size(); ++i) {
        const HelperProcedure& helper = Helpers[i];
        SCOPED_TRACE(helper.name);
        const std::string& create = block(3 * i + 1).text;
        const std::vector<std::string> lines = TextLines(create);
        ASSERT_GE(lines.size(), 4u);
        // The first line is either the bare name or the name followed by its parameter list, as
        // SET_SYM_TRIGGER_ACTIVE has.
        EXPECT_TRUE(lines[0] == "CREATE PROCEDURE " + helper.name ||
                    lines[0].starts_with("CREATE PROCEDURE " + helper.name + " ("))
            << lines[0];
        EXPECT_TRUE(lines[1].starts_with("RETURNS (")) << lines[1];
        EXPECT_EQ(lines.back(), "END;");
        for (const std::string& fragment : helper.fragments)
            EXPECT_THAT(create, HasSubstr(fragment));
        // The engine selects only from a procedure that can suspend; a helper that must return
        // nothing holds one SUSPEND that never runs.
        EXPECT_EQ(CountOf(create, "SUSPEND"), 1u);
        EXPECT_EQ(create.find("IF (1 = 0) THEN SUSPEND;") != std::string::npos,
                  !helper.returnsRows);
        EXPECT_EQ(block(3 * i + 3).text, "DROP PROCEDURE " + helper.name + ";");
    }
    // The helpers trim names with TRIM(TRAILING FROM ...), as their fragments require.
    EXPECT_EQ(script.find("RTRIM"), std::string::npos) << "not built into the server";
}

TEST_F(CleanupScriptTextTest, EmptiesThenDropsTheTablesInTheirTwoOrders) {
    ASSERT_EQ(blocks.size(), BlockCount);
    ASSERT_EQ(DeleteOrder.size(), TableCount);
    ASSERT_EQ(DropOrder.size(), TableCount);
    for (std::size_t i = 0; i < TableCount; ++i) {
        EXPECT_EQ(block(FirstDeleteBlock + i).text, "DELETE FROM " + DeleteOrder[i] + ";");
        EXPECT_EQ(block(FirstDropTableBlock + i).text, "DROP TABLE " + DropOrder[i] + ";");
    }
    // The generator drop closes the script as block 107.
    EXPECT_EQ(block(BlockCount).text, "DROP GENERATOR GEN_SYM_DATA_DATA_ID;");
}

// The database fixture must hold every table the script drops, or the run below proves less.
TEST_F(CleanupScriptTextTest, BothOrdersNameTheEngineTablesOnce) {
    // Sets drop duplicates, so a size of 44 proves no name is listed twice.
    const std::set<std::string> deleted(DeleteOrder.begin(), DeleteOrder.end());
    const std::set<std::string> dropped(DropOrder.begin(), DropOrder.end());
    // The names the database fixture creates, so the run tests meet every table the script drops.
    const std::vector<std::string>& engineTables = testsupport::replicationTableNames();
    EXPECT_EQ(deleted.size(), TableCount);
    EXPECT_EQ(deleted, dropped);
    EXPECT_EQ(dropped, std::set<std::string>(engineTables.begin(), engineTables.end()));
}

// --- Cutting ----------------------------------------------------------------------------------

struct CutCase {
    const char* what;
    std::string script;
    std::vector<std::pair<std::string, BlockKind>> expected;
};

// Googletest prints a failing parameter through this, so only the case name shows instead of a
// byte dump.
void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.what;
}

class CutScriptBlocksTest : public testing::TestWithParam<CutCase> {};

TEST_P(CutScriptBlocksTest, CutsAndClassifies) {
    std::vector<std::pair<std::string, BlockKind>> cut;
    for (const ScriptBlock& b : CutScriptBlocks(GetParam().script))
        cut.emplace_back(b.text, b.kind);
    // The texts and kinds are compared as whole lists, so an extra or missing block fails as well.
    EXPECT_EQ(cut, GetParam().expected);
}

constexpr BlockKind Empty = BlockKind::Empty;
constexpr BlockKind Call = BlockKind::ProcedureCall;
constexpr BlockKind Statement = BlockKind::Statement;

// Taken together the cases give the rules. A line starting with a caret closes a block, whatever
// follows on it. A line with a caret elsewhere is dropped, so "A, B ^ C, ' ^', D;" gives
// "A\r\nD;". Kept lines are joined with CRLF and blank lines are trimmed from both ends. Text
// after the last separator is not returned. A block is a call only when its first word is SELECT
// in any case, followed by a space.
INSTANTIATE_TEST_SUITE_P(
    Rules, CutScriptBlocksTest,
    testing::Values(
        CutCase{"EmptyText", "", {}}, CutCase{"NoSeparator", "DELETE FROM T;\r\n", {}},
        CutCase{"OneStatement", "DELETE FROM T;\r\n^\r\n", {{"DELETE FROM T;", Statement}}},
        CutCase{"LinesJoinedByCrLfAndTrimmed",
                "  \r\nCREATE PROCEDURE P\r\nAS\r\n\tBEGIN END; \t\r\n\r\n^\r\n",
                {{"CREATE PROCEDURE P\r\nAS\r\n\tBEGIN END;", Statement}}},
        CutCase{"LfLineEnds", "A\nB;\n^\nC;\n^\n", {{"A\r\nB;", Statement}, {"C;", Statement}}},
        CutCase{"TwoSeparatorsMakeAnEmptyBlock",
                "A;\r\n^\r\n^\r\nB;\r\n^\r\n",
                {{"A;", Statement}, {"", Empty}, {"B;", Statement}}},
        CutCase{"LeadingSeparator", "^\r\nA;\r\n^\r\n", {{"", Empty}, {"A;", Statement}}},
        CutCase{"BlankLinesOnly", " \r\n\t\r\n^\r\n", {{"", Empty}}},
        CutCase{"TextAfterTheLastSeparatorIsNotRun",
                "A;\r\n^\r\nDROP TABLE T;\r\n",
                {{"A;", Statement}}},
        CutCase{"TrailingEmptyLineFormsNoBlock", "A;\r\n^\r\n\r\n", {{"A;", Statement}}},
        CutCase{"MissingFinalLineBreak", "A;\r\n^", {{"A;", Statement}}},
        CutCase{"SeparatorLineWithMoreText",
                "A;\r\n^ end of A\r\nB;\r\n^\r\n",
                {{"A;", Statement}, {"B;", Statement}}},
        CutCase{"CaretElsewhereSkipsTheLine",
                "A\r\nB ^ C\r\n ^\r\nD;\r\n^\r\n",
                {{"A\r\nD;", Statement}}},
        CutCase{
            "SelectIsAProcedureCall", "SELECT * FROM P;\r\n^\r\n", {{"SELECT * FROM P;", Call}}},
        CutCase{"SelectInLowerCaseAfterBlanks",
                "\r\n   select * from p(0);\r\n^\r\n",
                {{"select * from p(0);", Call}}},
        CutCase{"SelectNeedsOneBlankAfterIt",
                "SELECT\t* FROM P;\r\n^\r\nSELECT\r\n* FROM P;\r\n^\r\nSELECTED;\r\n^\r\n",
                {{"SELECT\t* FROM P;", Statement},
                 {"SELECT\r\n* FROM P;", Statement},
                 {"SELECTED;", Statement}}},
        CutCase{"SelectInsideAStatementIsNoCall",
                "DELETE FROM T WHERE X IN (SELECT Y FROM U);\r\n^\r\n",
                {{"DELETE FROM T WHERE X IN (SELECT Y FROM U);", Statement}}}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.what); });

// --- The script on the real server ------------------------------------------------------------

struct BlockRun {
    bool failed = false;
    std::string error;
    // Rows fetched, set only for procedure calls.
    std::size_t rows = 0;
};

std::size_t FetchAllRows(ib::Connection& connection, const std::string& sql) {
    ib::Query query(connection);
    query.setSql(sql);
    query.prepare();
    query.open();
    while (!query.eof()) query.next();
    // The query is fetched to its end, so the record count is the number of rows the procedure
    // returned.
    return query.recordCount();
}

// Each block commits on its own, as the cleanup runs it: statements as they stand, procedure
// calls opened and fetched to their last row. Without a lock wait the engine would refuse to
// drop the tables that this attachment has just emptied.
std::vector<BlockRun> RunScript(const std::string& databasePath) {
    auto connection = ib::firebirdClient().newConnection(testsupport::sysdbaParams(databasePath));
    // The lock wait is set before opening, so it holds for every block run on this attachment.
    connection->setLockTimeout(ScriptLockTimeoutSeconds);
    connection->open();
    std::vector<BlockRun> runs;
    for (const ScriptBlock& b : CutScriptBlocks(cleanup::ReadCleanupScript())) {
        BlockRun run;
        try {
            // Empty blocks run nothing yet still push a BlockRun, so runs[i] stays block i + 1.
            if (b.kind == BlockKind::ProcedureCall)
                run.rows = FetchAllRows(*connection, b.text);
            else if (b.kind == BlockKind::Statement)
                connection->executeImmediate(b.text);
        } catch (const ib::Error& e) {
            run.failed = true;
            // The error is kept and the loop goes on, so the second-run test can see each later
            // block fail in turn.
            run.error = e.what();
        }
        runs.push_back(run);
    }
    return runs;
}

using Contents = testsupport::StoreContents;

class CleanupScriptRunTest : public testing::Test {
protected:
    // The builder's attachment goes before the run: like the engine's own, which is stopped
    // before a cleanup, it would keep the objects it used busy.
    void SetUp() override {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(path);
        db.addBase({"0", "CENTRALE", "150-152", "Centrale", "{C0}", 1});
        db.addBase({"7", "LYON", "160-162", "Lyon", "{L7}", 0});
        db.setBaseIdent("7");
        db.addVersion("12.4", "2024-05-01 10:00:00");
        // Checked unchanged after the run, proving the script touches no store generator.
        db.setGenerator("GENERAL_ID", 160000123);
        db.addReplicationObjects("s_lyon");
        // The table name starts with SYM, so DROP_SYM_PRIMARYKEY's LIKE 'SYM%' also takes its
        // primary key while its rows stay.
        db.exec(
            "CREATE TABLE SYMBOLE (CODE VARCHAR(8) NOT NULL, LIBELLE VARCHAR(40), "
            "CONSTRAINT SYMBOLE_PK PRIMARY KEY (CODE))");
        db.exec("INSERT INTO SYMBOLE VALUES ('EUR', 'Euro')");
        db.exec("INSERT INTO SYMBOLE VALUES ('CHF', 'Franc suisse')");
        // Captured by the engine's triggers into SYM_DATA.
        db.addKey({160000001, 1, 1, "2024-05-02 09:00:00", "", "", true});
    }

    std::int64_t count(const std::string& sql) { return testsupport::ScalarOf(path, sql); }

    std::int64_t userObjects(const std::string& table, const std::string& condition) {
        return testsupport::UserObjectCount(path, table, condition);
    }

    std::int64_t engineTables() {
        return userObjects("RDB$RELATIONS", "RDB$RELATION_NAME STARTING WITH 'SYM_'");
    }
    std::int64_t engineTriggers() {
        return userObjects("RDB$TRIGGERS",
                           "(RDB$TRIGGER_NAME LIKE 'SYM_ON%' OR RDB$TRIGGER_NAME LIKE 'TRG_SYM%')");
    }
    std::int64_t engineProcedures() {
        return userObjects("RDB$PROCEDURES", "RDB$PROCEDURE_NAME LIKE 'KIVO_%'");
    }
    // System names are padded with blanks, which LIKE does not ignore.
    std::int64_t constraints(const std::string& type, const std::string& tablePattern) {
        // An exact pattern such as 'K' matches only that table, because the name is trimmed first.
        return count("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE = '" +
                     type + "' AND TRIM(RDB$RELATION_NAME) LIKE '" + tablePattern + "'");
    }

    Contents storeContents() { return testsupport::StoreContentsOf(path); }

    testsupport::TempDir dir;
    // Declared after dir so that dir exists when path is built from it.
    const std::string path = dir.file("store.fdb");
};

TEST_F(CleanupScriptRunTest, StripsEveryEngineObjectAndKeepsTheStoreData) {
    ASSERT_EQ(engineTables(), static_cast<std::int64_t>(TableCount));
    ASSERT_GT(count("SELECT COUNT(*) FROM SYM_DATA"), 0);
    const std::int64_t triggers = engineTriggers();
    const std::int64_t foreignKeys = constraints("FOREIGN KEY", "SYM_%");
    const std::int64_t primaryKeys = constraints("PRIMARY KEY", "SYM%");
    ASSERT_GT(triggers, 0);
    ASSERT_GT(foreignKeys, 0);
    ASSERT_GT(engineProcedures(), 0);
    // 45 = the 44 engine tables plus SYMBOLE.
    ASSERT_EQ(primaryKeys, static_cast<std::int64_t>(TableCount) + 1);  // with SYMBOLE's
    const Contents before = storeContents();
    ASSERT_EQ(before.at("SYMBOLE").size(), 2u);
    const std::size_t keyRows = before.at("K").size();
    ASSERT_GT(keyRows, 0u);

    const std::vector<BlockRun> runs = RunScript(path);

    ASSERT_EQ(runs.size(), BlockCount);
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_FALSE(runs[i].failed) << "block " << i + 1 << ": " << runs[i].error;
    // Helpers that only act return nothing; the others return one row per object they changed.
    EXPECT_EQ(runs[1].rows, 0u);
    EXPECT_EQ(runs[4].rows, static_cast<std::size_t>(triggers));
    EXPECT_EQ(runs[7].rows, static_cast<std::size_t>(foreignKeys));
    EXPECT_EQ(runs[10].rows, 0u);
    EXPECT_EQ(runs[13].rows, 0u);  // every foreign key went with DROP_SYM_CONSTRAINT
    // DROP_SYM_PRIMARYKEY returns all 45 keys, SYMBOLE's among them.
    EXPECT_EQ(runs[16].rows, static_cast<std::size_t>(primaryKeys));

    EXPECT_EQ(engineTables(), 0);
    EXPECT_EQ(engineTriggers(), 0);
    EXPECT_EQ(engineProcedures(), 0);
    EXPECT_EQ(userObjects("RDB$PROCEDURES",
                          "RDB$PROCEDURE_NAME IN ('TMP_DROP_PROC', 'SET_SYM_TRIGGER_ACTIVE', "
                          "'DROP_SYM_CONSTRAINT', 'DROP_SYM_TRIGGER', 'DROP_SYM_FOREIGNKEY', "
                          "'DROP_SYM_PRIMARYKEY')"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RDB$GENERATORS "
                    "WHERE RDB$GENERATOR_NAME = 'GEN_SYM_DATA_DATA_ID'"),
              0);

    // The store keeps its tables, rows, keys and generators; SYMBOLE only loses its key.
    EXPECT_EQ(storeContents(), before);
    EXPECT_EQ(constraints("PRIMARY KEY", "SYMBOLE"), 0);
    EXPECT_EQ(constraints("PRIMARY KEY", "K"), 1);
    EXPECT_EQ(constraints("PRIMARY KEY", "GENBASES"), 1);
    EXPECT_EQ(count("SELECT GEN_ID(GENERAL_ID, 0) FROM RDB$DATABASE"), 160000123);
    // Without the capture triggers a store write no longer needs the engine's tables.
    ib::firebirdClient()
        .newConnection(testsupport::sysdbaParams(path))
        ->executeImmediate(
            "INSERT INTO K (K_ID, KRH_ID, K_VERSION, K_ENABLED) VALUES (160000002, 1, 1, 1)");
    EXPECT_EQ(count("SELECT COUNT(*) FROM K"), static_cast<std::int64_t>(keyRows) + 1);
}

TEST_F(CleanupScriptRunTest, ASecondRunFindsNoTableToEmpty) {
    // The first run must succeed in full, or the second would prove nothing.
    for (const BlockRun& run : RunScript(path)) ASSERT_FALSE(run.failed) << run.error;

    const std::vector<BlockRun> runs = RunScript(path);

    ASSERT_EQ(runs.size(), BlockCount);
    // On the second run the 18 helper blocks still succeed, and each call returns no row.
    for (std::size_t i = 0; i < FirstDeleteBlock - 1; ++i) {
        EXPECT_FALSE(runs[i].failed) << "block " << i + 1 << ": " << runs[i].error;
        EXPECT_EQ(runs[i].rows, 0u) << "block " << i + 1;
    }
    for (std::size_t i = 0; i < TableCount; ++i) {
        const BlockRun& run = runs[FirstDeleteBlock - 1 + i];
        // Every table is gone, so each DELETE fails and names its table.
        EXPECT_TRUE(run.failed) << DeleteOrder[i];
        EXPECT_THAT(run.error, HasSubstr("Table unknown"));
        EXPECT_THAT(run.error, HasSubstr(DeleteOrder[i]));
    }
    // The drops find nothing; the cleanup counts these failures as done.
    for (std::size_t i = 0; i < TableCount; ++i)
        EXPECT_THAT(runs[FirstDropTableBlock - 1 + i].error,
                    HasSubstr("Table " + DropOrder[i] + " does not exist"));
    // The generator is gone too, so the final block fails as well.
    EXPECT_THAT(runs[BlockCount - 1].error,
                HasSubstr("generator GEN_SYM_DATA_DATA_ID is not defined"));
}

}  // namespace
