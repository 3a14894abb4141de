// Copies of our programs that claim another version: the version block is rewritten in place,
// its texts keeping their lengths, so the copy still runs.
#pragma once

#include <string>

namespace testsupport {

// aVersion with its last digit raised by one ("0.1.0.0" gives "0.1.0.1"); the same length, so
// that a program's block can carry it. std::invalid_argument when that digit is a 9.
std::string NextVersionOfSameLength(const std::string& aVersion);

// The bytes of aProgram with every "=aFrom\n" of its version block made "=aTo\n" (same length).
std::string StampedProgramBytes(const std::string& aProgram, const std::string& aFrom,
                                const std::string& aTo);

}  // namespace testsupport
