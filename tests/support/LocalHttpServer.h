// An HTTP server on 127.0.0.1 for the tests of the program's downloads, on a port of its own,
// serving on a thread of its own until it goes.
#pragma once

#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace testsupport {

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // Answers GET and HEAD of aPath with aBody (status 200), or with aStatus and aBody.
    void Serve(const std::string& aPath, const std::string& aBody, int aStatus = 200);
    // "http://127.0.0.1:PORT", without a trailing "/".
    std::string Url() const;
    // The server itself, for tests that need handlers of their own.
    httplib::Server& Server();

private:
    struct Running;
    std::unique_ptr<Running> fRunning;
};

// An address on 127.0.0.1 where nothing listens: connections to it are refused at once.
std::string RefusingUrl();

}  // namespace testsupport
