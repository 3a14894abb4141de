// The HTTP transport over libcurl (built with OpenSSL, which carries the "https" exchanges).
#include <curl/curl.h>

#include <charconv>
#include <exception>
#include <mutex>

#include <fmt/format.h>

#include "platform/HttpTransport.h"

namespace platform {
namespace {

// Guards curl_global_init so that it runs only once in the process, however many transports or
// threads call StartHttpTransport.
std::once_flag gStarted;

// Turns any result other than CURLE_OK into an HttpError carrying libcurl's text. It serves both
// curl_easy_setopt and curl_global_init.
void SetOption(CURLcode aResult) {
    if (aResult != CURLE_OK) throw HttpError(curl_easy_strerror(aResult));
}

// The same list limits both the first request and redirections. Without allowTls, an https URL or
// a redirection to https is refused.
std::string Protocols(const HttpRequest& aRequest) {
    return aRequest.allowTls ? "http,https" : "http";
}

// A range with first 100 and last 199 gives "100-199". Without a last byte, first 500 gives
// "500-", which asks for everything from byte 500 on.
std::string RangeText(const ByteRange& aRange) {
    if (!aRange.last) return fmt::format("{}-", aRange.first);
    return fmt::format("{}-{}", aRange.first, *aRange.last);
}

// from_chars stops at the first character that is not a digit, so "100-199/1000" gives 100. Empty
// text or text that starts with a non-digit gives nullopt.
std::optional<std::int64_t> LeadingNumber(std::string_view aText) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
    if (error != std::errc() || end == aText.data()) return std::nullopt;
    return value;
}

// The last answer's value of a header; empty when it has none.
std::string HeaderValue(CURL* aHandle, const char* aName) {
    curl_header* header = nullptr;
    // Index 0 takes the header's first occurrence, and request -1 reads the last answer, which is
    // the final one after redirections. Any lookup failure gives empty text, which the callers
    // treat as no value.
    if (curl_easy_header(aHandle, aName, 0, CURLH_HEADER, -1, &header) != CURLHE_OK) return {};
    return header->value;
}

// "bytes 100-199/1000" starts at byte 100.
std::optional<std::int64_t> RangeFirst(std::string_view aContentRange) {
    constexpr std::string_view Unit = "bytes ";
    // An empty or non-byte Content-Range, such as the empty text left when the header is absent,
    // gives nullopt.
    if (!aContentRange.starts_with(Unit)) return std::nullopt;
    return LeadingNumber(aContentRange.substr(Unit.size()));
}

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// One perform of the handle: the options of the request, and what the callbacks learn while
// it runs. libcurl is C: a failure in a callback is kept here and thrown once it has returned.
class Exchange {
public:
    // Options are set in order: first the ones shared by every request, then either the GET
    // options for a receiver or, without one, a body-less HEAD request.
    Exchange(CURL* aHandle, const HttpRequest& aRequest, const HttpReceiver* aReceiver)
        : fHandle(aHandle), fRequest(aRequest), fReceiver(aReceiver) {
        curl_easy_reset(fHandle);  // the connections stay open for the next exchange
        SetCommonOptions();
        if (fReceiver) {
            SetGetOptions();
        } else {
            SetOption(curl_easy_setopt(fHandle, CURLOPT_NOBODY, 1L));
        }
    }
    // The handle outlives the exchange: it must not keep pointers to what goes with it.
    ~Exchange() { curl_easy_reset(fHandle); }
    // libcurl holds `this` as callback data and the address of fErrorText, so the object must not
    // be copied.
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void Perform() {
        const CURLcode result = curl_easy_perform(fHandle);
        // A callback that failed made libcurl abort with its own generic error. The stored
        // exception is rethrown first so that the real cause is reported.
        if (fFailure) std::rethrow_exception(fFailure);
        // fErrorText starts zeroed, so an empty first character means libcurl left no details and
        // its generic text for the code is used.
        if (result != CURLE_OK)
            throw HttpError(Message(fErrorText[0] ? fErrorText : curl_easy_strerror(result)));
        // An answer without a body was never seen by the body callback.
        if (fReceiver) {
            // AcceptAnswer is idempotent, so here it only matters for an answer whose body was
            // empty. Its status is checked and onHead is called now.
            AcceptAnswer();
        } else {
            CheckStatus();
        }
    }

