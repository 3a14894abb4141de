/*
 * Starts programs with posix_spawnp, with standard input, output and error all sent to /dev/null,
 * and measures wall-clock seconds on the steady clock. One way waits for the program to exit and
 * checks its status. The other waits until the program has written a file, then stops it. A median
 * helper summarises the repeated timings.
 */
#include "ProcessTiming.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace bench {
namespace {

// Joins the arguments with single spaces. The result is used only in error messages.
std::string commandLine(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    return text;
}

// The argv pointers point into the caller's strings, which stay alive for the whole spawn.
// posix_spawnp searches PATH for the first argument and returns its error code directly instead of
// setting errno.
pid_t spawnQuietly(const std::vector<std::string>& arguments) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start " + arguments.front());
    return pid;
}

}  // namespace

double secondsUntilFileAppears(const std::vector<std::string>& arguments,
                                const std::string& file) {
    // Removing the file first keeps a leftover from an earlier run from ending the wait at once.
    // The call's failure when there is no file is ignored.
    std::remove(file.c_str());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnQuietly(arguments);
    const auto deadline = start + std::chrono::seconds(60);
    struct stat status {};
    // Polls every millisecond and requires a non-empty file, since the file can exist before
    // anything has been written to it. The wait gives up after 60 seconds.
    while ((::stat(file.c_str(), &status) != 0 || status.st_size == 0) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The program is always sent SIGTERM and reaped, even on timeout, so no child is left behind
    // when the error is thrown. Its exit status is ignored.
    kill(pid, SIGTERM);
    int ended = 0;
    waitpid(pid, &ended, 0);
    if (std::chrono::steady_clock::now() >= deadline)
        throw std::runtime_error("no " + file + " from " + commandLine(arguments));
    return elapsed.count();
}

double secondsToRun(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnQuietly(arguments);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Death by a signal counts as a failure, as does any non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + commandLine(arguments));
    return elapsed.count();
}

// Takes the values by copy so sorting leaves the caller's list alone. An empty list gives 0. {4,
// 1, 3, 2} sorts to 1, 2, 3, 4 with middle 2, giving (2 + 3) / 2 = 2.5, and {5, 1, 3} gives 3.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
