/*
 * Tests the Linux service manager against a services table in a temporary folder, written as
 * INI-style sections holding a State and sometimes a Pid. Each test writes the table through the
 * fixture, opens a manager handle with the connect right, then a service handle with the access it
 * needs, and calls QueryStatus or SendControl on that handle. A stop signals the recorded process
 * and reports stop-pending with rising checkpoints while the process lives; Stopped is written
 * back to the table only once it has ended. Host names, access rights, file modes and a file-size
 * limit each decide whether a handle opens or a stop succeeds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <filesystem>
#include <iterator>

#include "TempDir.h"
#include "platform/ChildProcess.h"
#include "platform/FileBytes.h"
#include "platform/linux/LinuxServiceManager.h"

namespace {

using platform::LinuxServiceManager;
using platform::ServiceHandle;
using platform::ServiceStatus;
using testing::Field;

// Most tests need both rights, so they are combined once here.
constexpr std::uint32_t StopAndQuery = platform::ServiceStop | platform::ServiceQueryStatus;

// Matches only the three fields the tests care about; the names given to Field make a failure say
// which field differed.
testing::Matcher<const ServiceStatus&> IsStatus(std::uint32_t aState, std::uint32_t aCheckPoint,
                                                std::uint32_t aWaitHint) {
    return testing::AllOf(Field("currentState", &ServiceStatus::currentState, aState),
                          Field("checkPoint", &ServiceStatus::checkPoint, aCheckPoint),
                          Field("waitHint", &ServiceStatus::waitHint, aWaitHint));
}

// Each test gets its own folder and a manager bound to services.ini in it; the table does not
// exist until writeTable is called.
class LinuxServiceManagerTest : public testing::Test {
protected:
    void writeTable(const std::string& aContent) const {
        testsupport::WriteFileBytes(path, aContent);
    }
    std::string readTable() const { return testsupport::ReadFileBytes(path); }
    // Opens a fresh manager handle on each call and never closes it, so each service handle stands
    // on its own manager handle.
    ServiceHandle openService(const std::string& aService, std::uint32_t aAccess) {
        return manager.OpenServiceHandle(manager.OpenManager("", platform::ScManagerConnect),
                                         aService, aAccess);
    }
    // A false result fails the test, but the status is still returned so the caller's match
    // reports what was filled in.
    ServiceStatus queried(ServiceHandle aService) {
        ServiceStatus status;
        EXPECT_TRUE(manager.QueryStatus(aService, status));
        return status;
    }

    testsupport::TempDir dir;
    const std::string path = dir.file("services.ini");
    LinuxServiceManager manager{path};
};

TEST_F(LinuxServiceManagerTest, OpensTheManagerOfThisMachineOnly) {
    // The buffer is one byte longer than any host name and gethostname is given one byte less, so
    // the zero fill keeps the text terminated even if the name is cut.
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string upperHost = host;
    // The cast to unsigned char keeps bytes above 127 valid input for toupper.
    for (char& c : upperHost) c = char(std::toupper(static_cast<unsigned char>(c)));

    // Empty, dot, localhost, the loopback address and the real host name, bare or behind two
    // backslashes and in either letter case, must all name this machine.
    for (const std::string& machine :
         {std::string(), std::string("."), std::string("localhost"), std::string("\\\\127.0.0.1"),
          std::string(host), "\\\\" + upperHost})
        EXPECT_NE(manager.OpenManager(machine, platform::ScManagerConnect), ServiceHandle::None)
            << machine;
    EXPECT_EQ(manager.OpenManager("\\\\no-such-machine", platform::ScManagerConnect),
              ServiceHandle::None);
    // Two backslashes with no name after them name no machine and are refused.
    EXPECT_EQ(manager.OpenManager("\\\\", platform::ScManagerConnect), ServiceHandle::None);
}

TEST_F(LinuxServiceManagerTest, OpensTheServicesOfTheTable) {
    // With no table written yet, the service cannot be found.
    EXPECT_EQ(openService("KIVO", StopAndQuery), ServiceHandle::None);  // no table yet
    writeTable("[KIVO]\nState=Running\n[Other]\nState=Stopped\n");

    // The lower-case name still finds its section, so service names are matched in any letter
    // case.
    EXPECT_NE(openService("kivo", StopAndQuery), ServiceHandle::None);
    EXPECT_NE(openService("Other", platform::ServiceQueryStatus), ServiceHandle::None);
    // A name that merely begins with an existing section's name does not match it.
    EXPECT_EQ(openService("KIVO2", StopAndQuery), ServiceHandle::None);
    EXPECT_EQ(manager.OpenServiceHandle(ServiceHandle::None, "KIVO", StopAndQuery),
              ServiceHandle::None);
    // A manager opened without the connect right cannot be used to open a service.
    const ServiceHandle withoutConnect = manager.OpenManager("", 0);
    EXPECT_EQ(manager.OpenServiceHandle(withoutConnect, "KIVO", StopAndQuery), ServiceHandle::None);
}

TEST_F(LinuxServiceManagerTest, ClosesEachHandleOnce) {
    writeTable("[KIVO]\nState=Running\n");
    const ServiceHandle scm = manager.OpenManager("", platform::ScManagerConnect);
    const ServiceHandle service = manager.OpenServiceHandle(scm, "KIVO", StopAndQuery);

    EXPECT_TRUE(manager.Close(service));
    // A second Close of the same handle fails, and the closed handle no longer answers queries.
    EXPECT_FALSE(manager.Close(service));
    ServiceStatus status;
    EXPECT_FALSE(manager.QueryStatus(service, status));
    EXPECT_TRUE(manager.Close(scm));
}

TEST_F(LinuxServiceManagerTest, ReportsTheStateOfTheTable) {
    // State text is matched ignoring letter case and surrounding blanks; text naming no state
    // reports 0, and every state read from the table carries checkpoint and wait hint 0.
    const std::pair<const char*, std::uint32_t> states[] = {
        {"Stopped", platform::ServiceStopped},
        {"Start Pending", platform::ServiceStartPending},
        {"stop pending", platform::ServiceStopPending},
        {" Running ", platform::ServiceRunning},
        {"Continue Pending", platform::ServiceContinuePending},
        {"Pause Pending", platform::ServicePausePending},
        {"PAUSED", platform::ServicePaused},
        {"Unknown", 0},
    };
    for (const auto& [state, code] : states) {
        SCOPED_TRACE(state);
        writeTable(std::string("[KIVO]\nState=") + state + "\n");

        EXPECT_THAT(queried(openService("KIVO", platform::ServiceQueryStatus)),
                    IsStatus(code, 0, 0));
    }
}

TEST_F(LinuxServiceManagerTest, GrantsOnlyTheRightsAskedFor) {
    // A live process is listed as the service's Pid, so a stop wrongly let through would end it.
    testsupport::ChildProcess service = testsupport::ChildProcess::Spawn({"sleep", "30"});
    writeTable("[KIVO]\nState=Running\nPid=" + std::to_string(service.pid()) + "\n");
    const ServiceHandle queryOnly = openService("KIVO", platform::ServiceQueryStatus);
    const ServiceHandle stopOnly = openService("KIVO", platform::ServiceStop);
    ServiceStatus status;

    // Each handle may do only what it was opened for: the query-only handle cannot stop, the
    // stop-only handle cannot query, and control 2 is refused even with the stop right.
    EXPECT_FALSE(manager.SendControl(queryOnly, platform::ServiceControlStop, status));
    EXPECT_FALSE(manager.QueryStatus(stopOnly, status));
    EXPECT_FALSE(manager.SendControl(stopOnly, /*pause*/ 2, status));
    // After the three refusals the status still holds only zeros.
    EXPECT_THAT(status, IsStatus(0, 0, 0));
    EXPECT_FALSE(service.HasEnded());
}

