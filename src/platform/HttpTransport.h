// One HTTP exchange at a time: the size query of a resource and the download of its body. The
// downloads talk to this interface only; the client library behind it is chosen where
// NewHttpTransport is defined.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// An exchange that failed: no answer (refused, unreachable, timed out, cut, aborted) or an
// answer that cannot be used, such as one whose status is not 2xx.
class HttpError : public std::runtime_error {
public:
    explicit HttpError(const std::string& aMessage, long aStatus = 0)
        : std::runtime_error(aMessage), fStatus(aStatus) {}
    // The status of the answer; 0 when none came.
    long status() const { return fStatus; }

private:
    long fStatus;
};

// How long an exchange may wait. A stalled server must not keep a worker waiting for ever.
struct HttpLimits {
    std::chrono::milliseconds connectTimeout = std::chrono::seconds(5);
    // A transfer slower than lowSpeedBytesPerSecond for lowSpeedTime fails.
    long lowSpeedBytesPerSecond = 1;
    std::chrono::seconds lowSpeedTime = std::chrono::seconds(30);
};

// Bytes first .. last of a body, both included; without a last byte, up to the end.
struct ByteRange {
    std::int64_t first = 0;
    std::optional<std::int64_t> last;
};

struct HttpRequest {
    std::string url;  // sent as it stands: encoding it is the caller's part
    // Sent only in answer to an authentication challenge, never up front. Both empty: none.
    std::string user;
    std::string password;
    bool allowTls = false;  // "https" URLs, for the address and for its redirections
    // The certificate authorities trusted for TLS, a PEM file; empty: the system's.
    std::string trustedCertificates;
    int maxRedirects = 15;
    HttpLimits limits;
    // A stop requested here aborts the exchange, HEAD or GET, at its next progress check (at
    // least once a second, whether bytes come or not) with HttpError.
    std::stop_token stop;
    // GET only.
    std::optional<ByteRange> range;
    bool decodeContent = false;        // asks for gzip or deflate and hands the body decoded
    std::vector<std::string> headers;  // "Name: value"
};

// What the final answer (after redirections and challenges) announced.
struct HttpResponseHead {
    long status = 0;
    std::int64_t contentLength = -1;         // -1: none announced
    std::string contentEncoding;             // empty: none
    std::optional<std::int64_t> rangeFirst;  // the first byte of its Content-Range
};

// What a GET hands its caller while it runs, on the caller's thread. A callback that throws
// ends the exchange, which then fails with that exception.
struct HttpReceiver {
    // Once, before the first byte of the body: the head of the final answer, which has a 2xx
    // status.
    std::function<void(const HttpResponseHead&)> onHead;
    // The body, decoded when the request asked for it, in pieces.
    std::function<void(std::string_view)> onBody;
    // The size the answer announced (-1: none) and the bytes received so far as they came
    // over the wire, after onHead; false aborts the transfer.
    std::function<bool(std::int64_t aAnnounced, std::int64_t aReceived)> onProgress;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    // The head of the final answer to a HEAD request; HttpError when there is none or its
    // status is not 2xx.
    virtual HttpResponseHead Head(const HttpRequest& aRequest) = 0;
    // A GET; an answer whose status is not 2xx fails before its body reaches aReceiver.
    virtual void Get(const HttpRequest& aRequest, const HttpReceiver& aReceiver) = 0;
};

// Prepares the client library for the whole process. main() calls it while only one thread
// runs; a transport makes sure it has run, for programs that do not (the tests).
void StartHttpTransport();

// A transport of this platform's client library. One transport serves one thread; the
// exchanges of one transport may share a connection.
std::unique_ptr<HttpTransport> NewHttpTransport();

}  // namespace platform
