// The process numbers as the proc file system lists them, for the process list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::posix {

// The numeric entries of aFolder ("/proc" holds one per process) in ascending order, the
// first aLimit of them, replacing aNumbers. 0, or errno when the folder cannot be read.
int ListProcessNumbers(const std::string& aFolder, std::size_t aLimit,
                       std::vector<std::uint32_t>& aNumbers);

}  // namespace platform::posix
