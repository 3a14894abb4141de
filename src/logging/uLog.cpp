#include "logging/uLog.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <exception>
#include <optional>
#include <stdexcept>

#include "logging/LogFiles.h"
#include "logging/LogLine.h"
#include "logging/LogRecord.h"
#include "logging/MonitorJson.h"
#include "logging/MonitorSender.h"
#include "logging/StorageFile.h"
#include "platform/DateTimeCodec.h"

namespace logging {
namespace {

constexpr std::uint32_t TickMs = 1000;
constexpr std::uint32_t StopCheckMs = 50;
constexpr std::uint32_t FirstRetryDelayMs = 1000;
constexpr std::uint32_t LongestRetryDelayMs = 64000;
constexpr std::uint32_t CleanupEveryMs = 60000;
constexpr int BelowNormalNiceness = 5;

// The worker yields to the program's own threads; a refusal keeps the normal priority.
void LowerThisThreadPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), BelowNormalNiceness);
}

std::uint32_t NextRetryDelay(std::uint32_t aDelay, bool aDelivered) {
    if (aDelivered) return FirstRetryDelayMs;
    return aDelay * 2 >= LongestRetryDelayMs ? LongestRetryDelayMs : aDelay * 2;
}

struct ItemLabels {
    std::string_view app, inst, srv, mdl, dos, ref, mag, key;
};

// Each label in the single-byte code page, cut to its field.
void SetLabels(TLogItem& aItem, const ItemLabels& aLabels) {
    aItem.app = ToShortText(aLabels.app, AppWidth);
    aItem.inst = ToShortText(aLabels.inst, InstWidth);
    aItem.srv = ToShortText(aLabels.srv, SrvWidth);
    aItem.mdl = ToShortText(aLabels.mdl, MdlWidth);
    aItem.dos = ToShortText(aLabels.dos, DosWidth);
    aItem.ref = ToShortText(aLabels.ref, RefWidth);
    aItem.mag = ToShortText(aLabels.mag, MagWidth);
    aItem.key = ToShortText(aLabels.key, KeyWidth);
}

constexpr const char* UnknownFailure = "unknown failure";

std::string FailureText(const char* aStep, const std::exception& aFailure) {
    return std::string(aStep) + aFailure.what();
}

}  // namespace

TLog::TLog(TLogSettings aSettings, platform::Clock& aClock)
    : fClock(aClock), fSettings(std::move(aSettings)) {
    // The worker's sockets need no library to be started first on this system.
}

TLog::~TLog() {
    Close();
    if (fWorker.joinable()) {
        fStopRequested = true;
        WakeWorker();
        WaitOnOwnerThread([this] {
            const std::lock_guard lock(fParkLock);
            return fEnded;
        });
        fWorker.join();
    }
    clearNewItems();
    clearLogItems();
    clearSendItems();
}

// ---- Opening and closing -------------------------------------------------------------------

void TLog::Open() {
    if (fOpened) return;
    WaitUntilParked();
    // The worker is parked or has never run: the lists are ours until it is woken.
    clearNewItems();
    if (!ReadSettings([](const TLogSettings& s) { return s.fConfigured; })) readIni("");
    // After a Close the storage file holds the items still waiting to be sent, unless the last
    // rewrite failed: then the lists are the only copy and are kept as they are. Lines waiting
    // for the log file alone are not in that file: they stay.
    if (fStorageCurrent) {
        DropLogItemsWaitingToBeSent();
        clearSendItems();
        fStorageLoaded = loadItems();
    }
    fOpened = true;
    StartOrWakeWorker();
}

void TLog::Close() { fOpened = false; }

void TLog::readIni(const std::string& aFileName) {
    const std::unique_lock lock(fSettingsLock);
    fSettings.readIni(aFileName);
}

void TLog::saveIni(const std::string& aFileName) const { Settings().saveIni(aFileName); }

TLogSettings TLog::Settings() const {
    const std::shared_lock lock(fSettingsLock);
    return fSettings;
}

