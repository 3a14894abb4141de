/*
 * Downloads a file in a single GET and writes the body to the file as it arrives, while
 * TIdHTTPUtils moves the bar. The bar is scaled to the size query's length until the answer
 * announces a length of its own.
 */
#include "update/uDownloadHTTP.h"

#include "platform/WritableFile.h"

namespace download_http {

TIdHTTPUtils::TIdHTTPUtils(platform::ProgressBar* aProgress, std::int64_t aFileSize)
    : FProgress(aProgress) {
    Scale(aFileSize);
}

void TIdHTTPUtils::Scale(std::int64_t aLength) {
    const download::ProgressScale scale = download::ScaleForBar(aLength);
    FFileSize = scale.size;
    FFacteur = scale.factor;
}

void TIdHTTPUtils::WorkBegin(std::int64_t aAnnounced) {
    // A negative announced length means the answer gave none, so the scale taken from the size
    // query stays.
    if (aAnnounced >= 0) Scale(aAnnounced);
    download::PrepareBar(FProgress, FFileSize);
}

void TIdHTTPUtils::Work(std::int64_t aCount) {
    // aCount is the byte count of this one request, so the position is that count scaled, with
    // nothing added for earlier requests.
    if (FProgress && FFileSize > 0) FProgress->PostPosition(download::BarValue(aCount / FFacteur));
}

void TIdHTTPUtils::WorkEnd() {
    // The bar is filled to the whole scaled length when the body ends, even if the counts never
    // reached it.
    if (FProgress && FFileSize > 0) FProgress->PostPosition(download::BarValue(FFileSize));
}

}  // namespace download_http

bool HttpGetFile(const std::string& aUrl, const std::string& aFileName, const std::string& aUser,
                 platform::ProgressBar* aProgress, const std::string& aPassword,
                 const download::DownloadOptions& aOptions) {
    download::DownloadRequest request(aUrl, aUser, aPassword, false, aOptions);
    download_http::TIdHTTPUtils utils(aProgress, request.ContentLength());
    // The file is created only after ContentLength has answered: a failing size query raises
    // before the file exists.
    platform::WritableFile target = platform::WritableFile::Create(aFileName);
    try {
        request.Get(std::nullopt, utils, nullptr,
                    [&](std::string_view aBytes) { target.Write(aBytes); });
    } catch (const platform::HttpError&) {
        return false;
    }
    return true;
}

bool HttpGetFile(const std::string& aUrl, const std::string& aFileName,
                 platform::ProgressBar* aProgress) {
    return HttpGetFile(aUrl, aFileName, "", aProgress, "");
}
