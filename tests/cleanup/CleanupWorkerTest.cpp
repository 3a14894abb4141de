/*
 * Drives TThreadCleanKIVO against a freshly built store. Each run creates the worker on the heap,
 * starts it and serves the QueueDispatcher until workers end, collecting journal lines, progress
 * positions, completions, the error message and the clock's recorded sleeps. As asserted, a run
 * first writes the script copy, then runs the embedded script block by block, then makes two
 * further drops each preceded by a pause, and ends with "Fin : Succès". CustomScriptTest swaps the
 * embedded script to exercise cutting and fetching, ScriptRunnerTest decides which failed drops
 * count as done, and the last tests pin the journal texts.
 */
#include "cleanup/uThreadCleanKIVO.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FirebirdServer.h"
#include "StoreDatabase.h"
#include "StoreInspection.h"
#include "TempDir.h"
#include "WorkerTestSupport.h"
#include "cleanup/CleanupScript.h"
#include "cleanup/DropScriptRunner.h"
#include "platform/EmbeddedResources.h"
#include "platform/FileBytes.h"
#include "platform/ib/InterBaseClient.h"

namespace {

using namespace std::chrono_literals;
using testsupport::QueueDispatcher;
using testsupport::RecordingClock;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// Blocks that CutScriptBlocks yields from the embedded script; a full run journals one line per
// block before SecondDropsLines.
constexpr std::size_t BlockCount = 107;
// Blocks before the first emptying (journal[18] is DELETE FROM SYM_CONFLICT); on a store without
// the engine these still journal as plain block lines.
constexpr std::size_t ProcedureBlocks = 18;
// SYM_ tables made by addReplicationObjects; on a store without them it is also the number of
// emptyings that fail, one per table.
constexpr std::size_t TableCount = 44;

struct CleanupOutcome {
    std::vector<std::string> journal;
    std::vector<int> progress;
    std::string errorMessage;
    int completions = 0;
    std::vector<std::uint32_t> sleeps;
    bool keyStillRegistered = true;
};

// The journal line of a block that ran, as the technician reads it.
std::string BlockLine(const std::string& text) {
    // Takes the first 50 bytes and appends "..."; a shorter text stays whole, so "DROP TABLE T;"
    // gives "DROP TABLE T;...".
    return text.substr(0, 50) + "...";
}

std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t count) {
    // The min keeps the start iterator inside the vector: asking 5 lines of a 3-line journal
    // returns all 3.
    return {lines.end() - std::ptrdiff_t(std::min(count, lines.size())), lines.end()};
}

// The pauses total 15 seconds, which is why a run that reaches them records 15 sleeps of 1000.
const std::vector<std::string> SecondDropsLines = {
    "Pause de 10 secondes",    "DROP TABLE SYM_DATA;", "Pause de 5 secondes",
    "DROP TABLE SYM_CONTEXT;", "Fin : Succès",
};

class CleanupWorkerTest : public testing::Test {
protected:
    // The callbacks capture outcome by reference; this is valid because serveUntilWorkersEnd
    // returns only once the worker has ended. The worker is never deleted here.
    CleanupOutcome runCleanup(const std::string& database, const std::string& scriptFolder) {
        CleanupOutcome outcome;
        RecordingClock clock;
        auto* worker = new TThreadCleanKIVO(
            database, [&](const std::string& line) { outcome.journal.push_back(line); },
            [&](int position) { outcome.progress.push_back(position); },
            [&](platform::WorkerThread& sender) {
                ++outcome.completions;
                outcome.errorMessage = dynamic_cast<TThreadCleanKIVO&>(sender).ErrorMessage();
            },
            dispatcher, dataMod, clock, scriptFolder);
        worker->Start();
        dispatcher.serveUntilWorkersEnd();
        outcome.sleeps = clock.sleeps();
        // Read after the run, so it tells whether the worker's own connection definition was
        // removed.
        outcome.keyStillRegistered = dataMod.Registry().Find(SysdbaKey(database)).has_value();
        return outcome;
    }

