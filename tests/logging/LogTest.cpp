// The whole facility on real files, a real monitor on 127.0.0.1 and its own worker thread,
// paced by a clock that the test moves, so that no test waits for a tick or a retry delay.
#include "logging/uLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TcpMonitor.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "WorkerTestSupport.h"
#include "logging/LogFiles.h"
#include "logging/LogLevels.h"
#include "logging/StorageFile.h"
#include "platform/DateTimeCodec.h"
#include "platform/FileReading.h"

namespace {

using namespace logging;
using namespace std::chrono_literals;
using testsupport::MonitorReply;
using testsupport::TcpMonitor;

// Time stands still until the test moves it; the worker's pauses are short real sleeps, counted
// so that the test knows when the worker has gone back to waiting for its next tick.
class ManualClock final : public platform::Clock {
public:
    // Each call counts as one pause. Before Run the time stays frozen, so retry delays never run
    // out by themselves. After Run a pause moves the time forward by its own length. The 1 ms real
    // sleep keeps a waiting worker from spinning.
    void Sleep(std::uint32_t aMilliseconds) override {
        ++fSleeps;
        if (fRunning) fNow += aMilliseconds;
        std::this_thread::sleep_for(1ms);
    }
    // Moved only by Advance, or by Sleep once Run was called. The worker reads it from its own
    // thread, which is why the fields are atomic.
    std::uint64_t TickCount() override { return fNow; }