void TLog::ChangeSettings(const std::function<void(TLogSettings&)>& aChange) {
    const std::unique_lock lock(fSettingsLock);
    aChange(fSettings);
}

void TLog::SetFileLogLevel(TLogLevel aLevel) {
    ChangeSettings([aLevel](TLogSettings& s) { s.fMinLogLevel = aLevel; });
}

void TLog::SetSendLogLevel(TLogLevel aLevel) {
    ChangeSettings([aLevel](TLogSettings& s) { s.fMinSendLevel = aLevel; });
}

void TLog::SetMaxItems(std::uint16_t aMaxItems) {
    ChangeSettings([aMaxItems](TLogSettings& s) { s.fMaxNewItems = aMaxItems; });
}

void TLog::SetSynchronized(bool aSynchronized) {
    ChangeSettings([aSynchronized](TLogSettings& s) { s.FSynchronized = aSynchronized; });
}

void TLog::SetSendOnClose(bool aSendOnClose, std::int32_t aFinalSendDelaySeconds) {
    ChangeSettings([=](TLogSettings& s) {
        s.fSendOnClose = aSendOnClose;
        s.fFinalSendDelay = aFinalSendDelaySeconds;
    });
}

void TLog::SetCallbackThread(platform::UiDispatcher& aDispatcher, TServeHandOvers aServe) {
    // Without a way to serve, the owner waiting for the worker would wait for ever.
    if (!aServe) throw std::invalid_argument("SetCallbackThread : no way to serve hand-overs");
    fDispatcher = &aDispatcher;
    fServeHandOvers = std::move(aServe);
}

std::string TLog::LastError() const {
    const std::lock_guard lock(fStatusLock);
    return FLastError;
}

void TLog::SetStatus(const std::string& aText) {
    const std::lock_guard lock(fStatusLock);
    FLastError = aText;
}

// ---- Producers -----------------------------------------------------------------------------

void TLog::Log(std::string_view aApp, std::string_view aInst, std::string_view aSrv,
               std::string_view aMdl, std::string_view aDos, std::string_view aRef,
               std::string_view aMag, std::string_view aKey, std::string_view aVal,
               TLogLevel aLvl, bool aOvl, std::int32_t aFreq, TLogType aSend) {
    if (!fOpened) return;
    try {
        auto item = std::make_unique<TLogItem>();
        bool merge;
        std::size_t maxItems;
        {
            const std::shared_lock lock(fSettingsLock);
            if (aLvl < fSettings.fMinLogLevel && aLvl < fSettings.fMinSendLevel) return;
            maxItems = fSettings.fMaxNewItems;
            if (fNewItems.Count() > maxItems) return;
            merge = fSettings.fDeboublonage;
            item->host = ToShortText(fSettings.fHost, HostWidth);
            item->freq = aFreq >= 0 ? aFreq : fSettings.fFreq;
        }
        item->date = platform::NowAsDateTimeWithMilliseconds();
        SetLabels(*item, {aApp, aInst, aSrv, aMdl, aDos, aRef, aMag, aKey});
        // The complete value travels as the item's data; its field keeps the first characters.
        std::string value = ToSingleByte(aVal);
        item->val = value.substr(0, ValWidth);
        item->data = std::move(value);
        item->lvl = aLvl;
        item->ovl = aOvl;
        item->nb = 1;
        item->store = aSend == ltLocal || aSend == ltBoth;
        item->send = aSend == ltServer || aSend == ltBoth ? sendWait : sendNone;
        fNewItems.Add(std::move(item), merge, maxItems);
    } catch (const std::exception& e) {
        ReportInternalError(FailureText("Log : ", e));
    }
}

TLog::Labels TLog::DefaultLabels() const {
    return ReadSettings([](const TLogSettings& s) {
        return Labels{s.fApp, s.fInst, s.fSrv, s.fDoss, s.fRef, s.fMag};
    });
}

