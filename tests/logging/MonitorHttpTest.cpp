// A real HTTP server takes the request exactly as the monitors in service get it, odd
// declared length included.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "LocalHttpServer.h"
#include "logging/MonitorJson.h"

namespace {

using namespace logging;

// Only the labels the request needs; the other members keep their defaults.
TLogItem PlainItem() {
    TLogItem item;
    item.host = "POSTE-01";
    item.app = "orvanta";
    item.key = "GENERAL_ID";
    item.val = "a/b";
    item.lvl = logInfo;
    item.send = sendWait;
    return item;
}

// The bytes exactly as a monitor socket gets them, and what it answers first.
std::string Exchange(int aPort, const std::string& aRequest) {
    // A raw socket, so the test sends exactly the bytes that MonitorRequest built, without an HTTP
    // client rewriting them.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(aPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    // If connecting or sending fails, the reply stays empty. MSG_NOSIGNAL keeps a closed peer from
    // raising SIGPIPE.
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, aRequest.data(), aRequest.size(), MSG_NOSIGNAL) == ssize_t(aRequest.size())) {
        char buffer[4096];
        ssize_t got = 0;
        // Reads only until the first line of the reply has arrived, or until the server closes.
        while (reply.find('\n') == std::string::npos &&
               (got = ::recv(socket, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, std::size_t(got));
    }
    ::close(socket);
    return reply;
}

TEST(MonitorJsonTest, AnHttpServerTakesTheRequestAndItsReplyIsRecognised) {
    testsupport::LocalHttpServer server;
    std::string received;
    std::string contentType;
    server.Server().Post("/monitor/monitor.php",
                         [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                             received = aRequest.body;
                             contentType = aRequest.get_header_value("Content-Type");
                             aResponse.set_content("ok", "text/plain");
                         });
    TLogItem item = PlainItem();
    std::string batch;
    AddToSendBuffer(batch, item);
    CloseSendBuffer(batch);
    // The port is the text after the last colon of the server's URL.
    const int port = std::stoi(server.Url().substr(server.Url().rfind(':') + 1));

    const std::string reply = Exchange(port, MonitorRequest("127.0.0.1", batch));
    EXPECT_EQ(MonitorStatusLine(reply), "HTTP/1.1 200 OK");
    EXPECT_TRUE(MonitorAccepted(reply));
    // The request has a blank line plus CR LF before the batch and CR LF after it, 4 bytes around
    // the batch. The declared length counts only 3, so the server reads the final LF as left over.
    EXPECT_EQ(received, "\r\n" + batch + "\r");  // the declared length, one byte short
    EXPECT_EQ(contentType, "application/json");
}

}  // namespace
