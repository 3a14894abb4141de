#include "platform/TcpConnection.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/linux/FileDescriptors.h"

namespace platform {

namespace {

// Short enough that a clock of a test's own, not the system's, decides when a wait ends.
constexpr std::uint64_t PollSliceMs = 50;

std::string Endpoint(const std::string& aHost, std::uint16_t aPort) {
    return aHost + ":" + std::to_string(aPort);
}

// Whether aEvents came on aDescriptor before aDeadline, waiting one slice at a time.
bool WaitFor(int aDescriptor, short aEvents, Clock& aClock, std::uint64_t aDeadline) {
    for (;;) {
        const std::uint64_t now = aClock.TickCount();
        if (now >= aDeadline) return false;
        pollfd entry{aDescriptor, aEvents, 0};
        const int slice = int(std::min(PollSliceMs, aDeadline - now));
        const int ready = ::poll(&entry, 1, slice);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) throw posix::SystemError("poll", errno);
    }
}

struct AddressListDeleter {
    void operator()(addrinfo* aList) const { ::freeaddrinfo(aList); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListDeleter>;

AddressList Resolve(const std::string& aHost, std::uint16_t aPort) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    const int status = ::getaddrinfo(aHost.c_str(), std::to_string(aPort).c_str(), &hints, &list);
    if (status == EAI_SYSTEM) throw posix::SystemError(aHost, errno);
    if (status != 0) throw std::runtime_error(aHost + " : " + ::gai_strerror(status));
    return AddressList(list);
}

// The pending error of a connection that poll reported done: 0 once it is established.
int ConnectionError(int aDescriptor) {
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(aDescriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

// The connected descriptor; -1 with aError set when this address fails, ETIMEDOUT when the
// deadline passes first.
int ConnectTo(const addrinfo& aAddress, Clock& aClock, std::uint64_t aDeadline, int& aError) {
    const int descriptor =
        ::socket(aAddress.ai_family, aAddress.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                 aAddress.ai_protocol);
    if (descriptor < 0) {
        aError = errno;
        return -1;
    }
    aError = 0;
    if (::connect(descriptor, aAddress.ai_addr, aAddress.ai_addrlen) != 0) aError = errno;
    if (aError == EINPROGRESS || aError == EINTR) {
        aError = WaitFor(descriptor, POLLOUT, aClock, aDeadline) ? ConnectionError(descriptor)
                                                                 : ETIMEDOUT;
    }
    if (aError == 0) return descriptor;
    ::close(descriptor);
    return -1;
}

// The count of bytes waiting, copied into aChunk but left in place so that what follows a line
// stays for the next read; 0 when the peer has closed, -1 when nothing has come yet.
ssize_t PeekWaiting(int aDescriptor, char* aChunk, std::size_t aSize) {
    for (;;) {
        const ssize_t peeked = ::recv(aDescriptor, aChunk, aSize, MSG_PEEK);
        if (peeked >= 0) return peeked;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
        if (errno != EINTR) throw posix::SystemError("recv", errno);
    }
}

// Takes the aCount bytes peeked into aChunk, up to the first line feed when there is one, and
// appends them to aLine without it; whether the line feed came.
bool TakeThroughLineFeed(int aDescriptor, char* aChunk, std::size_t aCount, std::string& aLine) {
    const auto* lineFeed = static_cast<const char*>(std::memchr(aChunk, '\n', aCount));
    const std::size_t taken = lineFeed ? std::size_t(lineFeed - aChunk) + 1 : aCount;
    if (::recv(aDescriptor, aChunk, taken, 0) < 0) throw posix::SystemError("recv", errno);
    aLine.append(aChunk, lineFeed ? taken - 1 : taken);
    return lineFeed != nullptr;
}

}  // namespace

TcpConnection TcpConnection::Connect(const std::string& aHost, std::uint16_t aPort, Clock& aClock,
                                     std::uint32_t aTimeoutMs) {
    const AddressList addresses = Resolve(aHost, aPort);
    const std::uint64_t deadline = aClock.TickCount() + aTimeoutMs;
    int error = EHOSTUNREACH;
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
        const int descriptor = ConnectTo(*address, aClock, deadline, error);
        if (descriptor >= 0) return TcpConnection(descriptor, aClock);
        if (error == ETIMEDOUT) break;
    }
    if (error == ETIMEDOUT) {
        throw std::runtime_error(Endpoint(aHost, aPort) + " : connection timed out after " +
                                 std::to_string(aTimeoutMs) + " ms");
    }
    throw posix::SystemError(Endpoint(aHost, aPort), error);
}

TcpConnection::TcpConnection(int aDescriptor, Clock& aClock)
    : fDescriptor(aDescriptor), fClock(&aClock) {}

TcpConnection::TcpConnection(TcpConnection&& aOther) noexcept
    : fDescriptor(std::exchange(aOther.fDescriptor, -1)), fClock(aOther.fClock) {}

TcpConnection::~TcpConnection() {
    if (fDescriptor >= 0) ::close(fDescriptor);
}

void TcpConnection::SendAll(std::string_view aBytes, std::uint32_t aTimeoutMs) {
    const std::uint64_t deadline = fClock->TickCount() + aTimeoutMs;
    while (!aBytes.empty()) {
        const ssize_t sent = ::send(fDescriptor, aBytes.data(), aBytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            aBytes.remove_prefix(std::size_t(sent));
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw posix::SystemError("send", errno);
        if (!WaitFor(fDescriptor, POLLOUT, *fClock, deadline)) {
            throw std::runtime_error("send timed out after " + std::to_string(aTimeoutMs) + " ms");
        }
    }
}

std::string TcpConnection::ReadLine(std::uint32_t aTimeoutMs) {
    const std::uint64_t deadline = fClock->TickCount() + aTimeoutMs;
    std::string line;
    char chunk[4096];
    for (;;) {
        const ssize_t waiting = PeekWaiting(fDescriptor, chunk, sizeof chunk);
        if (waiting == 0) return line;
        if (waiting > 0) {
            if (TakeThroughLineFeed(fDescriptor, chunk, std::size_t(waiting), line)) return line;
            continue;
        }
        if (!WaitFor(fDescriptor, POLLIN, *fClock, deadline)) return {};
    }
}

}  // namespace platform