    // Reads the final answer after Perform. A missing or unreadable Content-Length gives -1.
    HttpResponseHead ResponseHead() const {
        HttpResponseHead head;
        curl_easy_getinfo(fHandle, CURLINFO_RESPONSE_CODE, &head.status);
        head.contentLength = LeadingNumber(HeaderValue(fHandle, "Content-Length")).value_or(-1);
        head.contentEncoding = HeaderValue(fHandle, "Content-Encoding");
        head.rangeFirst = RangeFirst(HeaderValue(fHandle, "Content-Range"));
        return head;
    }

private:
    void SetCommonOptions() {
        SetOption(curl_easy_setopt(fHandle, CURLOPT_URL, fRequest.url.c_str()));
        // libcurl would otherwise time name lookups out with SIGALRM, which a program with
        // threads cannot use.
        SetOption(curl_easy_setopt(fHandle, CURLOPT_NOSIGNAL, 1L));
        // libcurl writes failure details into this buffer during the perform. The reset in the
        // destructor stops it pointing here.
        SetOption(curl_easy_setopt(fHandle, CURLOPT_ERRORBUFFER, fErrorText));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_PROTOCOLS_STR, Protocols(fRequest).c_str()));
        SetOption(
            curl_easy_setopt(fHandle, CURLOPT_REDIR_PROTOCOLS_STR, Protocols(fRequest).c_str()));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_FOLLOWLOCATION, 1L));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_MAXREDIRS, long(fRequest.maxRedirects)));
        // libcurl reads CONNECTTIMEOUT_MS in milliseconds and LOW_SPEED_TIME in seconds. The
        // transfer is aborted when its speed stays under the byte rate for that long.
        SetOption(curl_easy_setopt(fHandle, CURLOPT_CONNECTTIMEOUT_MS,
                                   long(fRequest.limits.connectTimeout.count())));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_LOW_SPEED_LIMIT,
                                   fRequest.limits.lowSpeedBytesPerSecond));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_LOW_SPEED_TIME,
                                   long(fRequest.limits.lowSpeedTime.count())));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_HEADERFUNCTION, &Exchange::OnHeaderLine));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_HEADERDATA, this));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_XFERINFOFUNCTION, &Exchange::OnProgress));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_XFERINFODATA, this));
        // Progress callbacks stay off unless NOPROGRESS is 0, and without them the stop token
        // would never be checked.
        SetOption(curl_easy_setopt(fHandle, CURLOPT_NOPROGRESS, 0L));
        if (!fRequest.user.empty() || !fRequest.password.empty()) SetCredentials();
        if (fRequest.allowTls) SetTls();
    }

    // With more than one method allowed, libcurl asks first without credentials and answers
    // the server's challenge with the strongest method it offers.
    void SetCredentials() {
        SetOption(curl_easy_setopt(fHandle, CURLOPT_USERNAME, fRequest.user.c_str()));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_PASSWORD, fRequest.password.c_str()));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY)));
    }

    // The highest version that both sides support, nothing older than TLS 1.2.
    void SetTls() {
        constexpr long Versions = long(CURL_SSLVERSION_TLSv1_2) | long(CURL_SSLVERSION_MAX_DEFAULT);
        SetOption(curl_easy_setopt(fHandle, CURLOPT_SSLVERSION, Versions));
        // With no bundle given, libcurl keeps its default certificate authorities.
        if (!fRequest.trustedCertificates.empty())
            SetOption(
                curl_easy_setopt(fHandle, CURLOPT_CAINFO, fRequest.trustedCertificates.c_str()));
    }

    void SetGetOptions() {
        SetOption(curl_easy_setopt(fHandle, CURLOPT_HTTPGET, 1L));
        if (fRequest.range)
            SetOption(curl_easy_setopt(fHandle, CURLOPT_RANGE, RangeText(*fRequest.range).c_str()));
        // libcurl decodes gzip or deflate bodies before they reach OnBody.
        if (fRequest.decodeContent)
            SetOption(curl_easy_setopt(fHandle, CURLOPT_ACCEPT_ENCODING, "gzip,deflate"));
        for (const std::string& header : fRequest.headers) {
            // The list keeps its head, except when the first line makes one.
            curl_slist* head = curl_slist_append(fHeaders.get(), header.c_str());
            // On a null result the existing list is untouched and fHeaders still owns it.
            if (!head) throw std::bad_alloc();
            // For a non-empty list, append returns the same head. Resetting without releasing
            // first would free the list that has just been extended.
            static_cast<void>(fHeaders.release());
            fHeaders.reset(head);
        }
        // With no headers the list is null, so no custom headers are sent.
        SetOption(curl_easy_setopt(fHandle, CURLOPT_HTTPHEADER, fHeaders.get()));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_WRITEFUNCTION, &Exchange::OnBody));
        SetOption(curl_easy_setopt(fHandle, CURLOPT_WRITEDATA, this));
    }

    std::string Message(std::string_view aReason) const {
        return fmt::format("{} : {}", fRequest.url, aReason);
    }

    // Any status outside 200 to 299 throws with the last status line seen, for example "HTTP/1.1
    // 404 Not Found". A status of 0, when no answer came, throws as well.
    void CheckStatus() const {
        long status = 0;
        curl_easy_getinfo(fHandle, CURLINFO_RESPONSE_CODE, &status);
        if (status < 200 || status > 299) throw HttpError(Message(fStatusLine), status);
    }

    // Runs once, at the first body chunk or after Perform. It rejects bad statuses before the
    // receiver sees anything and reports the head before the first onBody.
    void AcceptAnswer() {
        if (fAccepted) return;
        CheckStatus();
        fAccepted = ResponseHead();
        if (fReceiver->onHead) fReceiver->onHead(*fAccepted);
    }

    // Exceptions must not cross libcurl's C frames. Any exception is stored for Perform and turned
    // into a false return.
    template <typename Call>
    bool Guarded(const Call& aCall) {
        try {
            aCall();
            return true;
        } catch (...) {
            fFailure = std::current_exception();
            return false;
        }
    }

    // Every answer, redirections and challenges included, starts with its status line.
    static std::size_t OnHeaderLine(char* aData, std::size_t aSize, std::size_t aCount,
                                    void* aExchange) {
        auto& exchange = *static_cast<Exchange*>(aExchange);
        std::string_view line(aData, aSize * aCount);
        if (line.starts_with("HTTP/")) {
            while (line.ends_with('\n') || line.ends_with('\r')) line.remove_suffix(1);
            exchange.fStatusLine = line;
        }
        // Returning the full size lets the transfer go on; a shorter count would abort it.
        return aSize * aCount;
    }

    // libcurl hands only the final answer's body: those of redirections and challenges are
    // skipped.
    static std::size_t OnBody(char* aData, std::size_t aSize, std::size_t aCount, void* aExchange) {
        auto& exchange = *static_cast<Exchange*>(aExchange);
        const bool taken = exchange.Guarded([&] {
            exchange.AcceptAnswer();
            exchange.fReceiver->onBody(std::string_view(aData, aSize * aCount));
        });
        // Returning 0 instead of the chunk size makes libcurl stop with a write error, and Perform
        // then rethrows the stored failure.
        return taken ? aSize * aCount : 0;
    }

    static int OnProgress(void* aExchange, curl_off_t, curl_off_t aReceived, curl_off_t,
                          curl_off_t) {
        auto& exchange = *static_cast<Exchange*>(aExchange);
        // The stop token is checked on every progress call, HEAD requests included. A nonzero
        // return aborts the perform.
        if (exchange.fRequest.stop.stop_requested()) return 1;
        if (!exchange.fReceiver || !exchange.fAccepted || !exchange.fReceiver->onProgress)
            return 0;
        bool goOn = false;
        const bool called = exchange.Guarded([&] {
            goOn = exchange.fReceiver->onProgress(exchange.fAccepted->contentLength, aReceived);
        });
        // A progress callback that threw or returned false stops the transfer.
        return called && goOn ? 0 : 1;
    }

    CURL* fHandle;
    // Only a reference is held, so the request must outlive the exchange.
    const HttpRequest& fRequest;
    const HttpReceiver* fReceiver;
    HeaderList fHeaders{nullptr, &curl_slist_free_all};
    char fErrorText[CURL_ERROR_SIZE] = {};
    std::string fStatusLine;
    std::optional<HttpResponseHead> fAccepted;
    std::exception_ptr fFailure;
};

