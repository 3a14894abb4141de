/*
 * Runs logging::PostBatch against local test monitors that answer each request with a fixed reply,
 * stay silent or close at once, and checks what it sends, which status line it accepts, how it
 * walks and updates the current server index and what it reports. Post wraps each call: it starts
 * from a given index, lets PostBatch change that index in place and collects every reported text
 * in order. FastClock replaces the system clock where a timeout would otherwise take real seconds.
 * The last two tests check platform::TcpConnection's connect timeout and line reading directly.
 */
#include "logging/MonitorSender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "TcpMonitor.h"
#include "platform/TcpConnection.h"

namespace {

using logging::TLogServer;
using testing::AllOf;
using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using testsupport::MonitorReply;
using testsupport::TcpMonitor;

// Every reading moves it on by two seconds: a wait of half a minute measured on it passes in a
// few dozen real poll slices.
class FastClock final : public platform::Clock {
public:
    static constexpr std::uint64_t StepMs = 2000;

    // Sleep moves time forward by exactly the amount asked and never blocks, so a loop that sleeps
    // between polls advances the clock without slowing the test.
    void Sleep(std::uint32_t aMilliseconds) override { fNow += aMilliseconds; }
    // Returns the value after the step, so a fresh clock reads 2000, 4000, 6000 and a deadline of
    // 30000 ms is reached on the fifteenth reading. fetch_add gives each reading its own value
    // even when several threads read at once.
    std::uint64_t TickCount() override { return fNow.fetch_add(StepMs) + StepMs; }

private:
    std::atomic<std::uint64_t> fNow{0};
};

// Nine bytes of JSON, sent as the batch by most tests.
constexpr std::string_view SmallBatch = R"([{"a":1}])";
const std::string Accepting = "HTTP/1.1 200 OK\r\n\r\n";
const std::string Refusing = "HTTP/1.1 500 Error\r\n";
const std::string ConnectReport = "sendBufferToServer : Connect : ";
const std::string SendReport = "sendBufferToServer : Send : ";

// Builds a server entry on the loopback address; most tests vary only the port.
TLogServer Server(std::uint16_t aPort, const std::string& aHost = "127.0.0.1") {
    return TLogServer{"monitor", aHost, aPort};
}

struct Delivery {
    bool accepted = false;
    std::int32_t currentServer = 0;
    std::vector<std::string> reports;
};

// The index lives in the result, so whatever PostBatch leaves there is what the tests read back.
// The default real clock is enough when the monitor answers at once.
Delivery Post(const std::vector<TLogServer>& aServers, std::int32_t aCurrentServer,
              std::string_view aBatch = SmallBatch,
              platform::Clock& aClock = platform::SystemClock()) {
    Delivery delivery;
    delivery.currentServer = aCurrentServer;
    delivery.accepted =
        logging::PostBatch(aBatch, aServers, delivery.currentServer, aClock,
                           [&](const std::string& aText) { delivery.reports.push_back(aText); });
    return delivery;
}

TEST(MonitorSender, PostsTheBatchByteForByte) {
    TcpMonitor monitor(MonitorReply::Text(Accepting));

    EXPECT_TRUE(Post({Server(monitor.Port())}, 0).accepted);

    const std::string expected =
        "POST /monitor/monitor.php?act=log HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n"
        "Content-Type: application/json\r\n"
        "Content-Length: 12\r\n"
        "\r\n\r\n"
        "[{\"a\":1}]\r\n";
    // ElementsAre demands exactly one recorded request, equal to these bytes.
    EXPECT_THAT(monitor.Requests(1), ElementsAre(expected));
}

TEST(MonitorSender, TakesOnlyTheExactAcceptedStatusLine) {
    struct Case {
        std::string reply;
        bool accepted;
    };
    // Leading and trailing blanks, a tab and a doubled carriage return are ignored, and lines
    // after the first are not read. The version, the code and the case of the reason must match
    // exactly, and an empty first line refuses even when the accepted line follows it.
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\n\r\n", true},
        {"  HTTP/1.1 200 OK  \r\n", true},
        {"\tHTTP/1.1 200 OK\r\r\nServer: monitor\r\n", true},
        {"HTTP/1.1 200 OK", true},  // the monitor ends its sending without a line feed
        {"HTTP/1.0 200 OK\r\n", false},
        {"HTTP/1.1 200 Ok\r\n", false},
        {"HTTP/1.1 500 Internal Server Error\r\n", false},
        {"\r\nHTTP/1.1 200 OK\r\n", false},
        {"", false},  // the monitor ends its sending without a word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.reply));
        TcpMonitor monitor(MonitorReply::Text(c.reply));

        const Delivery delivery = Post({Server(monitor.Port())}, 0);

        EXPECT_EQ(delivery.accepted, c.accepted);
        // A refusing status is an answer, not a failure, so it adds no report.
        EXPECT_THAT(delivery.reports, IsEmpty());
        // Each case has its own monitor, so a single request shows that a refused batch is not
        // sent again to the same server.
        EXPECT_EQ(monitor.Requests(1).size(), 1u);
    }
}

