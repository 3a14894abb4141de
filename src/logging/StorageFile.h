// The storage file of the items not yet accepted by a monitor, so that they outlive the
// program: a header record followed by one 640-byte record per item. Two copies of the program
// beside the same executable share it, so both reading and rewriting it hold an advisory lock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "logging/LogItem.h"

namespace logging {

// The storage format this program writes and reads.
inline constexpr const char* StorageFormatVersion = "4";

// The header record written at aNow: zeros but for the date, app "LOGFILE", key "VERSION" and
// val "4".
std::string StorageHeaderRecord(double aNow);

// Puts aRecords (the header then the items' records) in place of the file at aPath so that a
// crash leaves either the old file or the new one, never part of one. std::runtime_error with
// the reason on failure, the old file then untouched.
void WriteStorageFile(const std::string& aPath, std::string_view aRecords);

// The items of the file at aPath, in file order, without data. None when it does not exist or
// its header is not the header of this format (the file is left as it is); the reading stops
// at the first incomplete record. std::runtime_error when it exists but cannot be read.
std::vector<TLogItem> ReadStorageFile(const std::string& aPath);

}  // namespace logging
