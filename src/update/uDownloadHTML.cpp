#include "update/uDownloadHTML.h"

#include <algorithm>
#include <filesystem>

#include <fmt/format.h>

#include "platform/WritableFile.h"
#include "platform/text/TextCase.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLines.h"

namespace download_html {

TIdHTTPUtils::TIdHTTPUtils(platform::ProgressBar* aProgress, std::int64_t aFileSize)
    : FProgress(aProgress) {
    const download::ProgressScale scale = download::ScaleForBar(aFileSize);
    FFileSize = scale.size;
    FFacteur = scale.factor;
    download::PrepareBar(FProgress, FFileSize);
}

void TIdHTTPUtils::WorkBegin(std::int64_t aAnnounced) {
    FStep = aAnnounced / FFacteur;
}

void TIdHTTPUtils::Work(std::int64_t aCount) {
    if (FProgress && FFileSize > 0)
        FProgress->PostPosition(download::BarValue(aCount / FFacteur + FFilePos));
}

void TIdHTTPUtils::WorkEnd() {
    FFilePos += FStep;
}

}  // namespace download_html

namespace {

using download::DownloadRequest;
using platform::WritableFile;
using platform::HttpError;
using platform::HttpResponseHead;

// A range runs from its first byte to 64 KiB past it, both included: 65537 bytes.
constexpr std::int64_t RangeSpan = 65536;
// What a resumed download fetches again of the file's end, in case it was not written whole.
constexpr std::int64_t RefetchedTail = 65536;

// The bytes from aFirst: one range, or all the rest when it is shorter (or of unknown length).
platform::ByteRange NextRange(std::int64_t aFirst, std::int64_t aLength) {
    if (aFirst + RangeSpan > aLength) return {aFirst, std::nullopt};
    return {aFirst, aFirst + RangeSpan};
}

bool IsEncoded(const std::string& aContentEncoding) {
    return !aContentEncoding.empty() &&
           !platform::SameTextIgnoringCase(aContentEncoding, "identity");
}

// One answer to a range request as the file takes it. A part of the body goes at aFirst,
// unless it is compressed (its decoded bytes could not be placed) or starts elsewhere; the
// whole body, from a server that ignores ranges, replaces what the file held.
class RangeAnswer {
public:
    RangeAnswer(const std::string& aUrl, WritableFile& aTarget)
        : fUrl(aUrl), fTarget(aTarget), fFirst(aTarget.Position()) {}

    void TakeHead(const HttpResponseHead& aHead) {
        fWhole = aHead.status != 206;
        if (fWhole) {
            fTarget.Restart();
        } else if (IsEncoded(aHead.contentEncoding)) {
            Refuse(fmt::format("partie compressée ({})", aHead.contentEncoding), aHead);
        } else if (aHead.rangeFirst != fFirst) {
            Refuse(fmt::format("partie commençant à l'octet {} au lieu de {}",
                               aHead.rangeFirst.value_or(-1), fFirst),
                   aHead);
        }
    }

    void TakeBytes(std::string_view aBytes) {
        fTarget.Write(aBytes);
        fWritten += std::int64_t(aBytes.size());
    }

    // An answer that brings nothing, or a whole body shorter than announced, would have the
    // next request ask for the same again, for ever.
    void CheckComplete(std::int64_t aLength) const {
        if (fWritten == 0) throw HttpError(fUrl + " : la réponse n'apporte aucun octet");
        if (fWhole && fTarget.Size() < aLength)
            throw HttpError(fmt::format("{} : réponse complète de {} octets pour {} annoncés", fUrl,
                                        fWritten, aLength));
    }

private:
    [[noreturn]] void Refuse(const std::string& aReason, const HttpResponseHead& aHead) const {
        throw HttpError(fmt::format("{} : {} refusée", fUrl, aReason), aHead.status);
    }

    const std::string& fUrl;
    WritableFile& fTarget;
    std::int64_t fFirst;
    bool fWhole = false;
    std::int64_t fWritten = 0;
};

void GetNextRange(const std::string& aUrl, DownloadRequest& aRequest, WritableFile& aTarget,
                  std::int64_t aLength, download::TransferEvents& aEvents) {
    RangeAnswer answer(aUrl, aTarget);
    aRequest.Get(
        NextRange(aTarget.Position(), aLength), aEvents,
        [&](const HttpResponseHead& aHead) { answer.TakeHead(aHead); },
        [&](std::string_view aBytes) { answer.TakeBytes(aBytes); });
    answer.CheckComplete(aLength);
}

}  // namespace

bool HttpGetFileResume(const std::string& aUrl, const std::string& aFileName,
                       const std::string& aUser, bool aRestart, platform::ProgressBar* aProgress,
                       const std::string& aPassword, const download::DownloadOptions& aOptions) {
    if (download::IsBlankUrl(aUrl)) return false;
    DownloadRequest request(aUrl, aUser, aPassword, true, aOptions);
    const std::int64_t length = request.ContentLength();
    download_html::TIdHTTPUtils utils(aProgress, length);
    const bool resume = !aRestart && std::filesystem::exists(aFileName);
    WritableFile target =
        resume ? WritableFile::OpenExisting(aFileName) : WritableFile::Create(aFileName);
    if (resume) {
        const std::int64_t size = target.Size();
        if (size >= length) return true;
        target.MoveTo(std::max<std::int64_t>(size - RefetchedTail, 0));
    }
    do {
        GetNextRange(aUrl, request, target, length, utils);
    } while (target.Size() < length);
    return true;
}

bool HttpGetFileResume(const std::string& aUrl, const std::string& aFileName, bool aRestart,
                       platform::ProgressBar* aProgress) {
    return HttpGetFileResume(aUrl, aFileName, "", aRestart, aProgress, "");
}

bool HttpGetLines(const std::string& aUrl, std::vector<std::string>& aLines,
                  const std::string& aUser, platform::ProgressBar* aProgress,
                  const std::string& aPassword, const download::DownloadOptions& aOptions) {
    aLines.clear();
    if (download::IsBlankUrl(aUrl)) return false;
    DownloadRequest request(aUrl, aUser, aPassword, false, aOptions);
    download_html::TIdHTTPUtils utils(aProgress, request.ContentLength());
    std::string body;
    try {
        request.Get(std::nullopt, utils, nullptr, [&](std::string_view aBytes) { body += aBytes; });
    } catch (const HttpError&) {
        return false;
    }
    aLines = platform::SplitTextLines(platform::DecodeTextFileBytes(body));
    return true;
}

bool HttpGetLines(const std::string& aUrl, std::vector<std::string>& aLines,
                  platform::ProgressBar* aProgress) {
    return HttpGetLines(aUrl, aLines, "", aProgress, "");
}