    // Each read opens its own attachment through ScalarOf, so nothing stays attached between
    // checks.
    std::int64_t count(const std::string& sql) { return testsupport::ScalarOf(path, sql); }

    std::int64_t userObjects(const std::string& table, const std::string& condition) {
        return testsupport::UserObjectCount(path, table, condition);
    }

    testsupport::StoreContents storeContents() { return testsupport::StoreContentsOf(path); }

    // The builder's attachment goes before the run, as the engine's own is stopped before a
    // cleanup: it would keep the objects it used busy.
    void buildStore(bool withReplicationObjects) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(path);
        db.addBase({"0", "CENTRALE", "150-152", "Centrale", "{C0}", 1});
        db.addBase({"7", "LYON", "160-162", "Lyon", "{L7}", 0});
        db.setBaseIdent("7");
        db.addVersion("12.4", "2024-05-01 10:00:00");
        // Checked again after the cleanup to show the generator was not touched.
        db.setGenerator("GENERAL_ID", 160000123);
        // Without these, no SYM_ table exists and every DELETE block of the script fails.
        if (withReplicationObjects) db.addReplicationObjects("s_lyon");
        // Captured by the engine's triggers into SYM_DATA when they exist.
        db.addKey({160000001, 1, 1, "2024-05-02 09:00:00", "", "", true});
    }

    QueueDispatcher dispatcher;
    TDataMod dataMod;
    testsupport::TempDir dir;
    // Declared after dir, so dir is already built when dir.file is called in these initialisers.
    const std::string path = dir.file("store.fdb");
    // The name under which the worker writes its copy of the script into the folder it is given.
    const std::string scriptCopy = dir.file("drop_symds2.sql");
};

TEST_F(CleanupWorkerTest, StripsAStoreOfTheEngineAndJournalsEveryStep) {
    buildStore(true);
    ASSERT_EQ(userObjects("RDB$RELATIONS", "RDB$RELATION_NAME STARTING WITH 'SYM_'"),
              std::int64_t(TableCount));
    ASSERT_GT(count("SELECT COUNT(*) FROM SYM_DATA"), 0);
    const auto before = storeContents();
    // A copy left by an earlier run, longer than the script, must not survive in any part.
    WriteFileBytes(scriptCopy, std::string(20000, 'x'));

    const CleanupOutcome run = runCleanup(path, dir.path());

    const std::string script = cleanup::ReadCleanupScript();
    const std::vector<cleanup::ScriptBlock> blocks = cleanup::CutScriptBlocks(script);
    ASSERT_EQ(blocks.size(), BlockCount);
    // One line per block, plus the five lines of the second drops.
    ASSERT_EQ(run.journal.size(), BlockCount + SecondDropsLines.size());
    // The line keeps the block's raw first 50 characters, line breaks included.
    EXPECT_EQ(run.journal.front(), "CREATE PROCEDURE TMP_DROP_PROC\r\nRETURNS (procname ...");
    EXPECT_EQ(run.journal[1], "SELECT * FROM TMP_DROP_PROC;...");
    EXPECT_EQ(run.journal[18], "DELETE FROM SYM_CONFLICT;...");
    EXPECT_EQ(run.journal[BlockCount - 1], "DROP GENERATOR GEN_SYM_DATA_DATA_ID;...");
    for (std::size_t i = 0; i < BlockCount; ++i)
        EXPECT_EQ(run.journal[i], BlockLine(blocks[i].text)) << "block " << i + 1;
    EXPECT_EQ(Tail(run.journal, SecondDropsLines.size()), SecondDropsLines);
    // Progress is reported only at the start and at the end, never per block.
    EXPECT_THAT(run.progress, ElementsAre(0, 100));
    EXPECT_EQ(run.sleeps, std::vector<std::uint32_t>(15, 1000));
    EXPECT_EQ(run.errorMessage, "");
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.keyStillRegistered);
    // The 20000-byte leftover is wholly replaced, so the copy equals the script byte for byte.
    EXPECT_EQ(ReadFileBytes(scriptCopy), script);

    EXPECT_EQ(userObjects("RDB$RELATIONS", "RDB$RELATION_NAME STARTING WITH 'SYM_'"), 0);
    EXPECT_EQ(userObjects("RDB$TRIGGERS",
                          "(RDB$TRIGGER_NAME LIKE 'SYM_ON%' OR RDB$TRIGGER_NAME LIKE 'TRG_SYM%')"),
              0);
    EXPECT_EQ(userObjects("RDB$PROCEDURES",
                          "(RDB$PROCEDURE_NAME LIKE 'KIVO_%' OR RDB$PROCEDURE_NAME IN "
                          "('TMP_DROP_PROC', 'SET_SYM_TRIGGER_ACTIVE', 'DROP_SYM_CONSTRAINT', "
                          "'DROP_SYM_TRIGGER', 'DROP_SYM_FOREIGNKEY', 'DROP_SYM_PRIMARYKEY'))"),
              0);
    EXPECT_EQ(userObjects("RDB$GENERATORS", "RDB$GENERATOR_NAME = 'GEN_SYM_DATA_DATA_ID'"), 0);
    // storeContents leaves out SYM_ tables, so this shows that the users' rows survived unchanged.
    EXPECT_EQ(storeContents(), before);
    EXPECT_EQ(count("SELECT GEN_ID(GENERAL_ID, 0) FROM RDB$DATABASE"), 160000123);
}

