/*
 * Starts a program and does not wait for it. The argument vector is built from copies of the
 * strings, the child may be moved into a working folder, its signal mask and SIGPIPE handling are
 * reset, and it receives this process's environment. Only whether the spawn succeeded is reported;
 * the child's pid is dropped.
 */
#include "platform/ProcessLaunch.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {
namespace {

// The program blocks its termination signals and ignores SIGPIPE for itself; a started
// program must not inherit that.
void GiveFreshSignals(posix_spawnattr_t& aAttributes) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&aAttributes, &none);
    posix_spawnattr_setsigdefault(&aAttributes, &defaults);
    posix_spawnattr_setflags(&aAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

}  // namespace

bool StartDetachedProcess(const std::string& aExecutable, const std::vector<std::string>& aArguments,
                          const std::string& aWorkingFolder) {
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers, so the executable and the arguments are copied
    // into owned strings whose data() stays valid until the spawn returns; argv[0] is the
    // executable path.
    std::string program = aExecutable;
    argv.push_back(program.data());
    std::vector<std::string> arguments = aArguments;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With an empty folder the child keeps the current working folder.
    if (!aWorkingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, aWorkingFolder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    GiveFreshSignals(attributes);
    pid_t pid = 0;
    const int result =
        posix_spawn(&pid, aExecutable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Any nonzero result is an error number; the attributes and file actions have already been
    // destroyed on both paths.
    return result == 0;
}

}  // namespace platform
