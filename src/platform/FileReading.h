// Whole files read as bytes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// A file that could not be read, with the system's reason in its own words.
class FileReadError : public std::runtime_error {
public:
    FileReadError(std::string aPath, std::string aReason);
    const std::string& path() const { return fPath; }
    const std::string& reason() const { return fReason; }

private:
    std::string fPath;
    std::string fReason;
};

// Every byte of the file. A folder opens like a file but fails at the first read, which
// reports it.
std::string ReadWholeFile(const std::string& aPath);

// The same for a file that must not be a link (a link fails): a file in a folder that others
// can reach must be the one the program wrote, not one a link points to.
std::string ReadWholeFileWithoutLinks(const std::string& aPath);

// The same, or none when the file cannot be read, for callers to whom a missing file is
// an answer.
std::optional<std::string> ReadWholeFileIfReadable(const std::string& aPath);

}  // namespace platform
