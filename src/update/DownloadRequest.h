// The set-up that every download shares: one client for the whole download, the credentials
// it answers a challenge with, TLS when the download allows it, the size query, and the GET
// requests with their decoding, redirections and progress events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <stop_token>
#include <string_view>

#include "platform/HttpTransport.h"
#include "update/DownloadProgress.h"

namespace download {

inline constexpr int MaxRedirects = 15;

// What a download may be told besides its URL; the defaults are the program's.
struct DownloadOptions {
    platform::HttpLimits limits;
    // The certificate authorities trusted for "https", a PEM file; empty: the system's.
    std::string trustedCertificates;
    // A stop requested here aborts the exchange in progress (at least once a second it is
    // looked at) with platform::HttpError.
    std::stop_token stop;
};

// A URL of blanks only, or none, which the downloads refuse without asking anyone.
bool IsBlankUrl(std::string_view aUrl);

class DownloadRequest {
public:
    // aUrl is encoded here. aTlsForHttps gives an "https" URL its TLS; without it only "http"
    // is spoken. Empty user and password send no credentials.
    DownloadRequest(const std::string& aUrl, const std::string& aUser, const std::string& aPassword,
                    bool aTlsForHttps, const DownloadOptions& aOptions);

    // The HEAD request: the length of the body, -1 when none is announced. platform::HttpError
    // when it fails.
    std::int64_t ContentLength();

    // A GET of the body, or of aRange of it. aOnHead, when given, sees the head of the answer
    // before its first byte and may throw to refuse it; aOnBody gets the decoded body; aEvents
    // follows the transfer, its work ending when the body is complete. platform::HttpError when it
    // fails.
    void Get(const std::optional<platform::ByteRange>& aRange, TransferEvents& aEvents,
             const std::function<void(const platform::HttpResponseHead&)>& aOnHead,
             const std::function<void(std::string_view)>& aOnBody);

private:
    std::unique_ptr<platform::HttpTransport> fTransport;
    platform::HttpRequest fRequest;
};

}  // namespace download
