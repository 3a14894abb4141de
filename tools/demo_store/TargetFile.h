// The database file the tool writes: made free before the build, removed if the build fails.
#pragma once

#include <string>

namespace demostore {

// The server resolves paths from its own working folder, so it is given an absolute one.
std::string absoluteDatabasePath(const std::string& path);

// Fails when something is at `path`, unless `replace` allows deleting a file there.
void clearTarget(const std::string& path, bool replace);

// Removes what a failed build left behind, so that running again needs no --force.
void discardPartialDatabase(const std::string& path);

}  // namespace demostore
