// The dated log files: where the line of a given day goes, appending lines to it, and removing
// the files that have grown old.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "logging/LogSettings.h"

namespace logging {

// The log file of aSettings for a date written aDate ("yyyy-mm-dd", or "????-??-??" for the
// pattern of every date): the executable's folder followed by fLogFilePath and fLogFileName
// when the path is relative (taken lexically, "./" and "../" resolved), the two joined when
// not; every "{%DATE}" becomes aDate, every "{%APP}" fApp and every "{%INST}" fInst.
std::string LogFilePathFor(const TLogSettings& aSettings, std::string_view aDate);

// "yyyy-mm-dd" of the local day of aDate.
std::string LogFileDateText(double aDate);

// A log file open for appending, created with its missing folders when it does not exist.
// Lines are gathered in memory and reach the file at Close, each ended by CR LF.
class LogFileAppender {
public:
    // std::runtime_error with the path and the reason when the folder or the file cannot be
    // made or opened.
    static LogFileAppender Open(const std::string& aPath);
    LogFileAppender(LogFileAppender&&) noexcept;
    ~LogFileAppender();  // closes without reporting; call Close to know

    void AddLine(std::string_view aLine);
    // Writes the gathered lines and closes; std::runtime_error when the writing fails.
    void Close();

private:
    struct Handle;
    explicit LogFileAppender(std::unique_ptr<Handle> aHandle);
    std::unique_ptr<Handle> fHandle;
};

// Deletes the files of aSettings' log folder whose names match the template with "????-??-??"
// for the date ("?" standing for one character) and whose last modification is more than
// fLogKeepDays whole days before aNowUnixSeconds. Nothing when fLogKeepDays is 0 or less or the
// folder does not exist; a file that cannot be deleted is skipped. Folders are never deleted.
void CleanupLogFiles(const TLogSettings& aSettings, std::int64_t aNowUnixSeconds);

}  // namespace logging