TEST_F(CleanupWorkerTest, OnAStoreWithoutTheEngineOnlyTheEmptyingsFail) {
    buildStore(false);
    const auto before = storeContents();

    const CleanupOutcome run = runCleanup(path, dir.path());

    const std::vector<cleanup::ScriptBlock> blocks =
        cleanup::CutScriptBlocks(cleanup::ReadCleanupScript());
    ASSERT_EQ(run.journal.size(), BlockCount + SecondDropsLines.size());
    for (std::size_t i = 0; i < BlockCount; ++i) {
        const std::string& text = blocks[i].text;
        if (text.starts_with("DELETE FROM ")) {
            EXPECT_THAT(run.journal[i], StartsWith("ERREUR N°0 :Dynamic SQL Error"));
            EXPECT_THAT(run.journal[i], HasSubstr("Table unknown"));
            // Keeps the table name between "DELETE FROM " (12 characters) and the closing ";":
            // "DELETE FROM SYM_CONFLICT;" gives "SYM_CONFLICT".
            EXPECT_THAT(run.journal[i], HasSubstr(text.substr(12, text.size() - 13)));
        } else {
            EXPECT_EQ(run.journal[i], BlockLine(text)) << "block " << i + 1;
        }
    }
    std::size_t failures = 0;
    for (const std::string& line : run.journal) failures += line.starts_with("ERREUR");
    // Every error line comes from an emptying; the procedure blocks and the second drops journal
    // none on this store.
    EXPECT_EQ(failures, TableCount);
    for (std::size_t i = 0; i < ProcedureBlocks; ++i)
        EXPECT_EQ(run.journal[i], BlockLine(blocks[i].text));
    EXPECT_EQ(Tail(run.journal, SecondDropsLines.size()), SecondDropsLines);
    EXPECT_EQ(run.errorMessage, "");
    EXPECT_FALSE(run.keyStillRegistered);
    EXPECT_EQ(storeContents(), before);
}

