#include "BenchStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ProcessTiming.h"

namespace bench {
namespace {

const char* const OwnFolder = "/var/lib/orvanta-bench";

std::string runCommandStore() {
    const char* demoDir = std::getenv("ORVANTA_DEMO_DIR");
    return std::string(demoDir ? demoDir : "/var/lib/orvanta-demo") + "/Tessaro/Data/demo.fdb";
}

void makeFolderOfFirebird(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const passwd* firebird = getpwnam("firebird");
    if (!firebird || chown(folder.c_str(), firebird->pw_uid, firebird->pw_gid) != 0)
        throw std::runtime_error("cannot give " + folder + " to user firebird");
}

}  // namespace

std::string benchStorePath(const std::string& demoStoreBinary) {
    const std::string shared = runCommandStore();
    if (std::filesystem::exists(shared)) return shared;
    const std::string own = std::string(OwnFolder) + "/demo.fdb";
    if (!std::filesystem::exists(own)) {
        makeFolderOfFirebird(OwnFolder);
        secondsToRun({demoStoreBinary, own});
    }
    return own;
}

}  // namespace bench
