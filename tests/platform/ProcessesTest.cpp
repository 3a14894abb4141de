/*
 * Tests the process helpers against real processes. Started spawns a program and opens a
 * descriptor on it at once, and its destructor kills and reaps through that descriptor, so cleanup
 * never reaches a process that took the number later. The tests cover exit codes from waits, stop
 * requests, numbers with no process, the process list, numbers read from a folder of numbered
 * entries, and the name of a process whose executable was replaced.
 */
#include "platform/Processes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "TempDir.h"
#include "platform/Paths.h"
#include "platform/linux/ProcessNumbers.h"

// Passed to posix_spawn so children get this program's environment.
extern char** environ;

namespace {

using platform::OpenProcessHandle;
using platform::ProcessHandle;
using platform::WaitForProcessHandle;

constexpr std::uint32_t Step = 100;

bool HasEnded(const ProcessHandle& aProcess) {
    // A process descriptor reads as ready once the process ends, and a timeout of 0 makes poll
    // only look, never wait.
    pollfd entry{aProcess.get(), POLLIN, 0};
    return ::poll(&entry, 1, 0) == 1;
}

// Signalling through the descriptor reaches only the process it was opened on, even if its number
// was reused.
void Kill(const ProcessHandle& aProcess) {
    ::syscall(SYS_pidfd_send_signal, aProcess.get(), SIGKILL, nullptr, 0U);
}

// A process the test started, watched through a descriptor of its own, so that the end of
// the test kills and reaps that process and never another one that took its number.
class Started {
public:
    explicit Started(const std::vector<std::string>& aArguments, int aOutput = -1) {
        std::vector<char*> argv;
        for (const std::string& argument : aArguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        // With aOutput given, the child's standard output goes to that descriptor.
        if (aOutput >= 0) ::posix_spawn_file_actions_adddup2(&actions, aOutput, STDOUT_FILENO);
        // Returns once the program runs: its executable is already the one named.
        const int error = ::posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        // Opened right after the start, while the number still names our unreaped child.
        if (error != 0) throw std::runtime_error("cannot start " + aArguments[0]);
        fWatch.emplace(*OpenProcessHandle(std::uint32_t(fPid)));
    }
    ~Started() {
        // Killing first means the wait below never blocks on a running child; the wait then reaps
        // it.
        Kill(*fWatch);
        siginfo_t ignored;
        ::waitid(idtype_t(3), id_t(fWatch->get()), &ignored, WEXITED);  // by descriptor
    }

    std::uint32_t pid() const { return std::uint32_t(fPid); }
    bool HasEnded() const { return ::HasEnded(*fWatch); }

private:
    pid_t fPid = 0;
    std::optional<ProcessHandle> fWatch;
};

TEST(ProcessesTest, WaitingForOurChildGivesItsExitCode) {
    // A child killed by a signal has no exit code, so the wait returns -1.
    const std::pair<std::string, int> cases[] = {
        {"sleep 0.3; exit 3", 3},
        {"exit 0", 0},
        {"kill -9 $$", -1},  // a signal leaves no exit code
    };
    for (const auto& [script, expected] : cases) {
        Started child({"/bin/sh", "-c", script});
        std::optional<ProcessHandle> process = OpenProcessHandle(child.pid());
        ASSERT_TRUE(process) << script;
        EXPECT_EQ(WaitForProcessHandle(std::move(*process), false, Step), expected) << script;
        EXPECT_TRUE(child.HasEnded()) << script;
    }
}

TEST(ProcessesTest, AnotherParentsProcessIsWaitedForButGivesNoExitCode) {
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    // The shell leaves a sleeping child behind and tells its number: a process of ours
    // that we are not the parent of.
    Started shell({"/bin/sh", "-c", "sleep 1 & echo $!"}, output[1]);
    ::close(output[1]);
    // The parent's write end is closed above so the read sees end of file should the shell end
    // without writing.
    std::string line;
    char c;
    while (::read(output[0], &c, 1) == 1 && c != '\n') line += c;
    ::close(output[0]);
    // The number of the background sleep, whose parent is the shell, not this test.
    const std::uint32_t orphan = std::uint32_t(std::stoul(line));

    std::optional<ProcessHandle> process = OpenProcessHandle(orphan);
    // A second descriptor is kept because the first is moved into the wait; it shows afterwards
    // that the process ended.
    const std::optional<ProcessHandle> watch = OpenProcessHandle(orphan);
    ASSERT_TRUE(process && watch);
    // Only a parent can read an exit code, so this wait lasts until the end yet returns -1.
    EXPECT_EQ(WaitForProcessHandle(std::move(*process), true, Step), -1);
    EXPECT_TRUE(HasEnded(*watch));
    Kill(*watch);
}

TEST(ProcessesTest, AStopRequestEndsTheWait) {
    Started sleeper({"/bin/sleep", "30"});
    std::optional<ProcessHandle> process = OpenProcessHandle(sleeper.pid());
    ASSERT_TRUE(process);
    std::stop_source stop;
    // The stop arrives after 300 ms while the 30 second sleep still runs; the wait returns -1 and
    // leaves it running.
    const std::jthread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    EXPECT_EQ(WaitForProcessHandle(std::move(*process), false, Step, stop.get_token()), -1);
    EXPECT_FALSE(sleeper.HasEnded());
}

TEST(ProcessesTest, WaitingForANumberLastsUntilItsProcessEnds) {
    Started child({"/bin/sh", "-c", "sleep 0.3"});
    platform::WaitForProcessId(child.pid(), false, Step);
    EXPECT_TRUE(child.HasEnded());
}

TEST(ProcessesTest, NumbersWithoutAProcessAreNeitherNamedNorWaitedFor) {
    // Zero, a high number and the largest 32-bit value name no process.
    for (const std::uint32_t pid : {0U, 0x7FFFFFF0U, 0xFFFFFFFFU}) {
        std::string name = "stale";
        std::string cmd = "stale";
        // A failed lookup clears both outputs rather than leaving their old text.
        EXPECT_FALSE(platform::GetProcessNames(pid, name, cmd)) << pid;
        EXPECT_EQ(name, "") << pid;
        EXPECT_EQ(cmd, "") << pid;
        EXPECT_FALSE(OpenProcessHandle(pid)) << pid;
        platform::WaitForProcessId(pid, false, Step);  // returns at once
    }
}

TEST(ProcessesTest, TheListHoldsThisProgramInOrderAfterTheCallersEntries) {
    // The list starts with one entry of the caller's; GetProcessList keeps it first and appends
    // the running processes sorted by number, this test's own among them.
    std::vector<platform::TProcessInfo> list(1);
    list[0].Initialize(7, "kept", "/kept");
    ASSERT_EQ(platform::GetProcessList(list), 0);
    ASSERT_GT(list.size(), 1U);
    EXPECT_EQ(list[0].Name, "kept");
    EXPECT_TRUE(std::is_sorted(list.begin() + 1, list.end(),
                               [](const auto& a, const auto& b) { return a.PID < b.PID; }));
    const auto self = std::find_if(list.begin() + 1, list.end(), [](const auto& process) {
        return process.PID == std::uint32_t(::getpid());
    });
    ASSERT_NE(self, list.end());
    EXPECT_EQ(self->Cmd, platform::RunningExecutablePath());
    EXPECT_EQ(self->Name, platform::ExtractFileName(platform::RunningExecutablePath()));
}

TEST(ProcessesTest, TheNumbersAreTheLowestNumericEntriesUpToTheLimit) {
    testsupport::TempDir dir;
    // The folders are made from the highest number down, and the non-numeric, negative and
    // over-32-bit names beside them must all be skipped.
    for (int n = 2100; n >= 1; --n) std::filesystem::create_directory(dir.file(std::to_string(n)));
    for (const char* other : {"self", "12a", "-5", "4294967296", "thread-self"})
        std::filesystem::create_directory(dir.file(other));
    // The stale 99 must be gone: the call replaces the vector's contents, keeping the 2048 lowest
    // numbers, 1 to 2048.
    std::vector<std::uint32_t> numbers{99};
    ASSERT_EQ(platform::posix::ListProcessNumbers(dir.path(), 2048, numbers), 0);
    std::vector<std::uint32_t> expected(2048);
    std::iota(expected.begin(), expected.end(), 1U);
    EXPECT_EQ(numbers, expected);

    // A missing folder gives its errno, ENOENT.
    EXPECT_EQ(platform::posix::ListProcessNumbers(dir.file("missing"), 2048, numbers), ENOENT);
}

TEST(ProcessesTest, AReplacedExecutableIsNamedAsDeleted) {
    testsupport::TempDir dir;
    // Made canonical so it matches the executable path the system reports, which has no links in
    // it.
    const std::string program = (std::filesystem::canonical(dir.path()) / "sleeper").string();
    std::filesystem::copy_file("/bin/sleep", program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    Started sleeper({program, "30"});
    std::string name;
    std::string cmd;
    ASSERT_TRUE(platform::GetProcessNames(sleeper.pid(), name, cmd));
    EXPECT_EQ(cmd, program);
    EXPECT_EQ(name, "sleeper");

    std::ofstream(dir.file("newer")) << "the new version";
    // Renaming another file over the path takes the running executable's name away, and both names
    // then carry the (deleted) suffix.
    std::filesystem::rename(dir.file("newer"), program);
    ASSERT_TRUE(platform::GetProcessNames(sleeper.pid(), name, cmd));
    EXPECT_EQ(cmd, program + " (deleted)");
    EXPECT_EQ(name, "sleeper (deleted)");
}

}  // namespace