TEST_F(CleanupWorkerTest, AMissingDatabaseFailsEachPhaseAndReportsTheLastDrop) {
    const std::string missing = dir.file("absent.fdb");

    const CleanupOutcome run = runCleanup(missing, dir.path());

    // One error for the script phase, then pause, drop and error for each second drop, then the
    // closing line.
    ASSERT_EQ(run.journal.size(), 8u);
    EXPECT_THAT(run.journal[0], StartsWith("ERREUR N°1 :I/O error during \"open\" operation"));
    EXPECT_THAT(run.journal[0], HasSubstr(missing));
    EXPECT_EQ(run.journal[1], "Pause de 10 secondes");
    EXPECT_EQ(run.journal[2], "DROP TABLE SYM_DATA;");
    EXPECT_THAT(run.journal[3], StartsWith("ERREUR N°2 :I/O error"));
    EXPECT_THAT(run.journal[3], HasSubstr(missing));
    EXPECT_EQ(run.journal[4], "Pause de 5 secondes");
    EXPECT_EQ(run.journal[5], "DROP TABLE SYM_CONTEXT;");
    // Only the last drop's error takes this spelling, and it becomes errorMessage, while the
    // journal still closes with "Fin : Succès".
    EXPECT_THAT(run.journal[6], StartsWith("Erreur N°3 :I/O error"));
    EXPECT_EQ(run.journal[7], "Fin : Succès");
    EXPECT_EQ(run.errorMessage, "Erreur au DROP TABLE SYM_CONTEXT");
    EXPECT_THAT(run.progress, ElementsAre(0, 100));
    EXPECT_EQ(run.sleeps, std::vector<std::uint32_t>(15, 1000));
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.keyStillRegistered);
    // The copy is written before any attachment, so it exists even though the database does not.
    EXPECT_EQ(ReadFileBytes(scriptCopy), cleanup::ReadCleanupScript());
}

TEST_F(CleanupWorkerTest, AScriptCopyThatCannotBeWrittenStopsTheRunBeforeTheDatabase) {
    buildStore(true);
    const std::string noFolder = dir.file("gone");

    const CleanupOutcome run = runCleanup(path, noFolder);

    // The failed write is the only line: no block, pause or drop follows.
    ASSERT_EQ(run.journal.size(), 1u);
    EXPECT_THAT(run.journal[0], HasSubstr(noFolder + "/drop_symds2.sql"));
    EXPECT_THAT(run.journal[0], HasSubstr("No such file or directory"));
    EXPECT_EQ(run.errorMessage, run.journal[0]);
    // Progress never reaches 100 when the run stops at the copy.
    EXPECT_THAT(run.progress, ElementsAre(0));
    EXPECT_TRUE(run.sleeps.empty());
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.keyStillRegistered);
    // All SYM_ tables are still there, so the database was never touched.
    EXPECT_EQ(userObjects("RDB$RELATIONS", "RDB$RELATION_NAME STARTING WITH 'SYM_'"),
              std::int64_t(TableCount));
}

TEST_F(CleanupWorkerTest, WithoutCallbacksTheRunStillEndsAndFreesItself) {
    RecordingClock clock;
    auto* worker = new TThreadCleanKIVO(dir.file("absent.fdb"), {}, {}, {}, dispatcher, dataMod,
                                        clock, dir.path());
    worker->Start();
    dispatcher.serveUntilWorkersEnd();

    // The test never deletes the worker; a count of zero shows it ended and freed itself.
    EXPECT_EQ(platform::WorkerThread::ActiveCount(), 0);
    EXPECT_EQ(clock.sleeps().size(), 15u);
    EXPECT_EQ(ReadFileBytes(scriptCopy), cleanup::ReadCleanupScript());
    // The definition the run registered for the missing database was removed as well.
    EXPECT_EQ(dataMod.Registry().Count(), 0u);
}

// --- Scripts of the tests' own, to reach the cutting and the calls ----------------------------

// Stands in for the script the executable carries, and puts that one back afterwards.
class CustomScriptTest : public CleanupWorkerTest {
protected:
    // Stores without the engine, so the scripts below run on plain user tables.
    void SetUp() override { buildStore(false); }
    void TearDown() override {
        // Restores the executable's script, so later tests see the original.
        platform::RegisterEmbeddedResource(cleanup::CleanupScriptResource, fOriginal);
    }

    CleanupOutcome runScript(std::string script) {
        // fScript holds the text for the rest of the test, through the run and until TearDown
        // registers the original again.
        fScript = std::move(script);
        platform::RegisterEmbeddedResource(cleanup::CleanupScriptResource, fScript);
        return runCleanup(path, dir.path());
    }

private:
    const std::string_view fOriginal =
        platform::FindEmbeddedResource(cleanup::CleanupScriptResource).value();
    std::string fScript;
};

