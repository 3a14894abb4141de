// A client connection over TCP whose every wait is bounded and measured on a Clock, so a peer
// that never answers costs a known time, and a test with a clock of its own does not live
// through it. Writing to a peer that has gone is a failure, never a signal that ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace platform {

class TcpConnection {
public:
    // Connects to aHost (a name or an address) on aPort within aTimeoutMs as aClock counts.
    // A name that does not resolve, a refused connection or the time-out throws
    // std::runtime_error with the reason.
    static TcpConnection Connect(const std::string& aHost, std::uint16_t aPort, Clock& aClock,
                                 std::uint32_t aTimeoutMs);

    TcpConnection(TcpConnection&& aOther) noexcept;
    TcpConnection& operator=(TcpConnection&&) = delete;
    TcpConnection(const TcpConnection&) = delete;
    ~TcpConnection();  // closes the connection without reading anything more

    // Sends every byte of aBytes within aTimeoutMs; a peer that stops reading, closes or resets
    // the connection throws std::runtime_error with the reason.
    void SendAll(std::string_view aBytes, std::uint32_t aTimeoutMs);

    // The bytes received up to the first line feed (excluded). What came before the peer closed
    // the connection when it closes first; the empty text when nothing complete arrives within
    // aTimeoutMs. A receive error throws std::runtime_error with the reason.
    std::string ReadLine(std::uint32_t aTimeoutMs);

private:
    TcpConnection(int aDescriptor, Clock& aClock);

    int fDescriptor;
    Clock* fClock;
};

}  // namespace platform