TEST(MonitorSender, ASilentMonitorRefusesOnceTheReplyTimeOutHasPassed) {
    TcpMonitor monitor(MonitorReply::Silence());
    FastClock clock;

    // With FastClock the reply timeout passes after a few dozen readings instead of in real time.
    const Delivery delivery = Post({Server(monitor.Port())}, 0, SmallBatch, clock);

    EXPECT_FALSE(delivery.accepted);
    EXPECT_THAT(delivery.reports, IsEmpty());
    // This reading adds one more step of its own, so the check allows PostBatch to have stopped up
    // to one step short of MonitorReplyTimeoutMs.
    EXPECT_GE(clock.TickCount(), logging::MonitorReplyTimeoutMs);
    // The client closed the connection it had sent the whole request on.
    EXPECT_THAT(monitor.Requests(1), ElementsAre(HasSubstr("\r\n\r\n[{\"a\":1}]\r\n")));
}

TEST(MonitorSender, MovesOnFromAnUnreachableServerAndStartsFromTheOneThatTookTheBatch) {
    TcpMonitor accepting(MonitorReply::Text(Accepting));
    const std::vector<TLogServer> servers = {Server(testsupport::UnusedLoopbackPort()),
                                             Server(accepting.Port())};

    // Server 0 is a port with no listener. Connecting fails with one Connect report that carries
    // the system's message, PostBatch moves on to server 1, which accepts, and the index is left
    // at 1.
    const Delivery first = Post(servers, 0);
    EXPECT_TRUE(first.accepted);
    EXPECT_EQ(first.currentServer, 1);
    EXPECT_THAT(first.reports,
                ElementsAre(AllOf(StartsWith(ConnectReport), HasSubstr("Connection refused"))));

    // Starting at index 1 skips the unreachable server, so this post adds no report, and the
    // accepting monitor has now seen two requests.
    const Delivery next = Post(servers, first.currentServer);
    EXPECT_TRUE(next.accepted);
    EXPECT_EQ(next.currentServer, 1);
    EXPECT_THAT(next.reports, IsEmpty());
    EXPECT_EQ(accepting.Requests(2).size(), 2u);
}

TEST(MonitorSender, StartsFromTheCurrentServerOrFromTheFirstWhenItIsOutOfRange) {
    TcpMonitor refusing(MonitorReply::Text(Refusing));
    TcpMonitor accepting(MonitorReply::Text(Accepting));
    const std::vector<TLogServer> servers = {Server(refusing.Port()), Server(accepting.Port())};

    // Starting at 1 goes straight to the accepting monitor, and the refusing one is never
    // connected to.
    EXPECT_EQ(Post(servers, 1).currentServer, 1);
    EXPECT_EQ(refusing.Connections(), 0u);

    std::size_t tried = 0;
    // -1, 2 and 99 lie outside the two entries and restart at 0, just as 0 does. Each round
    // connects once to the refusing monitor, whose 500 reply adds no report, and then lands on
    // server 1.
    for (const std::int32_t current : {-1, 2, 99, 0}) {
        SCOPED_TRACE(current);
        const Delivery delivery = Post(servers, current);
        EXPECT_TRUE(delivery.accepted);
        EXPECT_EQ(delivery.currentServer, 1);
        EXPECT_THAT(delivery.reports, IsEmpty());
        EXPECT_EQ(refusing.Connections(), ++tried);
    }
}