// One easy handle is reused by every exchange, so a transport runs one request at a time.
class CurlHttpTransport final : public HttpTransport {
public:
    CurlHttpTransport() : fHandle(NewHandle(), &curl_easy_cleanup) {}

    HttpResponseHead Head(const HttpRequest& aRequest) override {
        Exchange exchange(fHandle.get(), aRequest, nullptr);
        exchange.Perform();
        return exchange.ResponseHead();
    }

    void Get(const HttpRequest& aRequest, const HttpReceiver& aReceiver) override {
        Exchange exchange(fHandle.get(), aRequest, &aReceiver);
        exchange.Perform();
    }

private:
    // The global initialisation runs before the first easy handle is made. A null handle becomes
    // an HttpError.
    static CURL* NewHandle() {
        StartHttpTransport();
        CURL* handle = curl_easy_init();
        if (!handle) throw HttpError("libcurl : impossible de créer une session");
        return handle;
    }

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> fHandle;
};

}  // namespace

void StartHttpTransport() {
    // If curl_global_init fails, SetOption throws and call_once leaves the flag unset, so a later
    // call tries the initialisation again.
    std::call_once(gStarted, [] { SetOption(curl_global_init(CURL_GLOBAL_DEFAULT)); });
}

std::unique_ptr<HttpTransport> NewHttpTransport() {
    return std::make_unique<CurlHttpTransport>();
}

}  // namespace platform
