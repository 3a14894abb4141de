/*
 * Defines the read-error type, whose message joins the path and the reason, and a wrapper that
 * turns only that error into an empty result.
 */
#include "platform/FileReading.h"

#include <utility>

namespace platform {

FileReadError::FileReadError(std::string aPath, std::string aReason)
    : std::runtime_error(aPath + " : " + aReason),
      fPath(std::move(aPath)),
      fReason(std::move(aReason)) {}

std::optional<std::string> ReadWholeFileIfReadable(const std::string& aPath) {
    try {
        return ReadWholeFile(aPath);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

}  // namespace platform
