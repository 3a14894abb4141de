// The whole hand-over of a self-update on real processes: the installed program finds a newer
// build on a local update server, fetches it and starts it; that copy replaces the program and
// starts it; the updated program removes the copy and runs on. The test process is a child
// subreaper, so the later processes of the chain are its children too.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "LocalHttpServer.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "VersionStamp.h"
#include "platform/FileReading.h"
#include "platform/Processes.h"
#include "platform/VersionInfo.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int HandedOver = 9990 & 0xff;  // what an 8-bit exit status keeps of 9990

pid_t Spawn(const std::string& aProgram, const std::vector<std::string>& aEnvironment,
            const std::string& aFolder) {
    std::vector<std::string> environment = aEnvironment;
    for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = aProgram;
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, aFolder.c_str());
    pid_t pid = -1;
    const int result = posix_spawn(&pid, aProgram.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

void RunToEnd(const std::vector<std::string>& aCommand) {
    std::vector<std::string> command = aCommand;
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << aCommand[1];
}

// The processes running aExecutable itself (not a file that replaced it).
std::vector<std::uint32_t> ProcessesOf(const std::string& aExecutable) {
    std::vector<platform::TProcessInfo> processes;
    platform::GetProcessList(processes);
    std::vector<std::uint32_t> found;
    for (const platform::TProcessInfo& process : processes)
        if (process.Cmd == aExecutable) found.push_back(process.PID);
    return found;
}

TEST(SelfUpdateChain, TheInstalledProgramIsReplacedByTheNewBuildWhichRunsOn) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    testsupport::TempDir dir;
    const std::string installed = dir.path() + "/Program files=1/orvanta";
    const std::string copy = dir.path() + "/Program files=1/tmp_maj_orvanta";
    fs::create_directories(fs::path(installed).parent_path());
    fs::copy_file(ORVANTA_EXECUTABLE, installed);
    fs::permissions(installed, fs::perms(0750));
    fs::create_directories(dir.path() + "/system");

    const std::string next = testsupport::NextVersionOfSameLength(ORVANTA_VERSION);
    const std::string published = dir.file("orvanta");
    testsupport::WriteFile(published,
                           testsupport::StampedProgramBytes(ORVANTA_EXECUTABLE, ORVANTA_VERSION, next));
    RunToEnd({SIGN_TOOL, "sign", TEST_KEYS_DIR "/test-private.pem", published, published + ".sig"});
    testsupport::LocalHttpServer server;
    server.Serve("/outils/versions.txt", "orvanta=" + next + "\r\n");
    server.Serve("/outils/Linux64/orvanta", platform::ReadWholeFile(published));
    server.Serve("/outils/Linux64/orvanta.sig", platform::ReadWholeFile(published + ".sig"));

    const pid_t first = Spawn(installed,
                              {"ORVANTA_UPDATE_URL=" + server.Url(), "QT_QPA_PLATFORM=offscreen",
                               "ORVANTA_SYSTEM_DIR=" + dir.path() + "/system"},
                              dir.path());
    ASSERT_GT(first, 0);

    // Every process of the chain ends up as our child; the first two end handing over.
    std::map<pid_t, int> ended;
    std::vector<std::uint32_t> updated;
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
            ended[pid] = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        updated = ProcessesOf(installed);
        if (ended.size() >= 2 && !fs::exists(copy) && updated.size() == 1) break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(ended.size(), 2u) << "the chain did not hand over twice";
    for (const auto& [pid, status] : ended) EXPECT_EQ(status, HandedOver) << pid;
    EXPECT_TRUE(ended.contains(first));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(platform::GetFileVersionText(installed), next);
    EXPECT_EQ(platform::ReadWholeFile(installed), platform::ReadWholeFile(published));
    struct stat status {};
    ASSERT_EQ(::stat(installed.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);

    // The updated program runs on as the window; it closes on request like any window.
    ASSERT_EQ(updated.size(), 1u);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(ProcessesOf(installed).size(), 1u) << "the updated program did not run on";
    kill(pid_t(updated.front()), SIGTERM);
    int last = 0;
    ASSERT_EQ(waitpid(pid_t(updated.front()), &last, 0), pid_t(updated.front()));
    EXPECT_TRUE(WIFEXITED(last) && WEXITSTATUS(last) == 0);
}

}  // namespace
