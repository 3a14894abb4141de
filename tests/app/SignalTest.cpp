// Termination signals and SIGPIPE sent to the real program once it has attached a database: by
// then the client library has set handlers of its own for SIGINT and SIGTERM, and those must
// never be the ones that decide.
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QProcess>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>

#include "../platform/ChildProcess.h"
#include "FirebirdServer.h"
#include "KivoInstallation.h"
#include "LocalHttpServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "app/ProcessSignals.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using namespace std::chrono_literals;

// Sanitized builds on a machine shared with other builds: generous, and only an upper bound.
constexpr std::chrono::seconds Bound(120);
const char* const Fallback = "tw3nty!k";

constexpr std::uint64_t Bit(int aSignal) {
    return std::uint64_t(1) << (aSignal - 1);
}
constexpr std::uint64_t Termination = Bit(SIGINT) | Bit(SIGTERM) | Bit(SIGHUP);

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + Bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A mask line of a /proc status text ("SigBlk", "SigIgn"); none when the text lacks it.
std::optional<std::uint64_t> signalMask(const std::string& status, const std::string& field) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stoull(line.substr(field.size() + 1), {}, 16);
    return std::nullopt;
}

std::string statusOf(pid_t pid) {
    return readText("/proc/" + std::to_string(pid) + "/status");
}

// From then on a termination signal is a request to the program, no longer its end.
bool holdsTerminationSignals(pid_t pid, const std::string& program) {
    std::error_code ignored;
    const fs::path running = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ignored);
    const std::optional<std::uint64_t> blocked = signalMask(statusOf(pid), "SigBlk");
    return running == fs::path(program) && blocked && (*blocked & Termination) == Termination;
}

