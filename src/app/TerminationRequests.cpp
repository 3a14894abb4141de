/*
 * Reads the termination signals through a non-blocking, close-on-exec signalfd watched by a
 * QSocketNotifier that starts disabled. Listen stores the callback and enables the notifier;
 * Respond then drains every waiting signal into it, while Collect drains them without answering.
 * Both read through ReadOne, which keeps the first signal ever read in fFirst.
 */
#include "app/TerminationRequests.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <system_error>

#include "app/ProcessSignals.h"

TerminationRequests::TerminationRequests() {
    const sigset_t termination = TerminationSignalSet();
    fDescriptor = signalfd(-1, &termination, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fDescriptor < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
    fNotifier = std::make_unique<QSocketNotifier>(fDescriptor, QSocketNotifier::Read);
    fNotifier->setEnabled(false);
    QObject::connect(fNotifier.get(), &QSocketNotifier::activated, [this] { Respond(); });
}

TerminationRequests::~TerminationRequests() {
    // The notifier goes before the descriptor it watches is closed.
    fNotifier.reset();
    close(fDescriptor);
}

void TerminationRequests::Listen(std::function<void(int)> aRespond) {
    fRespond = std::move(aRespond);
    fNotifier->setEnabled(true);
}

void TerminationRequests::StopListening() {
    fNotifier->setEnabled(false);
    fRespond = {};
}

std::optional<int> TerminationRequests::Collect() {
    while (ReadOne()) {
    }
    return fFirst;
}

// Each request is answered, so a second one still closes a box that the first could not reach.
void TerminationRequests::Respond() {
    while (const std::optional<int> number = ReadOne())
        if (fRespond) fRespond(*number);
}

std::optional<int> TerminationRequests::ReadOne() {
    signalfd_siginfo info;
    // An empty non-blocking signalfd fails the read with EAGAIN, which ends the draining loops.
    if (read(fDescriptor, &info, sizeof info) != sizeof info) return std::nullopt;
    const int number = static_cast<int>(info.ssi_signo);
    if (!fFirst) fFirst = number;
    return number;
}
