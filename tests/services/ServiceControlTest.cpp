/*
 * Checks StopServiceAndWait in two ways. The first is against a scripted service manager and a
 * manual clock, which pin the exact calls, sleeps and status reads of the wait loop. The second is
 * against the Linux service manager, which stops real child processes listed in a services.ini in
 * a temporary folder. The scripted manager replays one control reply and a list of status replies,
 * and records each call as text so that a test can compare the whole sequence. The file-backed
 * tests compare the table byte for byte before and after, so any rewrite beyond KIVO's State line
 * shows up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <numeric>

#include "TempDir.h"
#include "platform/ChildProcess.h"
#include "platform/FileBytes.h"
#include "platform/linux/LinuxServiceManager.h"
#include "services/ServiceControl.h"

namespace {

using platform::ServiceHandle;
using platform::ServiceStatus;
using platform::ServiceStopped;
using platform::ServiceStopPending;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Time that passes only when slept, at once.
class ManualClock final : public platform::Clock {
public:
    // Records each requested sleep and moves the tick count forward by the same amount, so the
    // elapsed time always equals the sum of the recorded sleeps and no test waits for real.
    void Sleep(std::uint32_t aMilliseconds) override {
        sleeps.push_back(aMilliseconds);
        now += aMilliseconds;
    }
    std::uint64_t TickCount() override { return now; }

    std::vector<std::uint32_t> sleeps;
    std::uint64_t now = 1'000'000;
};

// One scripted answer: whether the call succeeds, and the status it reports.
struct Reply {
    bool ok = true;
    ServiceStatus status;
};

// One service whose answers follow a script: the reply to the stop control, then one reply
// per status read, the last one repeating for ever (a service stuck where it is). It keeps
// the calls it answered.
class ScriptedServiceManager final : public platform::ServiceManager {
public:
    static constexpr ServiceHandle Manager{1};
    static constexpr ServiceHandle Service{2};

    ServiceHandle OpenManager(const std::string& aMachine, std::uint32_t aAccess) override {
        calls.push_back("OpenManager(" + aMachine + "," + std::to_string(aAccess) + ")");
        // managerOpens and serviceOpens let a test make either open fail by returning
        // ServiceHandle::None.
        return managerOpens ? Manager : ServiceHandle::None;
    }
    ServiceHandle OpenServiceHandle(ServiceHandle aManager, const std::string& aService,
                                    std::uint32_t aAccess) override {
        calls.push_back("OpenService(" + handleName(aManager) + "," + aService + "," +
                        std::to_string(aAccess) + ")");
        return serviceOpens ? Service : ServiceHandle::None;
    }
    bool SendControl(ServiceHandle aService, std::uint32_t aControl,
                     ServiceStatus& aStatus) override {
        calls.push_back("Control(" + handleName(aService) + "," + std::to_string(aControl) + ")");
        return answer(control, aStatus);
    }
    bool QueryStatus(ServiceHandle aService, ServiceStatus& aStatus) override {
        calls.push_back("Query(" + handleName(aService) + ")");
        // The index is clamped to the last reply, so with reads {pending(7, 1000)} every read
        // returns that same pending status. readCount still counts every read, including those
        // past the end of the list.
        const Reply& reply = reads.at(std::min(readCount++, reads.size() - 1));
        return answer(reply, aStatus);
    }
    bool Close(ServiceHandle aHandle) override {
        calls.push_back("Close(" + handleName(aHandle) + ")");
        return true;
    }

    bool managerOpens = true;
    bool serviceOpens = true;
    // By default the control reports pending at check point 1 with a hint of 100, and the first
    // read reports stopped.
    Reply control{true, {ServiceStopPending, 1, 100}};
    std::vector<Reply> reads{{true, {ServiceStopped, 0, 0}}};
    std::size_t readCount = 0;
    std::vector<std::string> calls;

private:
    // Lets the recorded calls show which handle each call used; any other value shows as "?".
    static std::string handleName(ServiceHandle aHandle) {
        return aHandle == Manager ? "manager" : aHandle == Service ? "service" : "?";
    }
    // The status is copied even for a refusal that carries a state, which is how the "already
    // stopped" case fails the control yet reports stopped.
    static bool answer(const Reply& aReply, ServiceStatus& aStatus) {
        // A refused call with nothing to tell leaves the record alone.
        if (aReply.ok || aReply.status.currentState != 0) aStatus = aReply.status;
        return aReply.ok;
    }
};

// Its currentState is 0, so answer() leaves the caller's status untouched.
constexpr Reply Failed{false, {}};
Reply pending(std::uint32_t aCheckPoint, std::uint32_t aWaitHint) {
    return {true, {ServiceStopPending, aCheckPoint, aWaitHint}};
}
constexpr Reply Stopped{true, {ServiceStopped, 0, 0}};

// One loop scenario: the scripted replies, then the expected result, sleeps in order and number of
// status reads.
struct LoopCase {
    const char* name;
    Reply control;
    std::vector<Reply> reads;
    bool stopped;
    std::vector<std::uint32_t> sleeps;
    std::size_t readCount;
};

TEST(StopServiceAndWaitLoop, FollowsTheStatusUntilStoppedOrNoLongerProgressing) {
    // Read together, the cases show the loop. It makes one read right after the control, without a
    // sleep. Before each further read it sleeps the latest wait hint, kept within 50 to 1000 ms.
    // It ends true on stopped, and false on a failed read or on a check point lower than the last
    // one. In the first case the reads at check points 1, 2 and 3 sleep 300, 300 and 500, and the
    // fourth read sees Stopped.
    const LoopCase cases[] = {
        {"rising check points until stopped",
         pending(1, 300),
         {pending(1, 300), pending(2, 300), pending(3, 500), Stopped},
         true,
         {300, 300, 500},
         4},
        {"an unchanged check point keeps waiting",
         pending(4, 100),
         {pending(4, 100), pending(4, 100), Stopped},
         true,
         {100, 100},
         3},
        {"a falling check point ends the wait",
         pending(5, 100),
         {pending(5, 100), pending(6, 100), pending(2, 100), Stopped},
         false,
         {100, 100},
         3},
        {"check points compare as unsigned numbers",
         pending(1, 100),
         {pending(0x8000'0000u, 100), pending(1, 100), Stopped},
         false,
         {100},
         2},
        {"a failed read ends the wait",
         pending(1, 100),
         {pending(1, 100), Failed},
         false,
         {100},
         2},
        {"a failed first read keeps the control's status", pending(1, 100), {Failed}, false, {}, 1},
        {"stopped as soon as asked", pending(1, 100), {Stopped}, true, {}, 1},
        {"already stopped: refused, reporting stopped",
         {false, {ServiceStopped, 0, 0}},
         {pending(1, 100)},
         true,
         {},
         0},
        {"refused while running", {false, {platform::ServiceRunning, 0, 0}}, {}, false, {}, 0},
        {"refused with nothing to tell", Failed, {Stopped}, false, {}, 0},
        {"a wait hint of 0 sleeps a short minimum",
         pending(1, 0),
         {pending(1, 0), pending(2, 0), Stopped},
         true,
         {50, 50},
         3},
        {"a long wait hint sleeps at most a second",
         pending(1, 60'000),
         {pending(1, 60'000), Stopped},
         true,
         {1000},
         2},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServiceManager manager;
        manager.control = c.control;
        // An empty list keeps the default single Stopped reply; the cases refused at the control
        // never read it.
        if (!c.reads.empty()) manager.reads = c.reads;
        ManualClock clock;

        // In the unsigned case the first read's 0x80000000 counts as rising above the control's 1,
        // so one 100 ms sleep follows. The next read's 1 falls below it and ends the wait after 2
        // reads; read as signed, the first read would already fall.
        EXPECT_EQ(StopServiceAndWait("", "KIVO", manager, clock), c.stopped);
        EXPECT_THAT(clock.sleeps, ElementsAreArray(c.sleeps));
        EXPECT_EQ(manager.readCount, c.readCount);
        // Every path, including a refused control, must close the manager handle last.
        EXPECT_EQ(manager.calls.back(), "Close(manager)");
    }
}

TEST(StopServiceAndWaitLoop, OpensWithTheRightsToStopAndQueryAndClosesTheServiceFirst) {
    ScriptedServiceManager manager;
    manager.reads = {pending(1, 10), Stopped};
    ManualClock clock;

    // The machine name reaches OpenManager unchanged.
    EXPECT_TRUE(StopServiceAndWait("\\\\STORE-SERVER", "KIVO", manager, clock));
    // The access values and the control code are pinned as numbers. The order shows the first
    // query comes straight after the control and the service handle is closed before the manager
    // handle.
    EXPECT_THAT(manager.calls,
                ElementsAre("OpenManager(\\\\STORE-SERVER,1)", "OpenService(manager,KIVO,36)",
                            "Control(service,1)", "Query(service)", "Query(service)",
                            "Close(service)", "Close(manager)"));
}

TEST(StopServiceAndWaitLoop, GivesUpWhenTheManagerOrTheServiceCannotBeOpened) {
    ScriptedServiceManager noManager;
    noManager.managerOpens = false;
    ScriptedServiceManager noService;
    noService.serviceOpens = false;
    ManualClock clock;

    EXPECT_FALSE(StopServiceAndWait("", "KIVO", noManager, clock));
    // A failed manager open ends at once with nothing to close.
    EXPECT_THAT(noManager.calls, ElementsAre("OpenManager(,1)"));
    EXPECT_FALSE(StopServiceAndWait("", "KIVO", noService, clock));
    // A failed service open still closes the manager handle.
    EXPECT_THAT(noService.calls,
                ElementsAre("OpenManager(,1)", "OpenService(manager,KIVO,36)", "Close(manager)"));
    EXPECT_TRUE(clock.sleeps.empty());
}

TEST(StopServiceAndWaitLoop, LeavesAServiceStuckInItsStopAfterTheLongestWait) {
    ScriptedServiceManager manager;
    manager.reads = {pending(7, 1000)};
    ManualClock clock;

    EXPECT_FALSE(StopServiceAndWait("", "KIVO", manager, clock));
    // With the default bounds, a service that stays pending is slept on for 30 000 ms in total
    // before the call gives up.
    EXPECT_EQ(std::accumulate(clock.sleeps.begin(), clock.sleeps.end(), 0u), 30'000u);
    EXPECT_THAT(clock.sleeps, testing::Each(testing::Le(1000u)));

    ScriptedServiceManager spinning;
    spinning.reads = {pending(7, 0)};
    ManualClock shortClock;
    // With {10, 100, 95} and a wait hint of 0, each sleep is raised to 10 and the last one is cut
    // to 5. The sleeps thus add up to exactly 95: nine of 10 plus one of 5.
    EXPECT_FALSE(StopServiceAndWait("", "KIVO", spinning, shortClock, {10, 100, 95}));
    EXPECT_THAT(shortClock.sleeps, ElementsAre(10, 10, 10, 10, 10, 10, 10, 10, 10, 5));
}

// The service table of a fresh system folder, with a service "KIVO" whose process the test
// starts, and another service that must stay as it is.
class StopServiceTest : public testing::Test {
protected:
    // Builds the whole table around the KIVO lines a test chooses, with a comment line and a
    // second section, so that a byte comparison catches any change outside KIVO's State line.
    std::string table(const std::string& aKivoLines) const {
        return "; The machine's services\n"
               "[KIVO]\n"
               "DisplayName=KIVO\n"
               "Description=Database Synchronization\n" +
               aKivoLines +
               "StartMode=Auto\n"
               "\n"
               "[Other]\n"
               "State=Running\n";
    }
    std::string writeTable(const std::string& aKivoLines) const {
        const std::string content = table(aKivoLines);
        testsupport::WriteFileBytes(dir.file("services.ini"), content);
        return content;
    }
    std::string readTable() const { return testsupport::ReadFileBytes(dir.file("services.ini")); }
    static std::string pidLine(pid_t aPid) { return "Pid=" + std::to_string(aPid) + "\n"; }

    // The real clock, where a test waits for a real process to end.
    bool stop(const std::string& aService) {
        return StopServiceAndWait("", aService, manager, platform::SystemClock());
    }

    testsupport::TempDir dir;
    // The manager reads and writes services.ini in this test's temporary folder.
    platform::LinuxServiceManager manager{dir.file("services.ini")};
};

TEST_F(StopServiceTest, StopsTheServiceProcessAndRecordsTheStop) {
    testsupport::ChildProcess service = testsupport::ChildProcess::Spawn({"sleep", "30"});
    // The service is a real child process whose pid the table records.
    writeTable("State=Running\n" + pidLine(service.pid()));

    EXPECT_TRUE(stop("KIVO"));

    const int status = service.Reap();
    // The process must die from SIGTERM, and only the State line changes to Stopped.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_EQ(readTable(), table("State=Stopped\n" + pidLine(service.pid())));
}

TEST_F(StopServiceTest, WaitsUntilAServiceThatTakesItsTimeHasEnded) {
    testsupport::ChildProcess service = testsupport::ChildProcess::ForkEndingSlowlyOnTerm(400, 7);
    writeTable("State=Running\n" + pidLine(service.pid()));
    const auto start = std::chrono::steady_clock::now();

    // The lower-case name still finds the [KIVO] section.
    EXPECT_TRUE(stop("kivo"));

    // At least 400 ms must pass, so the call waits for the process to end rather than returning
    // once it is signalled. The exit status 7 shows that the child ran its own ending.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    const int status = service.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
    EXPECT_EQ(readTable(), table("State=Stopped\n" + pidLine(service.pid())));
}

TEST_F(StopServiceTest, LeavesAProcessThatIgnoresTheStopWithinTheBound) {
    testsupport::ChildProcess service =
        testsupport::ChildProcess::Spawn({"sleep", "30"}, {.ignoreTerm = true});
    const std::string before = writeTable("State=Running\n" + pidLine(service.pid()));
    const auto start = std::chrono::steady_clock::now();

    // The process ignores SIGTERM, so only the given 600 ms bound ends the wait.
    EXPECT_FALSE(StopServiceAndWait("", "KIVO", manager, platform::SystemClock(), {50, 100, 600}));

    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(590));
    // Finishing under 5 s shows that the given bound was used, not the 30 s default.
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_FALSE(service.HasEnded());
    // A failed stop leaves State=Running in the table.
    EXPECT_EQ(readTable(), before);
}

TEST_F(StopServiceTest, StopsAServiceWithoutALiveProcessAtOnce) {
    testsupport::ChildProcess ended = testsupport::ChildProcess::Spawn({"true"});
    ended.Reap();
    // No entry leaves a process to signal: one has no Pid, one has the pid of a reaped child, and
    // the rest have a Pid that is not a whole number in range.
    const std::string noProcess[] = {
        "State=Running\n",
        "State=Running\n" + pidLine(ended.pid()),
        "State=Start Pending\nPid=not a number\n",
        "State=Running\nPid=12x\n",
        "State=Running\nPid=99999999999\n",
        "State=Running\nPid=\n",
    };
    for (const std::string& lines : noProcess) {
        SCOPED_TRACE(lines);
        writeTable(lines);
        ManualClock clock;

        // These stop at once, without sleeping, and the table is still updated.
        EXPECT_TRUE(StopServiceAndWait("", "KIVO", manager, clock));

        EXPECT_TRUE(clock.sleeps.empty());
        std::string stopped = lines;
        // Only the first line, the State line, is replaced: "State=Start Pending\nPid=not a
        // number\n" becomes "State=Stopped\nPid=not a number\n".
        stopped.replace(0, stopped.find('\n'), "State=Stopped");
        EXPECT_EQ(readTable(), table(stopped));
    }
}

TEST_F(StopServiceTest, NeverSignalsAProcessGroupForAPidOfZero) {
    writeTable("State=Running\nPid=0\n");

    // In a process group of its own, so that a wrong signal would end only that child.
    testsupport::ChildProcess stopper = testsupport::ChildProcess::Fork([this] {
        ::setpgid(0, 0);
        // A signal sent to its own group would end this child by a signal, which the exit check
        // below rejects.
        return stop("KIVO") ? 0 : 1;
    });

    const int status = stopper.Reap();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readTable(), table("State=Stopped\nPid=0\n"));
}

TEST_F(StopServiceTest, AnAlreadyStoppedServiceIsLeftAlone) {
    testsupport::ChildProcess unrelated = testsupport::ChildProcess::Spawn({"sleep", "30"});
    // The recorded pid belongs to a live process, which must not be signalled because the service
    // is already Stopped.
    const std::string before = writeTable("State=Stopped\n" + pidLine(unrelated.pid()));
    ManualClock clock;

    EXPECT_TRUE(StopServiceAndWait("", "KIVO", manager, clock));

    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_FALSE(unrelated.HasEnded());
    EXPECT_EQ(readTable(), before);
}

TEST_F(StopServiceTest, AnUnknownServiceFailsAtOnce) {
    const std::string before = writeTable("State=Running\n");
    ManualClock clock;

    // Names are matched whole: neither a longer nor a shorter name finds KIVO.
    EXPECT_FALSE(StopServiceAndWait("", "KIVO2", manager, clock));
    EXPECT_FALSE(StopServiceAndWait("", "KIV", manager, clock));

    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(readTable(), before);
}

TEST_F(StopServiceTest, FailsWithoutATableItCanWrite) {
    testsupport::ChildProcess service =
        testsupport::ChildProcess::Spawn({"sleep", "30"}, {.unprivileged = true});
    const std::string before = writeTable("State=Running\n" + pidLine(service.pid()));
    ::chmod(dir.file("services.ini").c_str(), 0444);

    // A user who may signal the process but not write the table must not stop it: the table
    // would go on saying that the service runs.
    const int result = testsupport::RunUnprivileged([this] { return stop("KIVO") ? 1 : 0; });

    // The lambda returns 1 on success, so 0 means the stop failed.
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(service.HasEnded());
    EXPECT_EQ(readTable(), before);
}

TEST_F(StopServiceTest, FailsWhenTheTableIsNoFile) {
    // A folder in place of the table makes the stop fail.
    std::filesystem::create_directory(dir.file("services.ini"));

    EXPECT_FALSE(stop("KIVO"));
}

}  // namespace