void TLog::Log(std::string_view aSrv, std::string_view aMdl, std::string_view aDos,
               std::string_view aRef, std::string_view aMag, std::string_view aKey,
               std::string_view aVal, TLogLevel aLvl, bool aOvl, std::int32_t aFreq,
               TLogType aSend) {
    if (!fOpened) return;
    const Labels labels = DefaultLabels();
    Log(labels.app, labels.inst, aSrv, aMdl, aDos, aRef, aMag, aKey, aVal, aLvl, aOvl, aFreq,
        aSend);
}

void TLog::Log(std::string_view aMdl, std::string_view aRef, std::string_view aMag,
               std::string_view aKey, std::string_view aVal, TLogLevel aLvl, bool aOvl,
               std::int32_t aFreq, TLogType aSend) {
    if (!fOpened) return;
    const Labels labels = DefaultLabels();
    Log(labels.app, labels.inst, labels.srv, aMdl, labels.doss, aRef, aMag, aKey, aVal, aLvl,
        aOvl, aFreq, aSend);
}

void TLog::Log(std::string_view aMdl, std::string_view aRef, std::string_view aKey,
               std::string_view aVal, TLogLevel aLvl, bool aOvl, std::int32_t aFreq,
               TLogType aSend) {
    if (!fOpened) return;
    const Labels labels = DefaultLabels();
    Log(labels.app, labels.inst, labels.srv, aMdl, labels.doss, aRef, labels.mag, aKey, aVal,
        aLvl, aOvl, aFreq, aSend);
}

void TLog::Log(std::string_view aMdl, std::string_view aKey, std::string_view aVal,
               TLogLevel aLvl, bool aOvl, std::int32_t aFreq, TLogType aSend) {
    if (!fOpened) return;
    const Labels labels = DefaultLabels();
    Log(labels.app, labels.inst, labels.srv, aMdl, labels.doss, labels.ref, labels.mag, aKey,
        aVal, aLvl, aOvl, aFreq, aSend);
}

void TLog::LogDT(double adate, std::string_view aSrv, std::string_view aMdl,
                 std::string_view aDos, std::string_view aRef, std::string_view aMag,
                 std::string_view aKey, std::string_view aVal, TLogLevel aLvl, bool aOvl) {
    if (!fOpened) return;
    const TLogSettings settings = Settings();
    if (fNewItems.Count() > settings.fMaxNewItems) {
        SetStatus("Overload");
        return;
    }
    try {
        auto item = std::make_unique<TLogItem>();
        item->date = adate;
        item->host = ToShortText(settings.fHost, HostWidth);
        SetLabels(*item, {settings.fApp, settings.fInst, aSrv, aMdl, aDos, aRef, aMag, aKey});
        item->val = ToShortText(aVal, ValWidth);
        item->lvl = aLvl;
        item->ovl = aOvl;
        item->nb = 1;
        fNewItems.Append(std::move(item));
    } catch (const std::exception&) {
        // An item that only a callback would have seen is not worth a report.
    }
}

// ---- The worker ----------------------------------------------------------------------------

void TLog::StartOrWakeWorker() {
    if (fWorker.joinable())
        WakeWorker();
    else
        fWorker = std::thread([this] { Execute(); });
}

void TLog::WakeWorker() {
    {
        const std::lock_guard lock(fParkLock);
        fWakeRequested = true;
        // Parked no more from now on, even before the worker runs again: a Close and Open that
        // follow at once must wait for it to park anew.
        fParked = false;
    }
    fParkSignal.notify_all();
}

void TLog::ParkUntilWoken() {
    std::unique_lock lock(fParkLock);
    fParked = true;
    fParkSignal.notify_all();
    fParkSignal.wait(lock, [this] { return fWakeRequested || StopRequested(); });
    fWakeRequested = false;
}

void TLog::WaitUntilParked() {
    if (!fWorker.joinable()) return;
    WaitOnOwnerThread([this] {
        const std::lock_guard lock(fParkLock);
        return fParked || fEnded;
    });
}

