// A worker thread in the manner the window expects: created suspended, started by its owner,
// reporting through blocking hand-overs to the user-interface thread, and completing with one
// callback there, after which it frees itself.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "platform/UiDispatcher.h"

namespace platform {

class WorkerThread;

using TStatusMessageCall = std::function<void(const std::string&)>;
using TProgressMessageCall = std::function<void(int)>;
using WorkerCompletion = std::function<void(WorkerThread&)>;

class WorkerThread {
public:
    WorkerThread(UiDispatcher& dispatcher, WorkerCompletion onCompletion);
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the body. From then on the worker owns itself: it is destroyed on the
    // user-interface thread right after its completion callback.
    void Start();

    // Workers whose body or completion has not finished yet, process-wide.
    static int ActiveCount();

protected:
    virtual void Execute() = 0;
    // Runs `call` on the user-interface thread and waits for it, in call order.
    void Synchronize(const std::function<void()>& call);

private:
    void Run();

    UiDispatcher& fDispatcher;
    WorkerCompletion fOnCompletion;
    std::thread fThread;
    static std::atomic<int> sActive;
};

// Keeps the user-interface thread serving hand-overs until every worker has completed, so
// that leaving the program never cuts a worker off in the middle of its work.
void WaitForAllWorkers(const std::function<void()>& serveHandOvers);

}  // namespace platform