    // Adds to the time without waking anyone; the worker sees the new value the next time it reads
    // TickCount.
    void Advance(std::uint64_t aMilliseconds) { fNow += aMilliseconds; }
    // From now on every pause lasts as long as it asks.
    void Run() { fRunning = true; }
    // Returns once the worker has started a pause after this call: its tick is over.
    void WaitUntilWorkerWaits(const std::function<void()>& aMeanwhile = [] {}) {
        // Two more pauses are required, not one: the first may be the end of the pause the worker
        // was already in, and only a second one shows that a whole pass ran in between.
        const std::uint64_t before = fSleeps;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (fSleeps < before + 2) {
            // A failed ASSERT leaves this helper only; the 20 s real deadline turns a stuck worker
            // into a failure instead of a hung test.
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the worker never waited";
            // Lets the test thread do other work while it waits, such as serving callbacks that
            // the worker has posted to it.
            aMeanwhile();
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    std::atomic<std::uint64_t> fNow{1'000'000};
    std::atomic<std::uint64_t> fSleeps{0};
    std::atomic<bool> fRunning{false};
};

class LogTest : public ::testing::Test {
protected:
    // Builds fresh settings on each call, with the log folder inside the test's temporary folder
    // and the host label "caisse-1". With no servers the facility has no monitor to send to.
    TLogSettings Settings(std::vector<TLogServer> aServers = {}) const {
        TLogSettings settings(fDir.file("Orvanta"), "caisse-1");
        settings.fConfigured = true;
        settings.Servers = std::move(aServers);
        return settings;
    }

    // A single monitor entry on loopback at aPort.
    static std::vector<TLogServer> Monitor(std::uint16_t aPort) {
        return {{"logs", "127.0.0.1", aPort}};
    }

    // One second of test time, then one full pass of the worker. aMeanwhile runs on this thread
    // while it waits.
    void Tick(const std::function<void()>& aMeanwhile = [] {}) {
        fClock.Advance(1000);
        fClock.WaitUntilWorkerWaits(aMeanwhile);
    }

    // Opens aLog and lets its first tick, which finds nothing yet, pass.
    void OpenAndSettle(TLog& aLog) {
        // The wait absorbs the worker's first pass, so the next Tick is exactly the pass that
        // finds what the test logged.
        aLog.Open();
        fClock.WaitUntilWorkerWaits();
    }

    std::vector<std::string> LogFileLines() const {
        // The file name is derived from the current date, and the settings are rebuilt the same
        // way on each call.
        return LinesOf(LogFilePathFor(Settings(), LogFileDateText(platform::NowAsDateTime())));
    }

    // The lines of the log file at aPath, none when there is no file.
    static std::vector<std::string> LinesOf(const std::string& aPath) {
        std::vector<std::string> lines;
        // A missing file yields an empty list and no failure.
        if (!std::filesystem::exists(aPath)) return lines;
        const std::string bytes = platform::ReadWholeFile(aPath);
        // Splits on CR LF; for example, "a\r\nb\r\n" gives {"a", "b"}. Bytes after the last CR LF
        // fail the expectation and are dropped.
        for (std::size_t start = 0; start < bytes.size();) {
            const std::size_t end = bytes.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
            if (end == std::string::npos) break;
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        return lines;
    }

    // The key column of each line of the log file.
    std::vector<std::string> LoggedKeys() const {
        std::vector<std::string> keys;
        for (const std::string& line : LogFileLines()) keys.push_back(KeyOf(line));
        return keys;
    }

    // The key column starts at 32 (23 + 3 + 3 + 3) and is 32 wide, padded with spaces.
    static std::string KeyOf(const std::string& aLine) {
        // Date (23) and level (3) columns come first, each followed by " | ".
        const std::string key = aLine.substr(23 + 3 + 3 + 3, 32);
        // Trims the padding. For an all-space key, find_last_not_of returns npos, and npos + 1
        // wraps to 0, giving an empty key.
        return key.substr(0, key.find_last_not_of(' ') + 1);
    }

    // The count column follows the key: 32 + 32 + 3 = 67. It is 3 digits wide, and stoi skips any
    // leading spaces.
    static int CountOf(const std::string& aLine) { return std::stoi(aLine.substr(67, 3)); }

    std::vector<TLogItem> StoredItems() const {
        // Unsent items persist in this storage file across instances, so it shows what a restart
        // would reload.
        return ReadStorageFile(Settings().fDefaultStorageFileName);
    }

    // Each test gets its own temporary folder, so no file is shared with another test.
    testsupport::TempDir fDir;
    ManualClock fClock;
};

TEST_F(LogTest, AdmitsByLevelAtTheDoorAndMergesRepeatsUntilTheWorkerPasses) {
    TLog log(Settings(), fClock);
    // Before Open nothing is queued, whatever the level or target.
    log.Log("Form22", "ignored", "before Open", logError, false, -1, ltBoth);
    EXPECT_EQ(log.QueuedCount(), 0u);

    OpenAndSettle(log);
    log.SetFileLogLevel(logInfo);
    log.SetSendLogLevel(logWarning);
    // With the file level at info, a notice is admitted and a trace is dropped even with ovl true.
    // The two identical notices merge into one item, while another value or another level each
    // make a new item: 5 calls, 3 items.
    log.Log("Form22", "notice", "v", logNotice, false, -1, ltLocal);   // reaches the file level
    log.Log("Form22", "trace", "v", logTrace, true, -1, ltLocal);      // ovl does not open the door
    log.Log("Form22", "notice", "v", logNotice, false, -1, ltLocal);   // the same event again
    log.Log("Form22", "notice", "w", logNotice, false, -1, ltLocal);   // another value
    log.Log("Form22", "notice", "v", logWarning, false, -1, ltLocal);  // another level
    EXPECT_EQ(log.QueuedCount(), 3u);

    Tick();
    const std::vector<std::string> lines = LogFileLines();
    ASSERT_EQ(lines.size(), 3u);
    // Lines keep the order of first arrival. The merged notice shows a count of 2.
    EXPECT_EQ(KeyOf(lines[0]), "notice");
    EXPECT_EQ(CountOf(lines[0]), 2);
    EXPECT_EQ(CountOf(lines[1]), 1);
    // The level column starts after the date and its separator: 23 + 3 = 26.
    EXPECT_EQ(lines[2].substr(26, 3), "WAR");

    // Once the worker took it, the same event starts a new item.
    log.Log("Form22", "notice", "v", logNotice, false, -1, ltLocal);
    Tick();
    ASSERT_EQ(LogFileLines().size(), 4u);
    // The new occurrence is counted from 1 in a line of its own, not added to the line already
    // written.
    EXPECT_EQ(CountOf(LogFileLines()[3]), 1);
}

TEST_F(LogTest, TheQueueMayReachItsBoundPlusOneAndThenRefuses) {
    TLog log(Settings(), fClock);
    OpenAndSettle(log);
    // With a bound of 3, the six calls stop at 4 queued items: one over the bound is still
    // admitted.
    log.SetMaxItems(3);
    for (int i = 0; i < 6; ++i)
        log.Log("Form22", "k" + std::to_string(i), "v", logInfo, false, -1, ltLocal);
    EXPECT_EQ(log.QueuedCount(), 4u);

    // Past that point LogDT is refused too, and it leaves "Overload" as LastError.
    log.LogDT(platform::NowAsDateTime(), "", "Form22", "", "", "", "k", "v", logInfo, false);
    EXPECT_EQ(log.LastError(), "Overload");
    EXPECT_EQ(log.QueuedCount(), 4u);
}

TEST_F(LogTest, EachOverloadTakesTheMissingLabelsFromTheSettings) {
    TLogSettings settings = Settings();
    settings.fInst = "I1";
    settings.fSrv = "SRV";
    settings.fDoss = "DOS";
    settings.fRef = "REF";
    settings.fMag = "MAG";
    TLog log(settings, fClock);
    std::vector<TLogItem> announced;  // the worker's thread alone writes it until the end
    log.SetOnLog([&announced](TLog&, const TLogItem& aItem) { announced.push_back(aItem); });
    OpenAndSettle(log);

    // The longest overload takes app and inst as given. The shorter ones take app and inst from
    // the settings, then srv and dos, then mag, then ref, as their arguments run out.
    log.Log("app", "i", "s", "m", "d", "r", "g", "k1", "v", logInfo, false, -1, ltLocal);
    log.Log("s", "m", "d", "r", "g", "k2", "v", logInfo, false, 7, ltServer);
    // Numbers and booleans become text: -42 as "-42", 1.5 as "1.5", true as "1".
    log.Log("s", "m", "d", "r", "g", "k3", std::int64_t(-42), logInfo, false, -1);
    log.Log("s", "m", "d", "r", "g", "k4", 1.5, logInfo, false, -1);
    log.Log("s", "m", "d", "r", "g", "k5", true, logInfo, false, -1);
    log.Log("m", "r", "g", "k6", "v", logInfo, false, -1, ltNone);
    log.Log("m", "r", "k7", "v", logInfo, false, -1, ltBoth);
    log.Log("m", "k8", "v", logInfo, false, -1, ltBoth);
    Tick();
    // Close ends the worker, so the test thread can read announced without racing it.
    log.Close();

    struct Expected {
        std::string app, inst, srv, dos, ref, mag, val;
        bool store;
        TLogSendState send;
        std::int32_t freq;
    };
    // The last argument decides the target: ltLocal stores without sending, ltServer sends without
    // storing, ltNone does neither, and ltBoth or no argument does both. A frequency of -1 becomes
    // 86400, while 7 is kept.
    const Expected expected[] = {
        {"app", "i", "s", "d", "r", "g", "v", true, sendNone, 86400},
        {"Orvanta", "I1", "s", "d", "r", "g", "v", false, sendWait, 7},
        {"Orvanta", "I1", "s", "d", "r", "g", "-42", true, sendWait, 86400},
        {"Orvanta", "I1", "s", "d", "r", "g", "1.5", true, sendWait, 86400},
        {"Orvanta", "I1", "s", "d", "r", "g", "1", true, sendWait, 86400},
        {"Orvanta", "I1", "SRV", "DOS", "r", "g", "v", false, sendNone, 86400},
        {"Orvanta", "I1", "SRV", "DOS", "r", "MAG", "v", true, sendWait, 86400},
        {"Orvanta", "I1", "SRV", "DOS", "REF", "MAG", "v", true, sendWait, 86400},
    };
    ASSERT_EQ(announced.size(), std::size(expected));
    for (std::size_t i = 0; i < announced.size(); ++i) {
        const TLogItem& item = announced[i];
        const Expected& e = expected[i];
        SCOPED_TRACE("k" + std::to_string(i + 1));
        EXPECT_EQ(item.key, "k" + std::to_string(i + 1));
        EXPECT_EQ(item.host, "caisse-1");
        EXPECT_EQ(std::vector<std::string>({item.app, item.inst, item.srv, item.dos, item.ref,
                                            item.mag, item.val}),
                  std::vector<std::string>({e.app, e.inst, e.srv, e.dos, e.ref, e.mag, e.val}));
        EXPECT_EQ(item.store, e.store);
        EXPECT_EQ(item.send, e.send);
        EXPECT_EQ(item.freq, e.freq);
        EXPECT_EQ(item.nb, 1);
    }
}

TEST_F(LogTest, ALongValueIsCutInItsColumnAndWrittenWholeInTheDataBlock) {
    TLogSettings settings = Settings();
    // Only the key, value and data columns, so the expected bytes hold no date.
    settings.FFileLogFormat = ElementBit(elKey) | ElementBit(elValue) | ElementBit(elData);
    TLog log(settings, fClock);
    OpenAndSettle(log);
    // 300 characters, but é takes two bytes in this UTF-8 literal.
    const std::string value = std::string(250, 'a') + "\u00e9" + std::string(49, 'b');  // 300
    log.Log("Form22", "long", value, logInfo, false, -1, ltLocal);
    Tick();

    const std::string bytes = platform::ReadWholeFile(
        LogFilePathFor(settings, LogFileDateText(platform::NowAsDateTime())));
    // In the file é is the single byte E9, so the value is 300 bytes long.
    const std::string single = std::string(250, 'a') + "\xE9" + std::string(49, 'b');
    const std::string rule(83, '-');
    // The key is padded to 32 (4 + 28) and the value column is cut to its first 255 bytes. The
    // full 300 bytes follow between two rules of 83 dashes.
    const std::string expected = "long" + std::string(28, ' ') + " | " + single.substr(0, 255) +
                                 " | \r\n" + rule + "\r\n" + single + "\r\n" + rule + "\r\n";
    EXPECT_EQ(bytes, expected);
}

TEST_F(LogTest, TheThresholdsSendEachItemToTheFileTheMonitorOrBoth) {
    TcpMonitor monitor(MonitorReply::Text("HTTP/1.1 200 OK\r\n\r\n"));
    TLog log(Settings(Monitor(monitor.Port())), fClock);
    OpenAndSettle(log);

    log.SetFileLogLevel(logTrace);
    // trace-both passes the trace file level but not the info send level, so it is written and not
    // sent.
    log.SetSendLogLevel(logInfo);
    log.Log("Form22", "trace-both", "v", logTrace, false, -1, ltBoth);
    Tick();  // the worker sorts by the thresholds of its pass
    log.SetFileLogLevel(logInfo);
    log.SetSendLogLevel(logWarning);
    log.Log("Form22", "notice-both", "v", logNotice, false, -1, ltBoth);
    // Under the warning send level, only ovl true lets a notice reach the monitor; both notices
    // still reach the info file level.
    log.Log("Form22", "notice-override", "v", logNotice, true, -1, ltBoth);
    Tick();  // takes, writes and sends
    Tick();

    EXPECT_EQ(LoggedKeys(), std::vector<std::string>({"trace-both", "notice-both",
                                                      "notice-override"}));
    const std::vector<std::string> requests = monitor.Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].find("trace-both"), std::string::npos);
    EXPECT_EQ(requests[0].find("notice-both"), std::string::npos);
    // The single request carries only the overriding item.
    EXPECT_NE(requests[0].find(R"("key":"notice-override")"), std::string::npos);
}

TEST_F(LogTest, UnsentItemsOutliveARestartAndAreSentOnceAfterAcceptance) {
    {
        // Nothing listens on this port, so each send is refused and the items stay waiting.
        TLog log(Settings(Monitor(testsupport::UnusedLoopbackPort())), fClock);
        OpenAndSettle(log);
        for (const char* key : {"first", "second", "third"})
            log.Log("Form22", key, "v", logInfo, false, -1, ltServer);
        Tick();  // taken and stored, the monitor refused
        const std::vector<TLogItem> stored = StoredItems();
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[0].key, "first");
        EXPECT_EQ(stored[2].key, "third");
        // Stored items keep their order and their waiting send state.
        EXPECT_EQ(stored[1].send, sendWait);
    }
    // The reply has no blank line after the status line, yet it is accepted: only the first line
    // counts.
    TcpMonitor monitor(MonitorReply::Text("HTTP/1.1 200 OK\r\n"));
    {
        TLog log(Settings(Monitor(monitor.Port())), fClock);
        // The new instance reloads the three waiting items from the storage file and sends them in
        // one request.
        OpenAndSettle(log);
        Tick();
        Tick();
        EXPECT_EQ(monitor.Connections(), 1u);
        EXPECT_TRUE(StoredItems().empty()) << "accepted items leave the storage file at once";
    }
    const std::vector<std::string> requests = monitor.Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    for (const char* key : {"first", "second", "third"})
        EXPECT_NE(requests[0].find(std::string(R"("key":")") + key + '"'), std::string::npos);
    {
        // A third instance finds an empty storage file, so the monitor sees no new connection.
        TLog log(Settings(Monitor(monitor.Port())), fClock);
        OpenAndSettle(log);
        Tick();
        Tick();
    }
    EXPECT_EQ(monitor.Connections(), 1u) << "nothing is sent twice";
}

TEST_F(LogTest, OpenAfterCloseReloadsTheWaitingItemsWithoutDoublingThem) {
    TLog log(Settings(Monitor(testsupport::UnusedLoopbackPort())), fClock);
    OpenAndSettle(log);
    log.Log("Form22", "waiting", "v", logInfo, false, -1, ltServer);
    Tick();
    Tick();  // one refused attempt
    log.Close();
    // After Close, Log drops the item rather than queueing it.
    log.Log("Form22", "after-close", "v", logInfo, false, -1, ltServer);
    EXPECT_EQ(log.QueuedCount(), 0u) << "a closed facility refuses producers";
    fClock.Advance(1000);  // the worker ends its tick and parks

    TcpMonitor monitor(MonitorReply::Text("HTTP/1.1 200 OK\r\n"));
    // Settings are changed while the facility is closed, so the reopened worker uses the live
    // monitor.
    log.ChangeSettings([&](TLogSettings& s) { s.Servers = Monitor(monitor.Port()); });
    // Reopening reloads "waiting" from storage while the same item may still be held from before;
    // the body must name it once.
    log.Open();
    fClock.WaitUntilWorkerWaits();
    for (int i = 0; i < 4; ++i) Tick();

    const std::vector<std::string> requests = monitor.Requests(1);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& body = requests[0];
    const std::size_t first = body.find(R"("key":"waiting")");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(body.find(R"("key":"waiting")", first + 1), std::string::npos) << body;
}

TEST_F(LogTest, TheRetryDelayDoublesUpToSixtyFourSecondsAndResetsOnDelivery) {
    TcpMonitor refusing(MonitorReply::Text("HTTP/1.1 500 Internal Server Error\r\n"));
    TLog log(Settings(Monitor(refusing.Port())), fClock);
    OpenAndSettle(log);
    log.Log("Form22", "k", "v", logInfo, false, -1, ltServer);

    std::vector<int> attemptSeconds;
    // 200 ticks of one second each. A tick during which the refusing monitor gains a connection
    // records that second as an attempt.
    for (int second = 1; second <= 200; ++second) {
        const std::size_t before = refusing.Connections();
        Tick();
        if (refusing.Connections() > before) attemptSeconds.push_back(second);
    }
    // A tick sends once its time is past the delay: one tick after the delay has run out.
    EXPECT_EQ(attemptSeconds, std::vector<int>({1, 4, 9, 18, 35, 68, 133, 198}));

    TcpMonitor accepting(MonitorReply::Text("HTTP/1.1 200 OK\r\n"));
    log.ChangeSettings([&](TLogSettings& s) { s.Servers = Monitor(accepting.Port()); });
    // The last refused attempt was at 198 with a 64 s delay, so the next one falls at 263 and
    // reaches the accepting monitor.
    for (int second = 201; second <= 263; ++second) Tick();
    EXPECT_EQ(accepting.Connections(), 1u);
    log.Log("Form22", "next", "v", logInfo, false, -1, ltServer);
    // Two ticks are enough for the new item, so the delay went back to its shortest after the
    // delivery.
    Tick();
    Tick();
    EXPECT_EQ(accepting.Connections(), 2u) << "after a delivery the delay is one second again";
}

TEST_F(LogTest, ALogFolderThatCannotBeWrittenKeepsTheNewestItemsAndSaysSo) {
    TLogSettings settings = Settings();
    // A plain file where a folder is expected, so the log folder cannot be created.
    testsupport::WriteFile(fDir.file("blocker"), "a file where the folder should be");
    settings.fLogFilePath = fDir.file("blocker") + "/logs/";
    // At most 5 items are kept while writing fails. Of k1..k8 the oldest three are dropped.
    settings.fMaxLogItems = 5;
    TLog log(settings, fClock);
    std::vector<std::string> errors;  // written by the worker, read once it has parked
    log.SetOnInternalError([&errors](TLog& aLog) { errors.push_back(aLog.LastError()); });
    OpenAndSettle(log);
    for (int i = 1; i <= 8; ++i)
        log.Log("Form22", "k" + std::to_string(i), "v", logInfo, false, -1, ltLocal);
    Tick();
    // With the blocker gone, the next pass can create the folder and write the kept items.
    std::filesystem::remove(fDir.file("blocker"));
    Tick();
    log.Close();

    ASSERT_FALSE(errors.empty());
    // Each failure is reported through the callback, with LastError naming where it failed.
    EXPECT_TRUE(errors[0].starts_with("LogToFile : ")) << errors[0];
    const std::string path = LogFilePathFor(settings, LogFileDateText(platform::NowAsDateTime()));
    std::vector<std::string> keys;
    for (const std::string& line : LinesOf(path)) keys.push_back(KeyOf(line));
    EXPECT_EQ(keys, std::vector<std::string>({"k4", "k5", "k6", "k7", "k8"}));
}

TEST_F(LogTest, ADestructionRightAfterOpenStillWritesWhatWasLogged) {
    {
        TLog log(Settings(Monitor(testsupport::UnusedLoopbackPort())), fClock);
        // No Tick is given: the destructor alone must write the line and store the item that could
        // not be sent.
        log.Open();
        log.Log("Form22", "at-once", "v", logInfo, false, -1, ltBoth);
    }
    EXPECT_EQ(LoggedKeys(), std::vector<std::string>({"at-once"}));
    const std::vector<TLogItem> stored = StoredItems();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].key, "at-once");
}

TEST_F(LogTest, AReopeningNeitherLosesALineNorWritesOneTwice) {
    TLogSettings settings = Settings(Monitor(testsupport::UnusedLoopbackPort()));
    testsupport::WriteFile(fDir.file("blocker"), "a file where the folder should be");
    settings.fLogFilePath = fDir.file("blocker") + "/logs/";
    TLog log(settings, fClock);
    OpenAndSettle(log);
    log.Log("Form22", "file-only", "v", logInfo, false, -1, ltLocal);
    log.Log("Form22", "file-and-monitor", "v", logInfo, false, -1, ltBoth);
    // The file cannot be written, so both items stay pending, and the file-and-monitor one is also
    // refused by the monitor.
    Tick();  // the log file cannot be made: both lines wait
    log.Close();
    // Lets the worker finish its pass and park before Open waits for it.
    fClock.Advance(1000);
    log.Open();
    fClock.WaitUntilWorkerWaits();
    std::filesystem::remove(fDir.file("blocker"));
    // Both lines are written on this pass. The later reopening must not write them again.
    Tick();  // both written now
    log.Close();
    fClock.Advance(1000);
    log.Open();
    fClock.WaitUntilWorkerWaits();
    Tick();
    log.Close();

    const std::string path = LogFilePathFor(settings, LogFileDateText(platform::NowAsDateTime()));
    std::vector<std::string> keys;
    for (const std::string& line : LinesOf(path)) keys.push_back(KeyOf(line));
    EXPECT_EQ(keys, std::vector<std::string>({"file-only", "file-and-monitor"}));
}

TEST_F(LogTest, QuickClosesAndOpensEachWaitForTheWorkerToPark) {
    TcpMonitor monitor(MonitorReply::Text("HTTP/1.1 200 OK\r\n"));
    TLog log(Settings(Monitor(monitor.Port())), fClock);
    OpenAndSettle(log);
    log.Log("Form22", "once", "v", logInfo, false, -1, ltServer);
    std::atomic<bool> ticking = true;
    // Open and Close wait for the worker, so time is moved from another thread to keep the
    // worker's passes going.
    std::thread ticker([&] {
        while (ticking) {
            fClock.Advance(1000);
            std::this_thread::sleep_for(2ms);
        }
    });
    for (int i = 0; i < 5; ++i) {
        log.Close();
        log.Open();
    }
    while (monitor.Connections() == 0) std::this_thread::sleep_for(2ms);
    for (int i = 0; i < 20; ++i) std::this_thread::sleep_for(2ms);
    ticking = false;
    ticker.join();
    EXPECT_EQ(monitor.Connections(), 1u) << "the item is sent once";
}

TEST_F(LogTest, AFailingCallbackIsReportedAndTheItemGoesOn) {
    TLog log(Settings(), fClock);
    int calls = 0;
    log.SetOnLog([&calls](TLog&, const TLogItem& aItem) {
        ++calls;
        // A std::exception and a non-standard throw are reported differently, and neither stops
        // the item.
        if (aItem.key == "std") throw std::runtime_error("the owner's handler failed");
        throw 42;
    });
    std::vector<std::string> errors;  // written by the worker, read once it has parked
    log.SetOnInternalError([&errors](TLog& aLog) { errors.push_back(aLog.LastError()); });
    OpenAndSettle(log);
    log.Log("Form22", "std", "v", logInfo, false, -1, ltLocal);
    Tick();
    log.Log("Form22", "other", "v", logInfo, false, -1, ltLocal);
    Tick();
    log.Close();
    fClock.Advance(1000);
    // Once Open has returned, the worker is parked, so calls and errors can be read without a
    // race.
    log.Open();  // waits for the worker to park
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(errors, std::vector<std::string>({"doOnLog : the owner's handler failed",
                                                "doOnLog : unknown failure"}));
    // Both items were still written after their callbacks failed.
    EXPECT_EQ(LoggedKeys(), std::vector<std::string>({"std", "other"}));
}

TEST_F(LogTest, AnItemOfLogDtIsAnnouncedButNeitherWrittenNorSent) {
    TcpMonitor monitor(MonitorReply::Text("HTTP/1.1 200 OK\r\n"));
    TLog log(Settings(Monitor(monitor.Port())), fClock);
    std::vector<TLogItem> announced;
    log.SetOnLog([&announced](TLog&, const TLogItem& aItem) { announced.push_back(aItem); });
    OpenAndSettle(log);
    const double moment = 45000.5;
    // An explicit moment, labels and level are passed straight to the item.
    log.LogDT(moment, "SRV", "Form22", "DOS", "REF", "MAG", "dt", "v", logDebug, false);
    Tick();
    Tick();
    log.Close();
    ASSERT_EQ(announced.size(), 1u);
    // The date is kept exactly as given, and app comes from the settings.
    EXPECT_EQ(announced[0].date, moment);
    EXPECT_EQ(announced[0].lvl, logDebug) << "no threshold applies";
    EXPECT_EQ(announced[0].app, "Orvanta");
    // Announced only: no line is written and no connection is made.
    EXPECT_TRUE(LogFileLines().empty());
    EXPECT_EQ(monitor.Connections(), 0u);
}

TEST_F(LogTest, AFacilityNeverOpenedTouchesNoFile) {
    { TLog log(Settings(Monitor(testsupport::UnusedLoopbackPort())), fClock); }
    // Without Open, not even the log or storage files are created.
    EXPECT_TRUE(std::filesystem::is_empty(fDir.path()));
}

TEST_F(LogTest, SendOnCloseTriesForItsDelayThenLeavesTheItemsStored) {
    TcpMonitor refusing(MonitorReply::Text("HTTP/1.1 503 Busy\r\n"));
    std::size_t attemptsBeforeEnd = 0;
    {
        TLog log(Settings(Monitor(refusing.Port())), fClock);
        // On destruction, the facility keeps trying to send for 5 seconds.
        log.SetSendOnClose(true, 5);
        OpenAndSettle(log);
        log.Log("Form22", "k1", "v", logInfo, false, -1, ltServer);
        log.Log("Form22", "k2", "v", logInfo, false, -1, ltServer);
        Tick();
        attemptsBeforeEnd = refusing.Connections();
        // From here each pause moves time forward, so the five seconds of closing attempts run out
        // without a Tick.
        fClock.Run();
    }
    // One attempt a second for five seconds, give or take the tick under way at the end.
    const std::size_t closingAttempts = refusing.Connections() - attemptsBeforeEnd;
    EXPECT_GE(closingAttempts, 5u);
    EXPECT_LE(closingAttempts, 7u);
    // After the closing attempts both items are left in storage, still waiting.
    const std::vector<TLogItem> stored = StoredItems();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].send, sendWait);
}

