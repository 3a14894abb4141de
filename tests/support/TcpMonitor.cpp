/*
 * A loopback TCP listener for tests, served by one background thread. That thread accepts
 * connections, counts them, and either closes each one at once or reads and records its request,
 * answering with a fixed text when MonitorReply asks for one. The thread and the test share the
 * counts and requests under one mutex and condition variable, so Requests can wait for them. Every
 * wait also polls an eventfd, which the destructor writes before it joins the thread.
 */
#include "TcpMonitor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

namespace testsupport {

namespace {

using platform::posix::Descriptor;
using namespace std::chrono_literals;

std::system_error SocketFailure(const char* aCall) {
    return std::system_error(errno, std::system_category(), aCall);
}

// Binding without a port lets the kernel choose a free one; PortOf reads it back.
Descriptor BoundLoopbackSocket() {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) throw SocketFailure("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw SocketFailure("bind");
    }
    return socket;
}

std::uint16_t PortOf(int aSocket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(aSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw SocketFailure("getsockname");
    }
    return ntohs(address.sin_port);
}

// FullListener passes a backlog of 0, so a single pending client fills the queue.
Descriptor LoopbackListener(int aBacklog) {
    Descriptor listener = BoundLoopbackSocket();
    if (::listen(listener.get(), aBacklog) != 0) throw SocketFailure("listen");
    return listener;
}

Descriptor ConnectedClient(std::uint16_t aPort) {
    Descriptor client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (client.get() < 0) throw SocketFailure("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(aPort);
    if (::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw SocketFailure("connect");
    }
    return client;
}

// The length the request's header declares, 0 when it declares none.
std::size_t DeclaredLength(std::string_view aHeader) {
    constexpr std::string_view field = "\r\nContent-Length:";
    const std::size_t at = aHeader.find(field);
    if (at == std::string_view::npos) return 0;
    // The first match counts, and the field name is matched case-sensitively; spaces after the
    // colon are skipped, and a value without digits leaves the length at 0.
    std::string_view value = aHeader.substr(at + field.size());
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    std::size_t length = 0;
    std::from_chars(value.data(), value.data() + value.size(), length);
    return length;
}

bool DeclaredRequestIn(const std::string& aBytes) {
    const std::size_t headerEnd = aBytes.find("\r\n\r\n");
    if (headerEnd == std::string::npos) return false;
    // For example, a header ending at index 40 that declares Content-Length: 10 needs at least 40
    // + 4 + 10 = 54 bytes.
    return aBytes.size() >= headerEnd + 4 + DeclaredLength(aBytes.substr(0, headerEnd));
}

bool NeverEnough(const std::string&) {
    return false;
}

// The end of the sending tells a client that reads to the end that the reply is complete.
void Answer(int aConnection, std::string_view aText) {
    while (!aText.empty()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. Partial
        // sends loop, and any other error abandons the answer before the shutdown.
        const ssize_t sent = ::send(aConnection, aText.data(), aText.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;
        aText.remove_prefix(std::size_t(sent));
    }
    ::shutdown(aConnection, SHUT_WR);
}

}  // namespace

struct TcpMonitor::Running {
    explicit Running(MonitorReply aReply) : reply(std::move(aReply)) {
        if (stop.get() < 0) throw SocketFailure("eventfd");
    }

    void Serve() {
        while (WaitReadable(listener.get())) {
            Descriptor connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.get() < 0) continue;
            CountConnection();
            // CloseAtOnce neither reads nor answers, so such a connection only adds to the count.
            if (reply.form == MonitorReply::Form::CloseAtOnce) continue;
            if (!Converse(connection.get())) return;
        }
    }

    // Whether the monitor still runs once the client has closed the connection.
    bool Converse(int aConnection) {
        std::string request;
        // A stop while the request is still arriving ends serving with nothing recorded; a stop
        // after it has arrived still records the bytes read so far.
        if (!Receive(aConnection, request, DeclaredRequestIn)) return false;
        if (reply.form == MonitorReply::Form::Text) Answer(aConnection, reply.text);
        // The declared length may stop short of what the client sends: the rest still counts.
        const bool running = Receive(aConnection, request, NeverEnough);
        Record(std::move(request));
        return running;
    }

    // Appends what comes on aConnection to aBytes until aEnough says so or the client closes
    // the connection; false when the monitor stops first.
    bool Receive(int aConnection, std::string& aBytes,
                 const std::function<bool(const std::string&)>& aEnough) const {
        char chunk[65536];
        while (!aEnough(aBytes)) {
            if (!WaitReadable(aConnection)) return false;
            const ssize_t count = ::recv(aConnection, chunk, sizeof chunk, 0);
            if (count < 0 && errno == EINTR) continue;
            // A return of 0 means the client closed the connection. An error is treated the same
            // way, so the conversation ends but the monitor keeps running.
            if (count <= 0) return true;
            aBytes.append(chunk, std::size_t(count));
        }
        return true;
    }

    // Whether aDescriptor became readable before the monitor was told to stop.
    bool WaitReadable(int aDescriptor) const {
        pollfd entries[2] = {{aDescriptor, POLLIN, 0}, {stop.get(), POLLIN, 0}};
        for (;;) {
            const int ready = ::poll(entries, 2, -1);
            if (ready < 0 && errno == EINTR) continue;
            // When the stop is set, this returns false even if data is also waiting, and a failed
            // poll returns false too.
            return ready > 0 && entries[1].revents == 0;
        }
    }

    void CountConnection() {
        const std::lock_guard guard(lock);
        ++connections;
        changed.notify_all();
    }

    void Record(std::string aRequest) {
        const std::lock_guard guard(lock);
        requests.push_back(std::move(aRequest));
        changed.notify_all();
    }

    const MonitorReply reply;
    // Members are initialised in declaration order, so the listener is bound and listening before
    // the serving thread starts, and Port works as soon as TcpMonitor exists.
    const Descriptor listener = LoopbackListener(SOMAXCONN);
    // The Running constructor checks this descriptor, because eventfd reports failure as -1 rather
    // than by throwing.
    const Descriptor stop{::eventfd(0, EFD_CLOEXEC)};
    mutable std::mutex lock;
    mutable std::condition_variable changed;
    std::size_t connections = 0;
    std::vector<std::string> requests;
    std::thread thread;
};

TcpMonitor::TcpMonitor(MonitorReply aReply)
    : fRunning(std::make_unique<Running>(std::move(aReply))) {
    // The raw pointer stays valid because the destructor joins the thread before fRunning is
    // released.
    fRunning->thread = std::thread([running = fRunning.get()] { running->Serve(); });
}

TcpMonitor::~TcpMonitor() {
    const std::uint64_t one = 1;
    // Nothing reads the eventfd back, so it stays readable for every later poll. A failed write
    // would leave the join waiting forever, so the program terminates instead.
    if (::write(fRunning->stop.get(), &one, sizeof one) != sizeof one) std::terminate();
    fRunning->thread.join();
}

std::uint16_t TcpMonitor::Port() const {
    return PortOf(fRunning->listener.get());
}

std::size_t TcpMonitor::Connections() const {
    const std::lock_guard guard(fRunning->lock);
    return fRunning->connections;
}

std::vector<std::string> TcpMonitor::Requests(std::size_t aCount) const {
    std::unique_lock guard(fRunning->lock);
    // Waits at most 10 seconds and then returns whatever has been recorded, which may be fewer
    // than aCount requests.
    fRunning->changed.wait_for(guard, 10s, [&] { return fRunning->requests.size() >= aCount; });
    return fRunning->requests;
}

std::uint16_t UnusedLoopbackPort() {
    // The bound socket is a temporary that lasts only for this expression, so nothing listens on
    // the returned port.
    return PortOf(BoundLoopbackSocket().get());
}

FullListener::FullListener()
    : fListener(LoopbackListener(0)), fWaitingClient(ConnectedClient(PortOf(fListener.get()))) {
    // The queue is full only once the listener has the waiting client in it.
    pollfd entry{fListener.get(), POLLIN, 0};
    // Waits up to 10 seconds for the pending client to show as acceptable; a timeout or an error
    // throws.
    if (::poll(&entry, 1, 10000) != 1) throw SocketFailure("poll");
}

std::uint16_t FullListener::Port() const {
    return PortOf(fListener.get());
}

}  // namespace testsupport
