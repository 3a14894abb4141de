/*
 * Runs the httplib server of the download tests on a thread of its own. Start installs a
 * pre-routing hook that records every request under a mutex, binds to a free loopback port, starts
 * listening and waits until the server runs. Tests then add routes and read the record back, while
 * TearDown raises the ending flag before it stops and joins. Two free helpers build test bodies: a
 * repeating byte pattern, and gzip or zlib streams.
 */
#include "DownloadServer.h"

#include <zlib.h>

#include <stdexcept>

namespace downloadtest {

void DownloadServerTest::Start(std::unique_ptr<httplib::Server> aServer,
                               const std::string& aScheme) {
    fServer = std::move(aServer);
    fScheme = aScheme;
    fServer->set_pre_routing_handler([this](const httplib::Request& aRequest, httplib::Response&) {
        const std::lock_guard lock(fMutex);
        fReceived.push_back({aRequest.method, aRequest.target, aRequest.get_header_value("Range"),
                             aRequest.get_header_value("Authorization"),
                             aRequest.get_header_value("Accept-Encoding"),
                             aRequest.get_header_value("Content-Encoding")});
        // Unhandled passes the request on to the routes, so recording never answers it.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    fPort = fServer->bind_to_any_port("127.0.0.1");
    // A failed bind is a fatal failure; when Start runs from SetUp, that keeps the test body from
    // running.
    ASSERT_GT(fPort, 0);
    fListener = std::thread([this] { fServer->listen_after_bind(); });
    // A stop before the server listens would be lost, and the join in TearDown would wait.
    while (!fServer->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DownloadServerTest::TearDown() {
    // The flag goes up first so that handlers polling in WaitForTheEnd return; stopping and
    // joining would otherwise wait for them until their own deadline.
    fEnding = true;
    if (!fServer) return;
    fServer->stop();
    if (fListener.joinable()) fListener.join();
}

std::string DownloadServerTest::Url(const std::string& aPath) const {
    return fScheme + "://127.0.0.1:" + std::to_string(fPort) + aPath;
}

std::vector<ReceivedRequest> DownloadServerTest::Received() const {
    const std::lock_guard lock(fMutex);
    // Returns a copy taken under the lock, because the server thread appends to the record while
    // tests read it.
    return fReceived;
}

std::vector<ReceivedRequest> DownloadServerTest::ReceivedGets() const {
    std::vector<ReceivedRequest> gets;
    for (const ReceivedRequest& request : Received())
        if (request.method == "GET") gets.push_back(request);
    return gets;
}

void DownloadServerTest::ServeBytes(const std::string& aPath, const std::string& aBytes) {
    // aBytes is captured by value, so the route keeps its own body after the call returns.
    fServer->Get(aPath, [aBytes](const httplib::Request&, httplib::Response& aResponse) {
        aResponse.set_content(aBytes, "application/octet-stream");
    });
}

void DownloadServerTest::WaitForTheEnd(std::chrono::milliseconds aMost) const {
    const auto deadline = std::chrono::steady_clock::now() + aMost;
    // Polls every 20 ms. When the deadline comes first, it returns even though the test has not
    // ended.
    while (!fEnding && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::string NumberedBytes(std::size_t aLength) {
    std::string bytes(aLength, '\0');
    // Byte i holds i % 256, so byte 257 holds 1. A shifted or missing byte therefore breaks the
    // pattern.
    for (std::size_t i = 0; i < aLength; ++i) bytes[i] = char(i % 256);
    return bytes;
}

std::string Compressed(const std::string& aBytes, bool aGzip) {
    z_stream stream{};
    // 15 bits of window; 16 more ask for the gzip wrapper instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, aGzip ? 31 : 15, 8,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound sizes the output for a single deflate call, so one Z_FINISH is enough for the
    // whole input.
    std::string out(deflateBound(&stream, uLong(aBytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(aBytes.data()));
    stream.avail_in = uInt(aBytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // The stream is freed before the result is checked, so a failed deflate still releases zlib's
    // state.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

}  // namespace downloadtest