TEST_F(LogTest, SynchronizedCallbacksRunOnTheOwnersThreadWhichServesThemWhileItWaits) {
    testsupport::QueueDispatcher dispatcher;
    const auto serve = [&dispatcher] {
        bool once = false;
        // std::exchange returns false on the first check and true afterwards, so each call gives
        // serveUntil a condition that is met after its first check.
        dispatcher.serveUntil([&once] { return std::exchange(once, true); });
    };
    std::vector<std::string> announced;
    bool allOnOwnerThread = true;
    const std::thread::id owner = std::this_thread::get_id();
    {
        TLog log(Settings(), fClock);
        // Callbacks are posted to the dispatcher, and the given function serves it while the
        // owner's thread waits for the worker.
        log.SetCallbackThread(dispatcher, [&dispatcher](const std::function<bool()>& aDone) {
            dispatcher.serveUntil(aDone);
        });
        log.SetOnLog([&](TLog&, const TLogItem& aItem) {
            allOnOwnerThread &= std::this_thread::get_id() == owner;
            announced.push_back(aItem.key);
        });
        log.Open();
        // The test thread serves the dispatcher while it waits, so a callback the worker posted
        // can run and the worker can go on.
        fClock.WaitUntilWorkerWaits(serve);
        log.Log("Form22", "one", "v", logInfo, false, -1, ltLocal);
        Tick(serve);

        // Reopening while the worker waits for the owner's thread must not block either one.
        log.Log("Form22", "two", "v", logInfo, false, -1, ltLocal);
        // "two" may still be waiting for the owner's thread when Close is called.
        log.Close();
        fClock.Advance(1000);
        log.Open();
        fClock.WaitUntilWorkerWaits(serve);
        log.Log("Form22", "three", "v", logInfo, false, -1, ltLocal);
    }  // the destructor announces the last item while it waits for the worker
    EXPECT_TRUE(allOnOwnerThread);
    EXPECT_EQ(announced, std::vector<std::string>({"one", "two", "three"}));
}

