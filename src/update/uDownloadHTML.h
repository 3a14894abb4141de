// uDownloadHTML: the downloads of the self-update. The program file comes in ranges of 64 KiB
// that a later call resumes, over "http" or "https"; the update manifest comes as lines.
//
// The calls run on the caller's thread (a worker, in this program) and make their own client.
// The size query is never guarded: a server that cannot be reached, or answers its HEAD with
// an error status, raises platform::HttpError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ProgressBar.h"
#include "update/DownloadProgress.h"
#include "update/DownloadRequest.h"

namespace download_html {

// Moves a bar, which may be none, along the requests of one download: the bar spans the
// length the size query announced, and each request continues where the previous ones ended.
// Lengths beyond the 31 bits of a bar are shown in tens, hundreds, ... of bytes.
class TIdHTTPUtils final : public download::TransferEvents {
public:
    // aFileSize: the announced length, -1 for none (the bar then shows the marquee).
    TIdHTTPUtils(platform::ProgressBar* aProgress, std::int64_t aFileSize);

    void WorkBegin(std::int64_t aAnnounced) override;
    void Work(std::int64_t aCount) override;
    void WorkEnd() override;

private:
    platform::ProgressBar* FProgress;  // none: every event does nothing
    std::int64_t FFileSize;            // the announced length, scaled
    std::int64_t FFilePos = 0;         // scaled bytes of the requests already complete
    std::int64_t FFacteur;             // the scale: 1 or a power of ten
    std::int64_t FStep = 0;            // scaled length announced by the request in progress
};

}  // namespace download_html

// Downloads aUrl into aFileName, true once the file is complete. An existing file is taken
// as far as it goes, less its last 64 KiB, which are fetched again (with aRestart, it starts
// anew); a file at least as long as the announced length is complete without any request but
// the size query, and so is any existing file when no length is announced. False only for a
// blank URL; any failure raises, leaving the bytes received so far for the next call.
bool HttpGetFileResume(const std::string& aUrl, const std::string& aFileName,
                       const std::string& aUser, bool aRestart, platform::ProgressBar* aProgress,
                       const std::string& aPassword,
                       const download::DownloadOptions& aOptions = {});
bool HttpGetFileResume(const std::string& aUrl, const std::string& aFileName, bool aRestart,
                       platform::ProgressBar* aProgress = nullptr);

// The lines of the text at aUrl, decoded as DecodeTextFileBytes does (UTF-8 or UTF-16 after a
// byte-order mark, Windows-1252 otherwise) and split at CR LF, LF or CR. aLines is emptied
// first. False for a blank URL or a failed download, aLines staying empty.
bool HttpGetLines(const std::string& aUrl, std::vector<std::string>& aLines,
                  const std::string& aUser, platform::ProgressBar* aProgress,
                  const std::string& aPassword, const download::DownloadOptions& aOptions = {});
bool HttpGetLines(const std::string& aUrl, std::vector<std::string>& aLines,
                  platform::ProgressBar* aProgress = nullptr);
