#include "LocalHttpServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <chrono>
#include <thread>

namespace testsupport {

struct LocalHttpServer::Running {
    httplib::Server server;
    int port = -1;
    std::thread listener;
};

LocalHttpServer::LocalHttpServer() : fRunning(std::make_unique<Running>()) {
    fRunning->port = fRunning->server.bind_to_any_port("127.0.0.1");
    if (fRunning->port < 0) throw std::runtime_error("no port free on 127.0.0.1");
    fRunning->listener = std::thread([this] { fRunning->server.listen_after_bind(); });
    // A stop that came before the listening began would be lost, and the join never end.
    while (!fRunning->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
    fRunning->server.stop();
    fRunning->listener.join();
}

void LocalHttpServer::Serve(const std::string& aPath, const std::string& aBody, int aStatus) {
    fRunning->server.Get(aPath, [aBody, aStatus](const httplib::Request&, httplib::Response& res) {
        // Left unset, the status becomes 206 for a range request, as a web server answers it.
        if (aStatus != 200) res.status = aStatus;
        // Not a text type: the server would compress it, ranges included.
        res.set_content(aBody, "application/octet-stream");
    });
}

std::string LocalHttpServer::Url() const {
    return "http://127.0.0.1:" + std::to_string(fRunning->port);
}

httplib::Server& LocalHttpServer::Server() {
    return fRunning->server;
}

// A port just released by a socket of ours; nothing else on a test machine takes it that soon.
std::string RefusingUrl() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(socket);
    return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

}  // namespace testsupport
