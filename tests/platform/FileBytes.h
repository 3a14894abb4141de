// Whole files as bytes, for tests that compare a file with what it must hold byte for byte.
#pragma once

#include <string>

namespace testsupport {

// The file's bytes, empty when it cannot be read.
std::string ReadFileBytes(const std::string& aPath);
void WriteFileBytes(const std::string& aPath, const std::string& aBytes);

}  // namespace testsupport
