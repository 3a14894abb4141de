// The copy of the cleanup script that the program leaves beside its executable, so a
// technician can read afterwards exactly what ran.
#pragma once

#include <string>
#include <string_view>

namespace cleanup {

inline constexpr std::string_view ScriptCopyName = "drop_symds2.sql";

// The copy's path in aFolder (the program keeps it in its own folder).
std::string ScriptCopyPath(const std::string& aFolder);

// Replaces whatever lies at aPath with aBytes, unchanged; std::system_error naming the path
// when the file cannot be removed or written.
void ReplaceFile(const std::string& aPath, const std::string& aBytes);

}  // namespace cleanup
