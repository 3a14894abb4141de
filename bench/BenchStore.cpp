/*
 * Picks the store the bench measures on. It first tries the store the demo run uses, then its own
 * copy, and takes the first one that has the TICKETS table. If neither has it, the bench builds
 * its own copy with the demo store program in a folder owned by user firebird. Every check opens a
 * fresh sysdba connection, so the server must be running.
 */
#include "BenchStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "FirebirdServer.h"
#include "ProcessTiming.h"
#include "platform/ib/InterBaseClient.h"

namespace bench {
namespace {

const char* const OwnFolder = "/var/lib/orvanta-bench";

// ORVANTA_DEMO_DIR, when set, replaces the default root. The path below that root never changes.
std::string runCommandStore() {
    const char* demoDir = std::getenv("ORVANTA_DEMO_DIR");
    return std::string(demoDir ? demoDir : "/var/lib/orvanta-demo") + "/Tessaro/Data/demo.fdb";
}

// create_directories does nothing if the folder already exists. The chown needs root, and a
// missing firebird user or a refused chown stops the bench with an error.
void makeFolderOfFirebird(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const passwd* firebird = getpwnam("firebird");
    if (!firebird || chown(folder.c_str(), firebird->pw_uid, firebird->pw_gid) != 0)
        throw std::runtime_error("cannot give " + folder + " to user firebird");
}

// Stores built before the demo gained the tables of its rules file cannot serve the analysis.
bool HoldsRuledTables(const std::string& path) {
    // A missing file returns false without connecting, so a fresh machine goes straight to
    // building its own store.
    if (!std::filesystem::exists(path)) return false;
    auto connection = ib::firebirdClient().newConnection(testsupport::sysdbaParams(path));
    ib::Query query(*connection);
    query.setSql("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TICKETS'");
    query.open();
    return query.field(0).asInt32() == 1;
}

}  // namespace

std::string benchStorePath(const std::string& demoStoreBinary) {
    const std::string shared = runCommandStore();
    if (HoldsRuledTables(shared)) return shared;
    const std::string own = std::string(OwnFolder) + "/demo.fdb";
    // The own store is rebuilt only when it also lacks the table. --force lets the build overwrite
    // an old copy. secondsToRun throws on a failed build, and the time it returns is not used.
    if (!HoldsRuledTables(own)) {
        makeFolderOfFirebird(OwnFolder);
        secondsToRun({demoStoreBinary, own, "--force"});
    }
    return own;
}

}  // namespace bench
