/*
 * Runs the project's firebird-server.sh with a verb to stop, start or query the shared test
 * server, and builds SYSDBA connection parameters for a database path. ServerStopped stops the
 * server when built and starts it again when destroyed.
 */
#include "FirebirdServer.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

// The result is the shell's status, 0 when the script succeeds; its error output is discarded, so
// a failure shows only in this status.
int runServerScript(const std::string& verb) {
    const std::string command =
        std::string(ORVANTA_SOURCE_DIR) + "/scripts/firebird-server.sh " + verb + " 2>/dev/null";
    return std::system(command.c_str());
}

}  // namespace

ib::ConnectionParams sysdbaParams(const std::string& databasePath) {
    ib::ConnectionParams params;
    params.database = databasePath;
    params.user = SysdbaUser;
    params.password = SysdbaPassword;
    return params;
}

ServerStopped::ServerStopped() {
    runServerScript("stop");
    // The stop's own status is ignored; a status of 0 afterwards means the server still runs, so
    // construction fails.
    if (runServerScript("status") == 0)
        throw std::runtime_error(
            "the Firebird server was not started by the test script, so it "
            "cannot be stopped for this test");
}

ServerStopped::~ServerStopped() {
    // Should the start fail, the next test reports the server as unreachable.
    runServerScript("start");
}

}  // namespace testsupport
