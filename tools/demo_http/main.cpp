// orvanta-demo-http: serves a folder over HTTP on 127.0.0.1, as the maker's hosts serve the
// rules file, so the demo and the benchmark can run the analysis without a network.
// Usage: orvanta-demo-http FOLDER [PORT]. Prints the port it listens on, then serves until
// SIGINT or SIGTERM. Exit codes: 0 stopped, 1 failed, 2 bad arguments.
#include <httplib.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

constexpr const char* Usage = "usage: orvanta-demo-http FOLDER [PORT]\n";

bool ParsePort(const std::string& aText, int& aPort) {
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), aPort);
    return error == std::errc() && end == aText.data() + aText.size() && aPort >= 0 &&
           aPort <= 65535;
}

// The server runs on its own thread; this one waits for the signal that stops it.
int WaitForStopSignal() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    int received = 0;
    sigwait(&stop, &received);
    return received;
}

}  // namespace

int main(int argc, char* argv[]) {
    int port = 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !ParsePort(argv[2], port))) {
        std::cerr << Usage;
        return 2;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts

    httplib::Server server;
    if (!server.set_mount_point("/", argv[1])) {
        std::cerr << "orvanta-demo-http: " << argv[1] << " is not a folder\n";
        return 1;
    }
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        std::cerr << "orvanta-demo-http: cannot listen on 127.0.0.1:" << port << '\n';
        return 1;
    }
    std::cout << bound << std::endl;
    std::thread listener([&server] { server.listen_after_bind(); });
    WaitForStopSignal();
    server.stop();
    listener.join();
    return 0;
}
