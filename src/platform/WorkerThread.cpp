#include "platform/WorkerThread.h"

namespace platform {

std::atomic<int> WorkerThread::sActive = 0;

WorkerThread::WorkerThread(UiDispatcher& dispatcher, WorkerCompletion onCompletion)
    : fDispatcher(dispatcher), fOnCompletion(std::move(onCompletion)) {}

WorkerThread::~WorkerThread() {
    if (fThread.joinable()) fThread.join();
}

int WorkerThread::ActiveCount() {
    return sActive;
}

void WorkerThread::Start() {
    ++sActive;
    fThread = std::thread([this] { Run(); });
}

void WorkerThread::Synchronize(const std::function<void()>& call) {
    fDispatcher.runBlocking(call);
}

void WorkerThread::Run() {
    try {
        Execute();
    } catch (...) {
        // A worker records its own failures; one that still escapes must not end the process.
    }
    // The completion runs after the body has ended; deleting the worker joins this thread,
    // which by then has nothing left to do.
    fDispatcher.post([this] {
        // Even a completion that fails must free the worker, or leaving would wait for it.
        struct Finish {
            WorkerThread* worker;
            ~Finish() {
                delete worker;
                --sActive;
            }
        } finish{this};
        if (fOnCompletion) fOnCompletion(*this);
    });
}

void WaitForAllWorkers(const std::function<void()>& serveHandOvers) {
    while (WorkerThread::ActiveCount() > 0) serveHandOvers();
}

}  // namespace platform
