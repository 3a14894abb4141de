// The web server of the download tests: cpp-httplib on 127.0.0.1, on a free port, serving
// from a thread of this process. Each test gives it the handlers it needs and reads back what
// it received.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"

namespace downloadtest {

// What the server received of one request, recorded before it answered.
struct ReceivedRequest {
    std::string method;
    std::string target;  // as sent, still encoded
    std::string range;   // the headers below, empty when absent
    std::string authorization;
    std::string acceptEncoding;
    std::string contentEncoding;
};

class DownloadServerTest : public testing::Test {
protected:
    void SetUp() override { Start(std::make_unique<httplib::Server>(), "http"); }
    void TearDown() override;

    // Starts aServer; TearDown stops it after releasing the handlers that wait.
    void Start(std::unique_ptr<httplib::Server> aServer, const std::string& aScheme);

    httplib::Server& Server() { return *fServer; }
    std::string Url(const std::string& aPath) const;
    std::string File(const std::string& aName) const { return fFolder.file(aName); }

    std::vector<ReceivedRequest> Received() const;
    std::vector<ReceivedRequest> ReceivedGets() const;

    // aBytes at aPath, with the server's own answers to HEAD and to range requests.
    void ServeBytes(const std::string& aPath, const std::string& aBytes);

    // For handlers that hold their answer back: returns when the test ends, or after aMost.
    void WaitForTheEnd(std::chrono::milliseconds aMost) const;

private:
    testsupport::TempDir fFolder;
    std::unique_ptr<httplib::Server> fServer;
    std::string fScheme;
    int fPort = -1;
    std::thread fListener;
    std::atomic<bool> fEnding = false;
    mutable std::mutex fMutex;
    std::vector<ReceivedRequest> fReceived;
};

// The bytes 0, 1, ..., 255, 0, 1, ... up to aLength, so that a byte out of place shows.
std::string NumberedBytes(std::size_t aLength);

// aBytes compressed as a gzip stream, or as a zlib stream (HTTP's "deflate").
std::string Compressed(const std::string& aBytes, bool aGzip);

}  // namespace downloadtest
