// The termination signals, blocked since start-up, read through a signalfd: from the event loop
// once Listen() was called, or at the points where a run without a window checks for them.
#pragma once

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

class TerminationRequests {
public:
    TerminationRequests();  // needs the application object
    ~TerminationRequests();
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

    // From now on, each request that reaches the event loop calls aRespond with its signal.
    void Listen(std::function<void(int)> aRespond);
    // Requests wait from now on, unread, until the next Listen() or Collect().
    void StopListening();
    // Takes the requests waiting to be read; answers the first signal received so far.
    std::optional<int> Collect();
    // Becomes readable while a request waits to be read: a blocking wait can watch it too.
    int Descriptor() const { return fDescriptor; }

private:
    void Respond();
    std::optional<int> ReadOne();  // none when no request waits

    int fDescriptor = -1;
    std::unique_ptr<QSocketNotifier> fNotifier;
    std::function<void(int)> fRespond;
    std::optional<int> fFirst;
};

// The exit status of a command that a termination signal stopped, as shells report it.
constexpr int ExitStatusAfterSignal(int aSignal) {
    return 128 + aSignal;
}
