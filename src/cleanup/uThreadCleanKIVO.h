// The background worker that strips a store database of the replication engine's objects: it
// runs the cleanup script as the administrator, then drops SYM_DATA and SYM_CONTEXT once more
// after short pauses, and journals every step through its status callback.
#pragma once

#include <cstdint>
#include <string>

#include "cleanup/ScriptCopy.h"
#include "database/uDataMod.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"
#include "platform/WorkerThread.h"

namespace cleanup {

class ScriptRunner;
struct ScriptBlock;

// The journal line of a pause: "Pause de 1 seconde", "Pause de 10 secondes".
std::string PauseMessage(int aSeconds);

// The journal line of a block that ran: its first 50 characters and "...".
std::string BlockMessage(const std::string& aTrimmedBlock);

}  // namespace cleanup

class TThreadCleanKIVO final : public platform::WorkerThread {
public:
    // Created suspended; Start() runs it, and it frees itself after aEvent has returned.
    // aProgressCallBack and aStatusCallBack may be empty. The script's copy goes to
    // aScriptFolder (the program passes platform::ExecutableFolder()).
    TThreadCleanKIVO(std::string aDatabase, platform::TStatusMessageCall aStatusCallBack,
                     platform::TProgressMessageCall aProgressCallBack,
                     platform::WorkerCompletion aEvent, platform::UiDispatcher& aDispatcher,
                     TDataMod& aDataMod, platform::Clock& aClock, std::string aScriptFolder);

    // The failure to report at completion; empty when none was recorded. Read it from the
    // completion callback, once the body has ended.
    const std::string& ErrorMessage() const { return FErrorMessage; }

protected:
    void Execute() override;

private:
    void SyncStatus();
    void SyncProgress();
    void Status(std::string aText);
    void Progress(std::int32_t aPosition);
    void Pause(int aSeconds);
    void RunDropScript(const std::string& aDatabase);
    void RunScriptBlocks(ib::Query& aQuery, cleanup::ScriptRunner& aRunner);
    void RunBlock(const cleanup::ScriptBlock& aBlock, ib::Query& aQuery,
                  cleanup::ScriptRunner& aRunner);
    void DropTableAgain(const std::string& aKey, const std::string& aScript,
                        const std::string& aErrorPrefix, const std::string& aErrorMessage);

    platform::TStatusMessageCall FStatusProc;
    platform::TProgressMessageCall FProgressProc;
    std::int32_t FPosition = 0;
    std::string FStatus;
    std::string FDatabase;
    std::string FErrorMessage;
    TDataMod& fDataMod;
    platform::Clock& fClock;
    std::string fScriptFolder;
};