// The owner's thread may be the one the worker hands its callbacks to: it serves them while
// it waits, so neither thread waits for the other for ever.
void TLog::WaitOnOwnerThread(const std::function<bool()>& aDone) {
    if (fServeHandOvers) {
        fServeHandOvers(aDone);
        return;
    }
    while (!aDone()) {
        std::unique_lock lock(fParkLock);
        fParkSignal.wait_for(lock, std::chrono::milliseconds(StopCheckMs));
    }
}

// The worker starts at an Open, so even when the destructor follows at once it has items to
// flush: the flush always runs.
void TLog::Execute() {
    LowerThisThreadPriority();
    const std::uint64_t start = fClock.TickCount();
    std::uint64_t nextTick = start, nextSend = start, nextCleanup = start;
    std::uint32_t retryDelay = FirstRetryDelayMs;
    while (!StopRequested())
        Guarded("Execute : ", [&] { Tick(nextTick, nextSend, nextCleanup, retryDelay); });
    Guarded("Execute : ", [this] { FlushAtEnd(); });
    const std::lock_guard lock(fParkLock);
    fEnded = true;
    fParkSignal.notify_all();
}

// Nothing escapes the worker's thread: a failure becomes an internal error and the worker goes on.
void TLog::Guarded(const char* aStep, const std::function<void()>& aStepBody) {
    try {
        aStepBody();
    } catch (const std::exception& e) {
        ReportInternalError(FailureText(aStep, e));
    } catch (...) {
        ReportInternalError(std::string(aStep) + UnknownFailure);
    }
}

void TLog::Tick(std::uint64_t& aNextTick, std::uint64_t& aNextSend, std::uint64_t& aNextCleanup,
                std::uint32_t& aRetryDelay) {
    SetStatus("Running");
    WaitForTick(aNextTick);
    const std::uint64_t t = fClock.TickCount();
    aNextTick = t + TickMs;
    // A storage file that could not be read is not replaced until it has been.
    if (!fStorageLoaded) fStorageLoaded = loadItems();
    const bool tookItems = getNewItems();
    if (tookItems) SetStatus("New Items");
    // The storage file is rewritten after the lines are written, so that a restart does not
    // write them again; and at every tick until a rewrite succeeds.
    const bool wroteLines = LogToFile();
    if (tookItems || wroteLines || !fStorageCurrent) StoreItems();
    if (t > aNextSend && !StopRequested()) {
        const SendOutcome outcome = sendPendingItems();
        aRetryDelay = NextRetryDelay(aRetryDelay, outcome != SendOutcome::Refused);
        aNextSend = t + aRetryDelay;
        // Accepted items leave the storage file at once, so a restart does not send them again.
        if (outcome == SendOutcome::Accepted) {
            purgeSendItems();
            StoreItems();
        }
    }
    purgeSendItems();
    if (t > aNextCleanup && !StopRequested()) {
        aNextCleanup = fClock.TickCount() + CleanupEveryMs;
        cleanupLogFiles();
    }
    if (!fOpened && !StopRequested()) ParkUntilWoken();
}

void TLog::WaitForTick(std::uint64_t aTickTime) {
    while (fClock.TickCount() < aTickTime && !StopRequested()) fClock.Sleep(StopCheckMs);
}

void TLog::FlushAtEnd() {
    getNewItems();
    LogToFile();
    if (Settings().fSendOnClose) SendOnClose();
    SetStatus("storeItems");
    StoreItems();
    SetStatus("Terminated");
}

void TLog::SendOnClose() {
    SetStatus("Send on close");
    const std::uint64_t deadline =
        fClock.TickCount() + std::uint64_t(std::max(0, Settings().fFinalSendDelay)) * 1000;
    auto pending = [this] {
        const std::lock_guard lock(lckSend);
        return !sendItems.empty();
    };
    while (pending() && fClock.TickCount() < deadline) {
        sendPendingItems();
        purgeSendItems();
        if (pending()) fClock.Sleep(TickMs);
    }
}

