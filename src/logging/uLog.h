// The logging facility: producers on any thread queue items; a worker of its own, once a
// second, announces them, writes them to the dated log file, keeps the ones not yet accepted by
// a monitor in the storage file beside the executable, and sends them to the monitor servers.
#pragma once

#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>

#include "logging/LogItem.h"
#include "logging/LogItemText.h"
#include "logging/LogSettings.h"
#include "logging/NewItemsQueue.h"
#include "platform/Clock.h"
#include "platform/UiDispatcher.h"

namespace logging {

class TLog;

// Announces one item as the worker takes it from the queue.
using TLogEvent = std::function<void(TLog& aSender, const TLogItem& aLog)>;
// Told after each internal error; LastError holds its text.
using TLogErrorEvent = std::function<void(TLog& aSender)>;
// Serves the user-interface thread's hand-overs until aDone says so: what that thread does
// while it waits for the worker, which may itself be waiting for a hand-over.
using TServeHandOvers = std::function<void(const std::function<bool()>& aDone)>;

class TLog {
public:
    // Reads nothing from disk and starts no thread: the worker starts at the first Open.
    explicit TLog(TLogSettings aSettings = TLogSettings(),
                  platform::Clock& aClock = platform::SystemClock());
    // Closes, lets a worker that ever ran flush what it holds (and with SendOnClose, send it
    // for finalSendDelay seconds), then frees every item.
    ~TLog();
    TLog(const TLog&) = delete;
    TLog& operator=(const TLog&) = delete;

    // Reads the configuration the first time, loads the storage file and lets the worker
    // tick. Opening an open facility changes nothing.
    void Open();
    // Producers are refused from now on; the worker finishes its tick and parks.
    void Close();

    void readIni(const std::string& aFileName);
    void saveIni(const std::string& aFileName) const;

    // The producers. Each is ignored unless the facility is open, the queue holds at most
    // MaxItems items, and aLvl reaches the file or the monitor threshold. A negative aFreq
    // stands for Frequence.
    void Log(std::string_view aApp, std::string_view aInst, std::string_view aSrv,
             std::string_view aMdl, std::string_view aDos, std::string_view aRef,
             std::string_view aMag, std::string_view aKey, std::string_view aVal, TLogLevel aLvl,
             bool aOvl, std::int32_t aFreq, TLogType aSend);
    void Log(std::string_view aSrv, std::string_view aMdl, std::string_view aDos,
             std::string_view aRef, std::string_view aMag, std::string_view aKey,
             std::string_view aVal, TLogLevel aLvl, bool aOvl, std::int32_t aFreq,
             TLogType aSend);
    // Numbers and Booleans go to both the file and the monitor. The value's own type picks the
    // overload, so a literal never slips into the wrong one.
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void Log(std::string_view aSrv, std::string_view aMdl, std::string_view aDos,
             std::string_view aRef, std::string_view aMag, std::string_view aKey, T aVal,
             TLogLevel aLvl, bool aOvl, std::int32_t aFreq) {
        Log(aSrv, aMdl, aDos, aRef, aMag, aKey, IntegerValueText(std::int64_t(aVal)), aLvl, aOvl,
            aFreq, ltBoth);
    }
    template <std::floating_point T>
    void Log(std::string_view aSrv, std::string_view aMdl, std::string_view aDos,
             std::string_view aRef, std::string_view aMag, std::string_view aKey, T aVal,
             TLogLevel aLvl, bool aOvl, std::int32_t aFreq) {
        Log(aSrv, aMdl, aDos, aRef, aMag, aKey, FloatValueText(static_cast<long double>(aVal)),
            aLvl, aOvl, aFreq, ltBoth);
    }
    template <std::same_as<bool> T>
    void Log(std::string_view aSrv, std::string_view aMdl, std::string_view aDos,
             std::string_view aRef, std::string_view aMag, std::string_view aKey, T aVal,
             TLogLevel aLvl, bool aOvl, std::int32_t aFreq) {
        Log(aSrv, aMdl, aDos, aRef, aMag, aKey, BooleanValueText(aVal), aLvl, aOvl, aFreq,
            ltBoth);
    }
    void Log(std::string_view aMdl, std::string_view aRef, std::string_view aMag,
             std::string_view aKey, std::string_view aVal, TLogLevel aLvl, bool aOvl,
             std::int32_t aFreq, TLogType aSend);
    void Log(std::string_view aMdl, std::string_view aRef, std::string_view aKey,
             std::string_view aVal, TLogLevel aLvl, bool aOvl, std::int32_t aFreq,
             TLogType aSend);
    void Log(std::string_view aMdl, std::string_view aKey, std::string_view aVal,
             TLogLevel aLvl, bool aOvl, std::int32_t aFreq, TLogType aSend);

    // An item of a given moment that only OnLog sees: neither written nor sent, never merged,
    // and not held to the thresholds.
    void LogDT(double adate, std::string_view aSrv, std::string_view aMdl,
               std::string_view aDos, std::string_view aRef, std::string_view aMag,
               std::string_view aKey, std::string_view aVal, TLogLevel aLvl, bool aOvl);