// The wait status once the child has ended; none when it is still running at the bound.
std::optional<int> waitForExit(ChildProcess& child) {
    const bool ended = waitUntil([&] {
        siginfo_t info{};
        return ::waitid(P_PID, child.pid(), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == child.pid();
    });
    if (!ended) return std::nullopt;
    return child.Reap();
}

std::string describe(int status) {
    if (WIFSIGNALED(status)) return std::string("killed by ") + ::strsignal(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
}

// A descriptor the next child inherits, the test's own copy closed once the child has it.
struct InheritedEnd {
    explicit InheritedEnd(int aFd) : fd(aFd) { ::fcntl(fd, F_SETFD, 0); }
    ~InheritedEnd() { ::close(fd); }
    InheritedEnd(const InheritedEnd&) = delete;
    InheritedEnd& operator=(const InheritedEnd&) = delete;
    int fd;
};

class SignalTest : public testing::Test {
protected:
    SignalTest() : system(dir.file("system")), root(dir.file("Tessaro")) {
        fs::create_directories(root + "/Data");
        fs::permissions(root + "/Data", fs::perms::all);  // the server creates the stores there
        testsupport::WriteFile(system + "/registry.ini",
                               "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=REG_SZ:" +
                                   root + "/Data/store.fdb\n");
    }

    // The store's path; the test's own attachment is gone, so it never holds the tables.
    std::string createStore(const std::string& name,
                            const std::function<void(testsupport::StoreDatabase&)>& extra = {}) {
        testsupport::StoreDatabase db = testsupport::StoreDatabase::create(root + "/Data/" + name);
        db.setBaseIdent("1");
        db.addBase({"0", "SERVEUR_SIEGE", "0-150", "DEMO", "", 1, true});
        db.addBase({"1", "SERVEUR_LYON", "150-152", "", "{LYON}", 0, true});
        db.setGenerator("GENERAL_ID", 150'000'000);
        if (extra) extra(db);
        return db.path();
    }

    // The program without a display, its standard output in `output` and its errors kept for
    // the failure messages; `redirections` gives its standard input.
    ChildProcess start(const std::string& arguments, const std::string& redirections,
                       const std::string& program = ORVANTA_EXECUTABLE) {
        return ChildProcess::Spawn(
            {"sh", "-c",
             "exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ORVANTA_UPDATE_URL=none "
             "ORVANTA_SYSTEM_DIR=" +
                 system + " " + program + " " + arguments + " >" + output + " 2>" + errors + " " +
                 redirections});
    }

    std::string details(int status) const { return describe(status) + "\n" + readText(errors); }

    nlohmann::json report() const { return nlohmann::json::parse(readText(output)); }

    std::vector<std::string> journal() const {
        const nlohmann::json parsed = report();
        std::vector<std::string> lines;
        for (const auto& line : parsed["journal"]) {
            const std::string text = line.get<std::string>();
            lines.push_back(text.substr(text.find(" : ") + 3));  // the tests run in the C locale
        }
        return lines;
    }

    testsupport::TempDir dir;
    std::string system;
    std::string root;
    std::string output = dir.file("stdout");
    std::string errors = dir.file("stderr");
};

TEST_F(SignalTest, WindowClosesAsItsUserWouldOnceTheDatabaseWasRead) {
    const std::string path = createStore("store.fdb");
    for (const int signal : {SIGTERM, SIGHUP}) {
        const std::string label = ::strsignal(signal);
        const std::string picture = dir.file("window-" + std::to_string(signal) + ".png");
        ChildProcess window =
            start("--database " + path + " --screenshot " + picture, "</dev/null");
        ASSERT_TRUE(waitUntil([&] { return fs::exists(picture); })) << label << readText(errors);

        // Every thread, the client library's too, leaves the signals to the event loop.
        const fs::path tasks = "/proc/" + std::to_string(window.pid()) + "/task";
        for (const auto& task : fs::directory_iterator(tasks)) {
            const std::string status = readText(task.path() / "status");
            if (status.empty()) continue;  // a thread that has just ended
            EXPECT_EQ(signalMask(status, "SigBlk").value_or(0) & Termination, Termination)
                << task.path();
            EXPECT_NE(signalMask(status, "SigIgn").value_or(0) & Bit(SIGPIPE), 0u) << task.path();
        }

        ASSERT_EQ(::kill(window.pid(), signal), 0);
        const std::optional<int> status = waitForExit(window);
        ASSERT_TRUE(status) << label << ": still running";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << label << ": " << details(*status);
    }
}

// The failed choice leaves its error box open; the screenshot comes only after the box.
TEST_F(SignalTest, AnOpenBoxTakesItsAnswerAndTheInterruptedWorkEnds) {
    const std::string path = createStore("failing.fdb", [](testsupport::StoreDatabase& db) {
        db.exec("ALTER TABLE K ADD K_RATIO COMPUTED BY (1 / (K_ID - 151000000))");
        testsupport::KeyRow key;
        key.id = 151'000'000;
        db.addKey(key);
    });
    const std::string picture = dir.file("window.png");
    ChildProcess window = start("--database " + path + " --screenshot " + picture, "</dev/null");
    ASSERT_TRUE(
        waitUntil([&] { return holdsTerminationSignals(window.pid(), ORVANTA_EXECUTABLE); }));
    ASSERT_EQ(::kill(window.pid(), SIGTERM), 0);
    const std::optional<int> status = waitForExit(window);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << details(*status);
    EXPECT_TRUE(fs::exists(picture));
}

// The update window at the start waits for an update server that never answers: a signal
// cancels its worker and ends the program at once, without the question a cancel asks.
TEST_F(SignalTest, SignalDuringTheUpdateCheckEndsTheProgram) {
    testsupport::LocalHttpServer silent;
    std::promise<void> asked;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    silent.Server().Get("/outils/versions.txt",
                        [&asked, released](const httplib::Request&, httplib::Response&) {
                            asked.set_value();
                            released.wait_for(30s);
                        });
    ChildProcess window = start("", "</dev/null",
                                "env ORVANTA_UPDATE_URL=" + silent.Url() + " " ORVANTA_EXECUTABLE);
    ASSERT_EQ(asked.get_future().wait_for(60s), std::future_status::ready);
    ASSERT_EQ(::kill(window.pid(), SIGTERM), 0);
    const std::optional<int> status = waitForExit(window);
    release.set_value();
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << details(*status);
}

// The cleanup's copy of its script appears beside the program when its worker starts; the
// worker still runs its script and its pauses to the end, and the panel is refreshed after it.
TEST_F(SignalTest, CommandStoppedDuringTheCleanupLetsItEndAndStillReports) {
    const std::string path = createStore(
        "store.fdb", [](testsupport::StoreDatabase& db) { db.addReplicationObjects("s_lyon"); });
    const std::string program = dir.file("bin/orvanta");
    fs::create_directories(dir.file("bin"));
    fs::copy_file(ORVANTA_EXECUTABLE, program);
    testsupport::WriteFile(dir.file("password"), std::string(Fallback) + "\n");

    ChildProcess command = start("--clean " + path + " --yes", "<" + dir.file("password"), program);
    ASSERT_TRUE(waitUntil([&] { return fs::exists(dir.file("bin/drop_symds2.sql")); }))
        << readText(errors);
    ASSERT_EQ(::kill(command.pid(), SIGTERM), 0);
    const std::optional<int> status = waitForExit(command);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGTERM) << details(*status);
    EXPECT_THAT(journal(), testing::Contains("Fin : Succès"));
    EXPECT_EQ(journal().back(), "KivoGetNodeIdentity : Table SYM_NODE_IDENTITY inconnue");
    EXPECT_EQ(testsupport::CountReplicationTables(path), 0);
}

// The right password, typed without its line end: once the program has read it, it waits for
// the rest of the line. Ctrl-C there must not wait for the Enter key, nor take half a line.
TEST_F(SignalTest, CtrlCAtThePasswordRefusesTheActionAndStillReports) {
    const std::string path = createStore("store.fdb");
    testsupport::KivoInstallation kivo(root, system, "KIVO", "Stopped");
    kivo.writeEngine("magasin-s_lyon.properties", "magasin-s_lyon", "magasin", "s_lyon");
    testsupport::WriteFile(kivo.directory() + "/tmp/batch.tmp", "x");
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    const int keyboard = input[1];
    ChildProcess command = [&] {
        const InheritedEnd readEnd(input[0]);
        return start("--clean-dirs " + path + " --yes", "<&" + std::to_string(readEnd.fd));
    }();
    ASSERT_EQ(::write(keyboard, Fallback, ::strlen(Fallback)), ssize_t(::strlen(Fallback)));
    ASSERT_TRUE(waitUntil([&] {
        int unread = -1;
        return ::ioctl(keyboard, FIONREAD, &unread) == 0 && unread == 0;
    }));

    ASSERT_EQ(::kill(command.pid(), SIGINT), 0);
    const std::optional<int> status = waitForExit(command);
    ::close(keyboard);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 128 + SIGINT) << details(*status);
    EXPECT_TRUE(fs::exists(kivo.directory() + "/tmp/batch.tmp"));
    EXPECT_EQ(report()["buttons"]["BCleanDirs"]["enabled"], true);
    EXPECT_EQ(report()["fields"]["edtDOSSIER"]["text"], "demo");
}

