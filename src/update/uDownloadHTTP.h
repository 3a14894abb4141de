// uDownloadHTTP: a file downloaded in one request over "http" (the generator rules file).
//
// The call runs on the caller's thread and makes its own client. The size query is never
// guarded: a server that cannot be reached, or answers its HEAD with an error status, raises
// platform::HttpError.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ProgressBar.h"
#include "update/DownloadProgress.h"
#include "update/DownloadRequest.h"

namespace download_http {

// Moves a bar, which may be none, along the one request of a download: the bar spans the
// length the answer announces (the size query's when it announces none) and is full when the
// body is complete. Lengths beyond the 31 bits of a bar are shown in tens, hundreds, ... of
// bytes.
class TIdHTTPUtils final : public download::TransferEvents {
public:
    // aFileSize: the length the size query announced, -1 for none.
    TIdHTTPUtils(platform::ProgressBar* aProgress, std::int64_t aFileSize);

    void WorkBegin(std::int64_t aAnnounced) override;
    void Work(std::int64_t aCount) override;
    void WorkEnd() override;

private:
    void Scale(std::int64_t aLength);

    platform::ProgressBar* FProgress;  // none: every event does nothing
    std::int64_t FFileSize = 0;        // the expected length, scaled
    std::int64_t FFacteur = 1;         // the scale: 1 or a power of ten
};

}  // namespace download_http

// Downloads aUrl into aFileName, created anew once the size query has answered. True when the
// download completed; false when it failed, the file then holding what had arrived, if
// anything (never the body of an error status). Failures to create or write the file raise.
bool HttpGetFile(const std::string& aUrl, const std::string& aFileName, const std::string& aUser,
                 platform::ProgressBar* aProgress, const std::string& aPassword,
                 const download::DownloadOptions& aOptions = {});
bool HttpGetFile(const std::string& aUrl, const std::string& aFileName,
                 platform::ProgressBar* aProgress = nullptr);