    // Where the callbacks run when Synchronized: the dispatcher's thread, which serves
    // hand-overs through aServe whenever it waits for the worker; Open and the destructor then
    // run on that thread. Without one they run on the worker. An empty aServe is refused.
    // Set this and the callbacks before the first Open. A callback runs while the worker holds
    // its lists: it may log, but must not open, close or destroy the facility.
    void SetCallbackThread(platform::UiDispatcher& aDispatcher, TServeHandOvers aServe);
    void SetOnLog(TLogEvent aOnLog) { fOnLog = std::move(aOnLog); }
    void SetOnInternalError(TLogErrorEvent aOnError) { FOnInternalError = std::move(aOnError); }

    bool Opened() const { return fOpened.load(); }
    std::string LastError() const;

    // The settings; each may change at any time from any thread.
    TLogSettings Settings() const;
    void ChangeSettings(const std::function<void(TLogSettings&)>& aChange);
    std::string Host() const { return Settings().fHost; }
    std::string App() const { return Settings().fApp; }
    TLogLevel FileLogLevel() const { return Settings().fMinLogLevel; }
    TLogLevel SendLogLevel() const { return Settings().fMinSendLevel; }
    std::uint16_t MaxItems() const { return Settings().fMaxNewItems; }
    std::string LogFilePath() const { return Settings().fLogFilePath; }
    void SetFileLogLevel(TLogLevel aLevel);
    void SetSendLogLevel(TLogLevel aLevel);
    void SetMaxItems(std::uint16_t aMaxItems);
    void SetSynchronized(bool aSynchronized);
    void SetSendOnClose(bool aSendOnClose, std::int32_t aFinalSendDelaySeconds);

    // Items logged since the worker's last pass.
    std::size_t QueuedCount() const { return fNewItems.Count(); }

private:
    using ItemRef = std::shared_ptr<TLogItem>;
    using ItemList = std::deque<ItemRef>;
    enum class SendOutcome { NothingPending, Accepted, Refused };

    // Reads settings under their lock without copying the rest.
    template <typename Reader>
    auto ReadSettings(Reader aReader) const {
        const std::shared_lock lock(fSettingsLock);
        return aReader(fSettings);
    }
    // The labels that the shorter producers take from the settings.
    struct Labels {
        std::string app, inst, srv, doss, ref, mag;
    };
    Labels DefaultLabels() const;

    // Worker body and its steps.
    void Execute();
    void Tick(std::uint64_t& aNextTick, std::uint64_t& aNextSend, std::uint64_t& aNextCleanup,
              std::uint32_t& aRetryDelay);
    void WaitForTick(std::uint64_t aTickTime);
    void FlushAtEnd();
    void Guarded(const char* aStep, const std::function<void()>& aStepBody);
    void SendOnClose();
    bool getNewItems();
    void SortNewItem(const ItemRef& aItem);
    void BoundLists();
    void StoreItems();
    bool loadItems();
    bool LogToFile();
    void cleanupLogFiles();
    SendOutcome sendPendingItems();
    bool sendBufferToServer();
    void purgeSendItems();
    void clearNewItems();
    void clearLogItems();
    void DropLogItemsWaitingToBeSent();
    void clearSendItems();
    void doOnLog(const TLogItem& aItem);
    void ReportInternalError(const std::string& aText);
    void SetStatus(const std::string& aText);

    // Park and wake.
    void StartOrWakeWorker();
    void WakeWorker();
    void ParkUntilWoken();
    void WaitUntilParked();
    void WaitOnOwnerThread(const std::function<bool()>& aDone);
    bool StopRequested() const { return fStopRequested.load(); }
    // Runs aCall where the callbacks run; its failure's text, if it failed.
    std::optional<std::string> RunCallback(const std::function<void()>& aCall);

    platform::Clock& fClock;
    mutable std::shared_mutex fSettingsLock;
    TLogSettings fSettings;

    NewItemsQueue fNewItems;  // under its own lckNew
    ItemList logItems;
    ItemList sendItems;
    std::mutex lckLog;
    std::mutex lckSend;

    std::atomic<bool> fOpened{false};
    std::atomic<bool> fStopRequested{false};
    TLogEvent fOnLog;
    TLogItem fOnLogItem;
    TLogErrorEvent FOnInternalError;
    platform::UiDispatcher* fDispatcher = nullptr;
    TServeHandOvers fServeHandOvers;
    std::string SendBuffer;
    // Whether the storage file holds sendItems as they are; an Open after a Close relies on it.
    bool fStorageCurrent = true;
    // Whether the storage file's items have been taken in; until then it is not replaced.
    bool fStorageLoaded = true;

    mutable std::mutex fStatusLock;
    std::string FLastError = "Ok";

    std::mutex fParkLock;
    std::condition_variable fParkSignal;
    bool fWakeRequested = false;
    bool fParked = false;
    bool fEnded = false;
    std::thread fWorker;
};

// The process's one log, alive between CreateGlobalLog and FreeGlobalLog.
extern std::unique_ptr<TLog> GlobalLog;

void CreateGlobalLog();
void FreeGlobalLog();

}  // namespace logging
