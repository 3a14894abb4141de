// Files that the service tests lay out on disk before reading them back.
#pragma once

#include <string>

namespace servicetests {

// Writes aBytes exactly as given, creating the missing folders of aPath first.
void WriteFile(const std::string& aPath, const std::string& aBytes);

void MakeFolder(const std::string& aPath);

}  // namespace servicetests