TEST(MonitorSender, NoServerAcceptingPutsTheCurrentServerBackToTheFirst) {
    TcpMonitor refusing(MonitorReply::Text(Refusing));
    const std::vector<TLogServer> servers = {Server(refusing.Port()),
                                             Server(testsupport::UnusedLoopbackPort())};

    // From index 1 only the unreachable server is tried, with no wrap back to index 0: the
    // refusing monitor counts no connection. The failed round puts the index back to 0.
    const Delivery fromLast = Post(servers, 1);
    EXPECT_FALSE(fromLast.accepted);
    EXPECT_EQ(fromLast.currentServer, 0);
    EXPECT_THAT(fromLast.reports, ElementsAre(StartsWith(ConnectReport)));
    EXPECT_EQ(refusing.Connections(), 0u);

    // From index 0 both are tried in order: the 500 reply adds no report, and the unreachable port
    // adds the only one.
    const Delivery fromFirst = Post(servers, 0);
    EXPECT_FALSE(fromFirst.accepted);
    EXPECT_EQ(fromFirst.currentServer, 0);
    EXPECT_THAT(fromFirst.reports, ElementsAre(StartsWith(ConnectReport)));
    EXPECT_EQ(refusing.Connections(), 1u);
}

TEST(MonitorSender, NoServersAtAllCountsAsDelivered) {
    // With no servers PostBatch reports nothing and returns true, so the batch counts as
    // delivered. The out-of-range index 3 raises no error.
    const Delivery delivery = Post({}, 3);

    EXPECT_TRUE(delivery.accepted);
    EXPECT_THAT(delivery.reports, IsEmpty());
}

TEST(MonitorSender, ReportsAHostNameThatDoesNotResolve) {
    // Names under .invalid never resolve, and the report gives the host name right after the
    // Connect prefix.
    const Delivery delivery = Post({Server(80, "no-such-host.invalid")}, 0);

    EXPECT_FALSE(delivery.accepted);
    EXPECT_THAT(delivery.reports, ElementsAre(StartsWith(ConnectReport + "no-such-host.invalid")));
}

TEST(MonitorSender, AMonitorClosingBeforeReadingALargeBatchOnlyRefusesIt) {
    TcpMonitor closing(MonitorReply::CloseAtOnce());
    // 8 << 20 gives 8388608 filler bytes inside ["..."], 8388612 bytes in all.
    const std::string batch = "[\"" + std::string(8 << 20, 'x') + "\"]";
    FastClock clock;

    const Delivery delivery = Post({Server(closing.Port())}, 0, batch, clock);

    EXPECT_FALSE(delivery.accepted);
    // Each also matches an empty list. Any report present must come from sending, not connecting,
    // and the single connection shows the server is not tried again.
    EXPECT_THAT(delivery.reports, Each(StartsWith(SendReport)));
    EXPECT_EQ(closing.Connections(), 1u);
}

TEST(TcpConnection, ConnectGivesUpAfterItsTimeOutOnTheClock) {
    // The listener takes no more connections, so only the timeout can end the attempt. On
    // FastClock the 5000 ms pass within a few readings.
    testsupport::FullListener listener;
    FastClock clock;

    try {
        platform::TcpConnection::Connect("127.0.0.1", listener.Port(), clock, 5000);
        ADD_FAILURE() << "connected to a listener that takes no more connections";
    } catch (const std::runtime_error& e) {
        EXPECT_THAT(e.what(), HasSubstr("connection timed out after 5000 ms"));
    }
}

TEST(TcpConnection, ReadLineLeavesWhatFollowsTheLineFeedForTheNextRead) {
    TcpMonitor monitor(MonitorReply::Text("first\r\nsecond"));
    platform::TcpConnection connection = platform::TcpConnection::Connect(
        "127.0.0.1", monitor.Port(), platform::SystemClock(), 5000);

    connection.SendAll("GET / HTTP/1.1\r\n\r\n", 5000);

    // ReadLine stops at the line feed and keeps the carriage return before it. The bytes after the
    // line feed stay buffered for the next call.
    EXPECT_EQ(connection.ReadLine(5000), "first\r");
    // The last line has no line feed and ends when the monitor closes the connection.
    EXPECT_EQ(connection.ReadLine(5000), "second");
    // Once everything has been read, ReadLine returns an empty string instead of throwing.
    EXPECT_EQ(connection.ReadLine(5000), "");
}

}  // namespace
