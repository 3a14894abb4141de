#include "cleanup/uThreadCleanKIVO.h"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "cleanup/CleanupScript.h"
#include "cleanup/DropScriptRunner.h"
#include "cleanup/ScriptCopy.h"
#include "platform/FileReading.h"
#include "platform/text/Utf8Text.h"

namespace cleanup {
namespace {

// The engine hands a table that this attachment has just emptied over to DROP only to a
// request that waits for it.
constexpr int ScriptLockTimeoutSeconds = 10;
constexpr std::size_t BlockMessageLength = 50;
constexpr std::uint32_t PauseStepMilliseconds = 1000;

// Removes the key's connection definition when a step ends, however it ends, so the next step
// attaches through a fresh one and the registry keeps nothing of the run.
class DefinitionRelease {
public:
    DefinitionRelease(TDataMod& aDataMod, std::string aKey)
        : fDataMod(aDataMod), fKey(std::move(aKey)) {}
    ~DefinitionRelease() { fDataMod.FreeInfFDManager(fKey); }
    DefinitionRelease(const DefinitionRelease&) = delete;
    DefinitionRelease& operator=(const DefinitionRelease&) = delete;

private:
    TDataMod& fDataMod;
    std::string fKey;
};

// A selectable procedure does its work as its rows are read, and reading the last row ends its
// transaction, so the procedure is no longer in use when the next block drops it.
void FetchProcedureCall(ib::Query& aQuery, const std::string& aCall) {
    aQuery.close();
    aQuery.setSql(aCall);
    aQuery.prepare();
    aQuery.open();
    while (!aQuery.eof()) aQuery.next();
}

}  // namespace

std::string PauseMessage(int aSeconds) {
    return aSeconds == 1 ? fmt::format("Pause de {} seconde", aSeconds)
                         : fmt::format("Pause de {} secondes", aSeconds);
}

std::string BlockMessage(const std::string& aTrimmedBlock) {
    return platform::FirstUtf8Characters(aTrimmedBlock, BlockMessageLength) + "...";
}

}  // namespace cleanup

TThreadCleanKIVO::TThreadCleanKIVO(std::string aDatabase,
                                   platform::TStatusMessageCall aStatusCallBack,
                                   platform::TProgressMessageCall aProgressCallBack,
                                   platform::WorkerCompletion aEvent,
                                   platform::UiDispatcher& aDispatcher, TDataMod& aDataMod,
                                   platform::Clock& aClock, std::string aScriptFolder)
    : WorkerThread(aDispatcher, std::move(aEvent)),
      FStatusProc(std::move(aStatusCallBack)),
      FProgressProc(std::move(aProgressCallBack)),
      FDatabase(std::move(aDatabase)),
      fDataMod(aDataMod),
      fClock(aClock),
      fScriptFolder(std::move(aScriptFolder)) {}

void TThreadCleanKIVO::Execute() {
    try {
        Progress(0);
        RunDropScript(FDatabase);
        Progress(100);
        Status("Fin : Succès");
    } catch (const std::exception& e) {
        FErrorMessage = e.what();
        Status(e.what());
    }
}

void TThreadCleanKIVO::SyncStatus() {
    if (FStatusProc) Synchronize([this] { FStatusProc(FStatus); });
}

void TThreadCleanKIVO::SyncProgress() {
    if (FProgressProc) Synchronize([this] { FProgressProc(FPosition); });
}

void TThreadCleanKIVO::Status(std::string aText) {
    FStatus = std::move(aText);
    SyncStatus();
}

void TThreadCleanKIVO::Progress(std::int32_t aPosition) {
    FPosition = aPosition;
    SyncProgress();
}

void TThreadCleanKIVO::Pause(int aSeconds) {
    Status(cleanup::PauseMessage(aSeconds));
    for (int i = 0; i < aSeconds; ++i) fClock.Sleep(cleanup::PauseStepMilliseconds);
}

void TThreadCleanKIVO::RunDropScript(const std::string& aDatabase) {
    const std::string key = SysdbaKey(aDatabase);
    {
        const cleanup::DefinitionRelease release(fDataMod, key);
        std::unique_ptr<ib::Connection> connection = fDataMod.getNewConnexion(key);
        std::unique_ptr<ib::Query> query = fDataMod.getNewQuery(*connection);
        cleanup::ScriptRunner runner(*connection);
        cleanup::ReplaceFile(cleanup::ScriptCopyPath(fScriptFolder), cleanup::ReadCleanupScript());
        try {
            connection->setLockTimeout(cleanup::ScriptLockTimeoutSeconds);
            connection->open();
            if (connection->connected()) RunScriptBlocks(*query, runner);
        } catch (const std::exception& e) {
            Status(std::string("ERREUR N°1 :") + e.what());
        }
    }
    Pause(10);
    DropTableAgain(key, "DROP TABLE SYM_DATA;", "ERREUR N°2 :", "Erreur au DROP TABLE SYM_DATA");
    Pause(5);
    DropTableAgain(key, "DROP TABLE SYM_CONTEXT;",
                   "Erreur N°3 :", "Erreur au DROP TABLE SYM_CONTEXT");
}

// Blocks run from the copy on disk, so what ran is exactly what the technician can read there.
void TThreadCleanKIVO::RunScriptBlocks(ib::Query& aQuery, cleanup::ScriptRunner& aRunner) {
    for (const cleanup::ScriptBlock& block :
         cleanup::CutScriptBlocks(platform::ReadWholeFile(cleanup::ScriptCopyPath(fScriptFolder))))
        RunBlock(block, aQuery, aRunner);
}

// A failed procedure call leaves the rest of the script without the work it does, so it ends
// the whole script; any other statement only reports its failure.
void TThreadCleanKIVO::RunBlock(const cleanup::ScriptBlock& aBlock, ib::Query& aQuery,
                                cleanup::ScriptRunner& aRunner) {
    if (aBlock.kind == cleanup::BlockKind::ProcedureCall) {
        cleanup::FetchProcedureCall(aQuery, aBlock.text);
    } else if (aBlock.kind == cleanup::BlockKind::Statement) {
        try {
            aRunner.ExecuteScript(aBlock.text);
        } catch (const std::exception& e) {
            Status(std::string("ERREUR N°0 :") + e.what());
            return;
        }
    }
    Status(cleanup::BlockMessage(aBlock.text));
}

void TThreadCleanKIVO::DropTableAgain(const std::string& aKey, const std::string& aScript,
                                      const std::string& aErrorPrefix,
                                      const std::string& aErrorMessage) {
    const cleanup::DefinitionRelease release(fDataMod, aKey);
    std::unique_ptr<ib::Connection> connection = fDataMod.getNewConnexion(aKey);
    cleanup::ScriptRunner runner(*connection);
    Status(aScript);
    try {
        runner.ExecuteScript(aScript);
    } catch (const std::exception& e) {
        FStatus = aErrorPrefix + e.what();
        FErrorMessage = aErrorMessage;
        SyncStatus();
    }
}
