/*
 * Builds byte copies of a program that claim another version. NextVersionOfSameLength derives a
 * successor of equal length, and StampedProgramBytes rewrites each "=version\n" entry between the
 * version block's marker and the next NUL byte.
 */
#include "VersionStamp.h"

#include <stdexcept>

#include "platform/FileReading.h"

namespace testsupport {

std::string NextVersionOfSameLength(const std::string& aVersion) {
    std::string next = aVersion;
    // Only a final 0 to 8 can be raised without a carry: "2.0.8" gives "2.0.9", while a final 9, a
    // non-digit or an empty text raises.
    if (next.empty() || next.back() < '0' || next.back() > '8')
        throw std::invalid_argument("no same-length successor of version " + aVersion);
    ++next.back();
    return next;
}

std::string StampedProgramBytes(const std::string& aProgram, const std::string& aFrom,
                                const std::string& aTo) {
    if (aFrom.size() != aTo.size()) throw std::invalid_argument("versions of different lengths");
    std::string bytes = platform::ReadWholeFile(aProgram);
    const std::size_t block = bytes.find("\x7f" "ORVANTA VERSION BLOCK 1\n");
    if (block == std::string::npos) throw std::invalid_argument(aProgram + " has no version block");
    // With no NUL after the marker, end is npos and every later match counts.
    const std::size_t end = bytes.find('\0', block);
    const std::string from = "=" + aFrom + "\n";
    for (std::size_t at = bytes.find(from, block); at != std::string::npos && at < end;
         at = bytes.find(from, at + from.size()))
        bytes.replace(at + 1, aTo.size(), aTo);
    return bytes;
}

}  // namespace testsupport
