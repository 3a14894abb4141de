// Files that tests lay out on disk before the program reads them.
#pragma once

#include <string>

namespace testsupport {

// Writes aBytes exactly as given, creating the missing folders of aPath first.
void WriteFile(const std::string& aPath, const std::string& aBytes);

void MakeFolder(const std::string& aPath);

}  // namespace testsupport
