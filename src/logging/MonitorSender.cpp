/*
 * Posts a closed batch to the monitor servers one at a time, each over a fresh TCP connection.
 * PostBatch walks the list from the remembered server. ServerAccepts connects, sends the request
 * and reads one line, turning every failure into a report and a refusal. Only an exchange that
 * completes and returns the accepted status line stops the walk.
 */
#include "logging/MonitorSender.h"

#include <exception>
#include <optional>

#include "logging/MonitorJson.h"
#include "platform/TcpConnection.h"

namespace logging {

namespace {

void Report(const TReportInternalError& aReport, const std::string& aText) {
    // An empty report function lets errors pass without a report.
    if (aReport) aReport(aText);
}

std::optional<platform::TcpConnection> ConnectTo(const TLogServer& aServer, platform::Clock& aClock,
                                                 const TReportInternalError& aReport) {
    try {
        return platform::TcpConnection::Connect(aServer.host, aServer.port, aClock,
                                                MonitorConnectTimeoutMs);
    } catch (const std::exception& e) {
        Report(aReport, std::string("sendBufferToServer : Connect : ") + e.what());
        // Only std::exception is caught here; the server then counts as refusing the batch.
        return std::nullopt;
    }
}

// The monitor's status line; the empty text when the exchange failed, which refuses the batch
// as any other reply would.
std::string PostAndReadStatus(platform::TcpConnection& aConnection, const TLogServer& aServer,
                              std::string_view aBatch, const TReportInternalError& aReport) {
    try {
        aConnection.SendAll(MonitorRequest(aServer.host, aBatch), MonitorReplyTimeoutMs);
        return aConnection.ReadLine(MonitorReplyTimeoutMs);
    } catch (const std::exception& e) {
        Report(aReport, std::string("sendBufferToServer : Send : ") + e.what());
        return {};
    }
}

// The monitor gets one request per connection: the connection goes as soon as its status line
// is in.
bool ServerAccepts(const TLogServer& aServer, std::string_view aBatch, platform::Clock& aClock,
                   const TReportInternalError& aReport) {
    std::optional<platform::TcpConnection> connection = ConnectTo(aServer, aClock, aReport);
    if (!connection) return false;
    return MonitorAccepted(PostAndReadStatus(*connection, aServer, aBatch, aReport));
}

}  // namespace

bool PostBatch(std::string_view aBatch, const std::vector<TLogServer>& aServers,
               std::int32_t& aCurrentServer, platform::Clock& aClock,
               const TReportInternalError& aReport) {
    if (aServers.empty()) return true;
    // A negative index, or one left over from a longer list, starts again at 0.
    if (aCurrentServer < 0 || std::size_t(aCurrentServer) >= aServers.size()) aCurrentServer = 0;
    // Servers before aCurrentServer are not tried. With three servers and aCurrentServer 1, only
    // servers 1 and 2 are tried, and if both refuse, the next call starts from 0.
    for (std::size_t i = std::size_t(aCurrentServer); i < aServers.size(); ++i) {
        if (ServerAccepts(aServers[i], aBatch, aClock, aReport)) {
            aCurrentServer = std::int32_t(i);
            return true;
        }
    }
    aCurrentServer = 0;
    return false;
}

}  // namespace logging
