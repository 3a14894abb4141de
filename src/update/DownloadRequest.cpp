/*
 * Builds one request template at construction, and both the HEAD and the GET requests start from
 * it. Get copies the template for each call, adds the range, decoding and the fixed header, and
 * turns the transport's head and progress callbacks into the TransferEvents sequence.
 */
#include "update/DownloadRequest.h"

#include "platform/text/TextCase.h"
#include "platform/text/Trimming.h"
#include "update/UrlEncoding.h"

namespace download {
namespace {

bool IsBlank(std::string_view aText) {
    return platform::TrimBlanksAndControls(aText).empty();
}

bool IsHttpsUrl(std::string_view aUrl) {
    // Only the first five characters are compared, ignoring case; a shorter URL such as "http"
    // gives a shorter text, which does not match.
    return platform::SameTextIgnoringCase(aUrl.substr(0, 5), "https");
}

}  // namespace

bool IsBlankUrl(std::string_view aUrl) {
    return IsBlank(aUrl);
}

DownloadRequest::DownloadRequest(const std::string& aUrl, const std::string& aUser,
                                 const std::string& aPassword, bool aTlsForHttps,
                                 const DownloadOptions& aOptions)
    : fTransport(platform::NewHttpTransport()) {
    fRequest.url = EncodeUrl(aUrl);
    // Credentials are set when either text has something besides blanks and controls, so a user
    // with an empty password is still sent.
    if (!IsBlank(aUser) || !IsBlank(aPassword)) {
        fRequest.user = aUser;
        fRequest.password = aPassword;
    }
    // TLS needs both the caller's permission and an "https" scheme in the URL as given, before
    // encoding.
    fRequest.allowTls = aTlsForHttps && IsHttpsUrl(aUrl);
    fRequest.trustedCertificates = aOptions.trustedCertificates;
    fRequest.maxRedirects = MaxRedirects;
    fRequest.limits = aOptions.limits;
    fRequest.stop = aOptions.stop;
}

std::int64_t DownloadRequest::ContentLength() {
    return fTransport->Head(fRequest).contentLength;
}

void DownloadRequest::Get(const std::optional<platform::ByteRange>& aRange, TransferEvents& aEvents,
                          const std::function<void(const platform::HttpResponseHead&)>& aOnHead,
                          const std::function<void(std::string_view)>& aOnBody) {
    // A copy, so the range, decoding and header of one call never stay in the template for the
    // next HEAD or GET.
    platform::HttpRequest get = fRequest;
    get.range = aRange;
    get.decodeContent = true;
    // No request has a body; the header is sent all the same, as the update servers have
    // always received it.
    get.headers = {"Content-Encoding: gzip"};
    // Starts at -1 so the first report, even of 0 bytes, reaches Work.
    std::int64_t shown = -1;
    platform::HttpReceiver receiver;
    receiver.onHead = [&](const platform::HttpResponseHead& aHead) {
        if (aOnHead) aOnHead(aHead);
        aEvents.WorkBegin(aHead.contentLength);
    };
    receiver.onBody = aOnBody;
    receiver.onProgress = [&](std::int64_t, std::int64_t aReceived) {
        // Repeated reports of the same count are dropped, so Work sees each count once in a row;
        // the lambda returns true every time.
        if (aReceived != shown) aEvents.Work(aReceived);
        shown = aReceived;
        return true;
    };
    fTransport->Get(get, receiver);
    // Reached only when the transport's Get returns normally; when it throws, WorkEnd is not
    // called.
    aEvents.WorkEnd();
}

}  // namespace download