TEST_F(LinuxServiceManagerTest, ReportsRisingCheckPointsUntilTheProcessHasEnded) {
    // The child ends some time after the stop and exits with 7, as checked after reaping.
    testsupport::ChildProcess process = testsupport::ChildProcess::ForkEndingSlowlyOnTerm(300, 7);
    const std::string pidLine = "Pid=" + std::to_string(process.pid());
    // The table uses CR LF line ends, to show they survive the rewrite below.
    writeTable("[KIVO]\r\nState=Running\r\n" + pidLine + "\r\n");
    const ServiceHandle service = openService("KIVO", StopAndQuery);
    ServiceStatus status;

    // The stop answers at once with StopPending, checkpoint 1 and the manager's StopWaitHint,
    // without waiting for the process.
    ASSERT_TRUE(manager.SendControl(service, platform::ServiceControlStop, status));
    EXPECT_THAT(status,
                IsStatus(platform::ServiceStopPending, 1, LinuxServiceManager::StopWaitHint));
    std::vector<std::uint32_t> checkPoints;
    // Polls at most 100 times, 50 ms apart (about five seconds), until Stopped is reported.
    for (int read = 0; read < 100 && status.currentState != platform::ServiceStopped; ++read) {
        // While the stop is pending the table is left as it was; Stopped is written only after the
        // process has ended.
        EXPECT_EQ(readTable(), "[KIVO]\r\nState=Running\r\n" + pidLine + "\r\n");
        ::usleep(50'000);
        status = queried(service);
        checkPoints.push_back(status.checkPoint);
    }

    EXPECT_THAT(status, IsStatus(platform::ServiceStopped, 0, 0));
    // At least four reads show the process took time to end, so there were pending reports to
    // check.
    ASSERT_GE(checkPoints.size(), 4u);
    // Pending queries continue from the stop's checkpoint 1 as 2, 3, 4 and so on; the last read is
    // Stopped with checkpoint 0, so it is left out of the check.
    for (std::size_t i = 0; i + 1 < checkPoints.size(); ++i) EXPECT_EQ(checkPoints[i], i + 2);
    const int exit = process.Reap();
    // A normal exit with 7 shows the child ended itself after the signal rather than being killed.
    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 7);
    // The rewritten table keeps the Pid line and the CR LF line ends, changing only the state.
    EXPECT_EQ(readTable(), "[KIVO]\r\nState=Stopped\r\n" + pidLine + "\r\n");
    EXPECT_THAT(queried(service), IsStatus(platform::ServiceStopped, 0, 0));
}

