// A log monitor on 127.0.0.1 for the tests of the batch delivery, on a port of its own: it takes
// the connections one after the other on a thread of its own, keeps the bytes of each request as
// they came and answers in the one way it was made to. It stops when it goes, even while it holds
// a connection open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/linux/FileDescriptors.h"

namespace testsupport {

// How the monitor answers every connection.
struct MonitorReply {
    enum class Form { Text, Silence, CloseAtOnce };

    // aText once the declared request is in, then the end of what the monitor sends.
    static MonitorReply Text(std::string aText) { return {Form::Text, std::move(aText)}; }
    // Nothing at all; the connection stays open until the client closes it or the monitor goes.
    static MonitorReply Silence() { return {Form::Silence, {}}; }
    // The connection closed as soon as it is taken, without reading anything.
    static MonitorReply CloseAtOnce() { return {Form::CloseAtOnce, {}}; }

    Form form;
    std::string text;
};

class TcpMonitor {
public:
    explicit TcpMonitor(MonitorReply aReply);
    ~TcpMonitor();
    TcpMonitor(const TcpMonitor&) = delete;
    TcpMonitor& operator=(const TcpMonitor&) = delete;

    std::uint16_t Port() const;
    // The connections taken so far.
    std::size_t Connections() const;
    // The bytes received on each connection that has ended, in order, once there are aCount of
    // them; what there is after 10 s when there never are.
    std::vector<std::string> Requests(std::size_t aCount) const;

private:
    struct Running;
    std::unique_ptr<Running> fRunning;
};

// A port on 127.0.0.1 where nothing listens: connections to it are refused at once.
std::uint16_t UnusedLoopbackPort();

// A listener on 127.0.0.1 whose queue of connections waiting to be taken is full and never
// taken from: a new connection to it is never completed.
class FullListener {
public:
    FullListener();

    std::uint16_t Port() const;

private:
    platform::posix::Descriptor fListener;
    platform::posix::Descriptor fWaitingClient;
};

}  // namespace testsupport