TEST_F(LogTest, ProducersOnSeveralThreadsLoseNoOccurrence) {
    TLogSettings settings = Settings();
    // Raised bounds, so that none of the 1600 calls is refused for overload.
    settings.fMaxNewItems = 65535;
    settings.fMaxLogItems = 65535;
    TLog log(settings, fClock);
    OpenAndSettle(log);
    constexpr int Threads = 4;
    constexpr int Calls = 200;  // the merged count stays within its 3-digit column
    std::atomic<int> running = Threads;
    std::vector<std::thread> producers;
    for (int t = 0; t < Threads; ++t)
        producers.emplace_back([&log, &running, t] {
            for (int i = 0; i < Calls; ++i) {
                log.Log("Form22", "t" + std::to_string(t) + "-" + std::to_string(i), "v",
                        logInfo, false, -1, ltLocal);
                log.Log("Form22", "shared", "the same event from every thread", logInfo, false,
                        -1, ltLocal);
            }
            --running;
        });
    while (running > 0) Tick();
    for (std::thread& producer : producers) producer.join();
    // A last pass takes whatever was logged after the loop's final tick.
    Tick();

    int distinct = 0, shared = 0;
    for (const std::string& line : LogFileLines()) {
        // The shared event may be merged into several lines, one per pass; their counts must add
        // up to 4 × 200 = 800.
        if (KeyOf(line) == "shared")
            shared += CountOf(line);
        else
            ++distinct;
    }
    EXPECT_EQ(distinct, Threads * Calls);
    EXPECT_EQ(shared, Threads * Calls);
}

}  // namespace