bool TLog::getNewItems() {
    bool took = false;
    try {
        {
            const std::scoped_lock lists(lckLog, lckSend);
            for (std::unique_ptr<TLogItem>& taken : fNewItems.TakeAll()) {
                took = true;
                const ItemRef item(std::move(taken));
                if (fOnLog) doOnLog(*item);
                SortNewItem(item);
            }
        }
        BoundLists();
    } catch (const std::exception& e) {
        ReportInternalError(FailureText("getNewItems : ", e));
    }
    return took;
}

// An item below a threshold goes nowhere on that side, unless it overrides the thresholds.
void TLog::SortNewItem(const ItemRef& aItem) {
    const auto [fileLevel, sendLevel] = ReadSettings([](const TLogSettings& s) {
        return std::pair(s.fMinLogLevel, s.fMinSendLevel);
    });
    if (aItem->lvl < fileLevel && !aItem->ovl) aItem->store = false;
    if (aItem->lvl < sendLevel && !aItem->ovl) aItem->send = sendNone;
    if (aItem->store) logItems.push_back(aItem);
    if (aItem->send == sendWait) sendItems.push_back(aItem);
}

// The lists keep their newest items when the file or the monitor cannot take them.
void TLog::BoundLists() {
    const std::size_t bound = ReadSettings([](const TLogSettings& s) { return s.fMaxLogItems; });
    {
        const std::lock_guard lock(lckLog);
        while (logItems.size() > bound) {
            logItems.front()->store = false;
            logItems.pop_front();
        }
    }
    const std::lock_guard lock(lckSend);
    while (sendItems.size() > bound) {
        sendItems.front()->send = sendNone;
        sendItems.pop_front();
    }
}

void TLog::doOnLog(const TLogItem& aItem) {
    fOnLogItem = aItem;
    const std::optional<std::string> failure = RunCallback([this] { fOnLog(*this, fOnLogItem); });
    if (failure) ReportInternalError("doOnLog : " + *failure);
}

void TLog::ReportInternalError(const std::string& aText) {
    SetStatus(aText);
    // The owner's handler of internal errors has nowhere to report its own failure.
    if (FOnInternalError) RunCallback([this] { FOnInternalError(*this); });
}

// The callback's failure is caught where it runs, so that it never unwinds the user-interface
// thread's event loop or leaves the worker waiting for a hand-over that failed.
std::optional<std::string> TLog::RunCallback(const std::function<void()>& aCall) {
    std::optional<std::string> failure;
    const auto call = [&] {
        try {
            aCall();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = UnknownFailure;
        }
    };
    if (fDispatcher && ReadSettings([](const TLogSettings& s) { return s.FSynchronized; }))
        fDispatcher->runBlocking(call);
    else
        call();
    return failure;
}

bool TLog::LogToFile() {
    try {
        {
            const std::lock_guard lock(lckLog);
            if (logItems.empty()) return false;
        }
        const TLogSettings settings = Settings();
        const std::string path =
            LogFilePathFor(settings, LogFileDateText(platform::NowAsDateTime()));
        LogFileAppender file = LogFileAppender::Open(path);
        const std::lock_guard lock(lckLog);
        for (const ItemRef& item : logItems) file.AddLine(FormatLogItem(*item, settings.FFileLogFormat));
        file.Close();
        for (const ItemRef& item : logItems) item->store = false;
        logItems.clear();
        return true;
    } catch (const std::exception& e) {
        ReportInternalError(FailureText("LogToFile : ", e));
        return false;
    }
}