TEST_F(LinuxServiceManagerTest, RefusesToStopAStoppedServiceAndSaysSo) {
    // The Pid of a live, unrelated process sits under a stopped entry; a stop must not signal it.
    testsupport::ChildProcess unrelated = testsupport::ChildProcess::Spawn({"sleep", "30"});
    const std::string before =
        "[KIVO]\nState=Stopped\nPid=" + std::to_string(unrelated.pid()) + "\n";
    writeTable(before);
    ServiceStatus status;

    EXPECT_FALSE(manager.SendControl(openService("KIVO", StopAndQuery),
                                     platform::ServiceControlStop, status));

    // Even the refusal fills the status with the current Stopped state.
    EXPECT_THAT(status, IsStatus(platform::ServiceStopped, 0, 0));
    EXPECT_FALSE(unrelated.HasEnded());
    EXPECT_EQ(readTable(), before);
}

TEST_F(LinuxServiceManagerTest, OpensForStoppingOnlyWhenTheTableCanBeWritten) {
    struct Case {
        mode_t table;
        mode_t folder;
        // The expected values add up, so 3 means both opens succeeded.
        int opened;  // 1 for querying, 2 for stopping
    };
    // Modes are octal; in the last case only the folder's owner may create files in it.
    const Case cases[] = {
        {0666, 0777, 3},
        {0444, 0777, 1},
        // The stop puts a new table in the folder, which must let it.
        {0666, 0755, 1},
    };
    writeTable("[KIVO]\nState=Running\n");

    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(path.c_str(), c.table), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), c.folder), 0);
        // The opens run unprivileged, since permission bits do not hold back root.
        const int opened = testsupport::RunUnprivileged([this] {
            const bool forQuery =
                openService("KIVO", platform::ServiceQueryStatus) != ServiceHandle::None;
            const bool forStop = openService("KIVO", StopAndQuery) != ServiceHandle::None;
            return (forQuery ? 1 : 0) + (forStop ? 2 : 0);
        });
        // std::oct prints both modes in octal, as they are written in the cases.
        EXPECT_EQ(opened, c.opened) << std::oct << c.table << " in " << c.folder;
    }
}

// The files of a child held to a few bytes cannot be written, as on a full disk, even by root.
TEST_F(LinuxServiceManagerTest, FailsToStopWhenTheStateCannotBeWrittenBack) {
    const std::string before = "[KIVO]\nState=Running\n";
    writeTable(before);

    testsupport::ChildProcess child = testsupport::ChildProcess::Fork([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Eight bytes is shorter than the table, so writing the new state back cannot succeed.
        const rlimit limit{8, 8};
        // Exit 125 means the limit could not be set, 2 that the service did not open, 1 that the
        // stop wrongly succeeded; only 0, a refused stop, passes.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 125;
        const ServiceHandle service = openService("KIVO", StopAndQuery);
        if (service == ServiceHandle::None) return 2;
        ServiceStatus status;
        return manager.SendControl(service, platform::ServiceControlStop, status) ? 1 : 0;
    });
    const int exit = child.Reap();

    EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0);
    // The table is unchanged and the folder holds only it, so no partly written file is left
    // behind.
    EXPECT_EQ(readTable(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