TEST_F(SignalTest, ReportToAReaderThatLeftEndsNormally) {
    const std::string path = createStore("store.fdb");
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    output = "/dev/null";  // the redirection to the pipe comes after it and wins
    ChildProcess command = [&] {
        const InheritedEnd writeEnd(pipe[1]);
        return start("--report " + path, "</dev/null >&" + std::to_string(writeEnd.fd));
    }();
    const std::optional<int> status = waitForExit(command);
    ASSERT_TRUE(status) << "still running";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << details(*status);
}

// A program that the window starts must not inherit what the window's own signal handling
// needs: the console would ignore Ctrl-C, a logout and a stop request.
TEST(ChildSignalTest, StartedProgramGetsTheSignalHandlingTheWindowStartedWith) {
    testsupport::TempDir dir;
    const std::string copy = dir.file("status");
    ChildProcess window = ChildProcess::Fork([&] {
        SetUpProcessSignals();
        return QProcess::startDetached("cp", {"/proc/self/status", QString::fromStdString(copy)})
                   ? 0
                   : 1;
    });
    const int launch = window.Reap();
    ASSERT_TRUE(WIFEXITED(launch) && WEXITSTATUS(launch) == 0) << describe(launch);
    // One of the last lines of the copy: the lines before it are all there.
    ASSERT_TRUE(waitUntil(
        [&] { return readText(copy).find("nonvoluntary_ctxt_switches") != std::string::npos; }));
    const std::string started = readText(copy);
    const std::string own = statusOf(::getpid());
    EXPECT_EQ(signalMask(started, "SigBlk").value() & Termination,
              signalMask(own, "SigBlk").value() & Termination);
    EXPECT_EQ(signalMask(started, "SigIgn").value() & Bit(SIGPIPE),
              signalMask(own, "SigIgn").value() & Bit(SIGPIPE));
}

}  // namespace
