#include "app/InterruptibleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

InterruptibleInput::int_type InterruptibleInput::underflow() {
    if (!ReadLine()) return traits_type::eof();
    setg(fLine.data(), fLine.data(), fLine.data() + fLine.size());
    return traits_type::to_int_type(fLine.front());
}

// A line cut short by a termination request does not count: half a password is no answer. One
// byte at a time, so nothing past the line is taken from whoever shares the input.
bool InterruptibleInput::ReadLine() {
    fLine.clear();
    for (char byte = 0; byte != '\n';) {
        if (!WaitForInput()) return false;
        const ssize_t count = read(fInput, &byte, 1);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return !fLine.empty();  // the last line may lack its line end
        fLine.push_back(byte);
    }
    return true;
}

bool InterruptibleInput::WaitForInput() {
    pollfd watched[] = {{fStop, POLLIN, 0}, {fInput, POLLIN, 0}};
    int ready = -1;
    while (!fStopped && (ready = poll(watched, 2, -1)) < 0 && errno == EINTR) {
    }
    // A wait that cannot be watched any more ends the input: a blocking read could no longer
    // be cut short by a termination request.
    fStopped = fStopped || ready < 0 || (watched[0].revents & POLLIN) != 0;
    return !fStopped;
}