TEST_F(CustomScriptTest, CutsAtSeparatorLinesAndFetchesEachCallToItsEnd) {
    // P works as its rows are read, and gives far more rows than the server sends ahead: a
    // call read only in part leaves part of its work undone.
    const CleanupOutcome run = runScript(
        "CREATE TABLE T_A (X INTEGER);\r\n^\r\n"
        "^\r\n"
        "INSERT INTO T_A VALUES (1);\r\n ^ INSERT INTO T_A VALUES (2);\r\n^\r\n"
        "CREATE PROCEDURE P RETURNS (N INTEGER) AS\r\nBEGIN\r\n  N = 0;\r\n"
        "  WHILE (:N < 20000) DO BEGIN N = :N + 1; INSERT INTO T_A VALUES (:N + 100); SUSPEND; "
        "END\r\n"
        "END;\r\n^\r\n"
        "select * from P;\r\n^\r\n"
        "DROP PROCEDURE P;\r\n^\r\n"
        "INSERT INTO T_A VALUES (4);\r\n");

    const std::vector<std::string> scriptLines = {
        "CREATE TABLE T_A (X INTEGER);...",
        "...",
        "INSERT INTO T_A VALUES (1);...",
        "CREATE PROCEDURE P RETURNS (N INTEGER) AS\r\nBEGIN\r\n...",
        "select * from P;...",
        "DROP PROCEDURE P;...",
    };
    // As these lines and the counts below show, the line " ^ INSERT ... (2);" closes the third
    // block and its INSERT never runs. Two separators in a row give an empty block journaled as
    // "...". The text after the last separator is not run at all.
    ASSERT_EQ(run.journal.size(), scriptLines.size() + SecondDropsLines.size());
    EXPECT_EQ(std::vector<std::string>(run.journal.begin(), run.journal.begin() + 6), scriptLines);
    EXPECT_EQ(Tail(run.journal, SecondDropsLines.size()), SecondDropsLines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_A WHERE X = 1"), 1);
    // All 20000 rows from P show the call was fetched to its last row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_A WHERE X BETWEEN 101 AND 20100"), 20000);
    // Row 1 plus P's 20000 rows; the INSERTs of 2 and 4 never ran.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_A"), 20001);
    EXPECT_EQ(userObjects("RDB$PROCEDURES", "RDB$PROCEDURE_NAME = 'P'"), 0);
    EXPECT_EQ(run.errorMessage, "");
}

TEST_F(CustomScriptTest, AFailedCallSkipsTheRestOfTheScriptButNotTheSecondDrops) {
    const CleanupOutcome run = runScript(
        "DELETE FROM NO_SUCH_TABLE;\r\n^\r\n"
        "SELECT * FROM NO_SUCH_PROC;\r\n^\r\n"
        "CREATE TABLE T_B (X INTEGER);\r\n^\r\n");

    // The failed emptying is journaled and the script goes on; the failed SELECT ends the script,
    // so CREATE TABLE T_B is neither journaled nor run.
    ASSERT_EQ(run.journal.size(), 2 + SecondDropsLines.size());
    EXPECT_THAT(run.journal[0], StartsWith("ERREUR N°0 :"));
    EXPECT_THAT(run.journal[0], HasSubstr("NO_SUCH_TABLE"));
    EXPECT_THAT(run.journal[1], StartsWith("ERREUR N°1 :"));
    EXPECT_THAT(run.journal[1], HasSubstr("NO_SUCH_PROC"));
    EXPECT_EQ(Tail(run.journal, SecondDropsLines.size()), SecondDropsLines);
    EXPECT_EQ(userObjects("RDB$RELATIONS", "RDB$RELATION_NAME = 'T_B'"), 0);
    // Script failures leave the error message empty; as the missing-database test shows, only a
    // failed last drop sets it.
    EXPECT_EQ(run.errorMessage, "");
    EXPECT_FALSE(run.keyStillRegistered);
}

// --- Drops of objects already gone -----------------------------------------------------------

struct DropCase {
    const char* what;
    std::string statement;
    // True when ExecuteScript must not throw for the statement.
    bool countsAsDone;
};

// Found by gtest through argument-dependent lookup, so a failing case prints its statement.
void PrintTo(const DropCase& aCase, std::ostream* out) {
    *out << aCase.statement;
}

class ScriptRunnerTest : public testing::TestWithParam<DropCase> {};

TEST_P(ScriptRunnerTest, OnlyAnAbsentObjectMakesAFailedDropDone) {
    testsupport::TempDir dir;
    const std::string path = dir.file("runner.fdb");
    {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(path);
        db.exec("CREATE TABLE USED (X INTEGER)");
        db.exec("CREATE VIEW USED_VIEW AS SELECT X FROM USED");
    }
    auto connection = ib::firebirdClient().newConnection(testsupport::sysdbaParams(path));
    cleanup::ScriptRunner runner(*connection);

    if (GetParam().countsAsDone)
        EXPECT_NO_THROW(runner.ExecuteScript(GetParam().statement));
    else
        EXPECT_THROW(runner.ExecuteScript(GetParam().statement), ib::Error);
}

// Only drops of an absent table, generator or procedure count as done, whatever their case or
// leading line breaks. A drop refused for another reason, an emptying of a missing table, a drop
// of a missing column and a syntax error all throw ib::Error.
INSTANTIATE_TEST_SUITE_P(
    Statements, ScriptRunnerTest,
    testing::Values(DropCase{"MissingTable", "DROP TABLE SYM_DATA;", true},
                    DropCase{"MissingGenerator", "DROP GENERATOR GEN_SYM_DATA_DATA_ID;", true},
                    DropCase{"MissingProcedure", "\r\n drop procedure TMP_DROP_PROC;", true},
                    DropCase{"TableStillUsedByAView", "DROP TABLE USED;", false},
                    DropCase{"EmptyingAMissingTable", "DELETE FROM SYM_DATA;", false},
                    DropCase{"DropOfAMissingColumn", "ALTER TABLE USED DROP NOPE;", false},
                    DropCase{"Syntax", "DROP TABLES SYM_DATA;", false}),
    [](const testing::TestParamInfo<DropCase>& info) { return std::string(info.param.what); });

// --- Journal texts ---------------------------------------------------------------------------

TEST(CleanupJournalTextTest, PausesSpeakOfOneSecondInTheSingularOnly) {
    EXPECT_EQ(cleanup::PauseMessage(0), "Pause de 0 secondes");
    // Only 1 takes the singular; 0 stays plural.
    EXPECT_EQ(cleanup::PauseMessage(1), "Pause de 1 seconde");
    EXPECT_EQ(cleanup::PauseMessage(2), "Pause de 2 secondes");
    EXPECT_EQ(cleanup::PauseMessage(10), "Pause de 10 secondes");
}

TEST(CleanupJournalTextTest, ABlockIsShownByItsFirstFiftyCharacters) {
    const std::string fifty(50, 'a');
    // An empty block still journals as the bare ellipsis.
    EXPECT_EQ(cleanup::BlockMessage(""), "...");
    EXPECT_EQ(cleanup::BlockMessage("DROP TABLE T;"), "DROP TABLE T;...");
    EXPECT_EQ(cleanup::BlockMessage(fifty), fifty + "...");
    EXPECT_EQ(cleanup::BlockMessage(fifty + "b"), fifty + "...");
    // A line break counts as the two characters it is; an accent as one.
    EXPECT_EQ(cleanup::BlockMessage("A\r\n" + std::string(48, 'c') + "d"),
              "A\r\n" + std::string(47, 'c') + "...");
    // The 49 'e' and the 'é' fill the fifty characters, so the "f" is cut.
    EXPECT_EQ(cleanup::BlockMessage(std::string(49, 'e') + "éf"), std::string(49, 'e') + "é...");
}

}  // namespace
