// The file a download writes into, open for the whole download and closed when the object
// goes, whichever way the download ends. Programs started meanwhile do not inherit it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/FileDescriptors.h"

namespace download {

// Each failure throws std::runtime_error with the path and the system's reason.
class DownloadTarget {
public:
    // A new, empty file in place of any file at aPath.
    static DownloadTarget Create(const std::string& aPath);
    // The file at aPath as it is, positioned at its start.
    static DownloadTarget OpenExisting(const std::string& aPath);

    std::int64_t Size() const;
    std::int64_t Position() const { return fPosition; }
    void MoveTo(std::int64_t aPosition) { fPosition = aPosition; }
    // Writes at the position and moves it past what was written.
    void Write(std::string_view aBytes);
    // Empties the file and goes back to its start.
    void Restart();

private:
    DownloadTarget(std::string aPath, platform::posix::Descriptor aFile)
        : fPath(std::move(aPath)), fFile(std::move(aFile)) {}

    std::string fPath;
    platform::posix::Descriptor fFile;
    std::int64_t fPosition = 0;
};

}  // namespace download