void TLog::StoreItems() {
    if (!fStorageLoaded) {
        fStorageCurrent = false;
        return;
    }
    try {
        std::string records = StorageHeaderRecord(platform::NowAsDateTimeWithMilliseconds());
        {
            const std::lock_guard lock(lckSend);
            records.reserve(records.size() + sendItems.size() * LogRecordSize);
            for (const ItemRef& item : sendItems) records += EncodeLogRecord(*item);
        }
        WriteStorageFile(Settings().fDefaultStorageFileName, records);
        fStorageCurrent = true;
    } catch (const std::exception& e) {
        fStorageCurrent = false;
        ReportInternalError(FailureText("StoreItems : ", e));
    }
}

// False when the file exists but could not be read: it then still holds what it held.
bool TLog::loadItems() {
    try {
        std::vector<TLogItem> stored = ReadStorageFile(Settings().fDefaultStorageFileName);
        const std::scoped_lock lists(lckLog, lckSend);
        for (TLogItem& record : stored) {
            const auto item = std::make_shared<TLogItem>(std::move(record));
            item->data.reset();
            const bool waiting = item->send == sendWait || item->send == sendDo;
            if (waiting) {
                item->send = sendWait;
                sendItems.push_back(item);
            }
            if (item->store) logItems.push_back(item);
        }
        return true;
    } catch (const std::exception& e) {
        ReportInternalError(FailureText("loadItems : ", e));
        return false;
    }
}

void TLog::cleanupLogFiles() {
    try {
        CleanupLogFiles(Settings(), std::time(nullptr));
    } catch (const std::exception& e) {
        ReportInternalError(FailureText("cleanupLogFiles : ", e));
    }
}

TLog::SendOutcome TLog::sendPendingItems() {
    const std::lock_guard lock(lckSend);
    try {
        FillSendBuffer(SendBuffer, sendItems);
    } catch (const std::exception& e) {
        SendBuffer.clear();
        for (const ItemRef& item : sendItems)
            if (item->send == sendDo) item->send = sendWait;
        ReportInternalError(e.what());
        return SendOutcome::Refused;
    }
    if (SendBuffer.empty()) return SendOutcome::NothingPending;
    return sendBufferToServer() ? SendOutcome::Accepted : SendOutcome::Refused;
}

// Runs under lckSend.
bool TLog::sendBufferToServer() {
    if (SendBuffer.empty()) return true;
    CloseSendBuffer(SendBuffer);
    std::vector<TLogServer> servers;
    std::int32_t currentServer;
    {
        const std::shared_lock lock(fSettingsLock);
        servers = fSettings.Servers;
        currentServer = fSettings.CurrentServer;
    }
    const bool accepted = PostBatch(SendBuffer, servers, currentServer, fClock,
                                    [this](const std::string& aText) { ReportInternalError(aText); });
    ChangeSettings([currentServer](TLogSettings& s) { s.CurrentServer = currentServer; });
    SendBuffer.clear();
    for (const ItemRef& item : sendItems)
        if (item->send == sendDo) item->send = accepted ? sendDone : sendWait;
    return accepted;
}

void TLog::purgeSendItems() {
    const std::lock_guard lock(lckSend);
    std::erase_if(sendItems, [](const ItemRef& item) {
        return item->send == sendNone || item->send == sendDone;
    });
}

void TLog::clearNewItems() { fNewItems.TakeAll(); }

void TLog::DropLogItemsWaitingToBeSent() {
    const std::lock_guard lock(lckLog);
    std::erase_if(logItems, [](const ItemRef& item) {
        return item->send == sendWait || item->send == sendDo;
    });
}

void TLog::clearLogItems() {
    const std::lock_guard lock(lckLog);
    for (const ItemRef& item : logItems) item->store = false;
    logItems.clear();
}

void TLog::clearSendItems() {
    const std::lock_guard lock(lckSend);
    for (const ItemRef& item : sendItems) item->send = sendNone;
    sendItems.clear();
}

// ---- The process's log ---------------------------------------------------------------------

std::unique_ptr<TLog> GlobalLog;

void CreateGlobalLog() { GlobalLog = std::make_unique<TLog>(); }

void FreeGlobalLog() { GlobalLog.reset(); }

}  // namespace logging
