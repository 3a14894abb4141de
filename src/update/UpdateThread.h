// The worker of the self-update: it finds whether the update server publishes a newer build
// of the program and, playing the part its command line gives it, fetches that build, puts it
// in place of the program or removes what an update left behind.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/ProgressBar.h"
#include "platform/UiDispatcher.h"
#include "platform/VersionInfo.h"
#include "update/UpdateCommandLine.h"

// What an update run ended with; the window turns it into its result.
enum UpdateOutcome : std::int32_t {
    UpToDate = 0,
    NextProcessStarted = 1,
    CopyDeleted = 2,
    Cancelled = 3,
    ManifestFailed = 4,
    NotInManifest = 5,
    ProgramFileFailed = 6,
    CopyFailed = 7,
    ProcessListFailed = 8,
    DeleteFailed = 9,
};

struct UpdateSettings {
    std::string serverUrl;                // scheme, host and port of the update server
    std::vector<std::string> parameters;  // the program's command-line parameters
    std::string executable;               // the running program's file
    std::string publicKeyPem;             // the key updates are signed with; empty: none
    std::string platformFolder = "Linux64";  // the folder of this platform's program files
};

// The update server: ORVANTA_UPDATE_URL, or the maker's server built into the program.
// NoUpdateServer there means that there is none to ask: no check at all.
std::string ConfiguredUpdateServer();
inline constexpr const char* NoUpdateServer = "none";

class TUpdateThread {
public:
    using StepCallback = std::function<void()>;
    using ErrorDialog = std::function<void(const std::string& aMessage)>;

    // aDoChangeEtape runs on the user-interface thread after each change of the step, the worker
    // waiting for it; aShowError likewise shows a failure to read the program's version texts.
    // aProgress (may be none) follows the program file's download. The worker starts at once.
    TUpdateThread(StepCallback aDoChangeEtape, ErrorDialog aShowError,
                  platform::ProgressBar* aProgress, bool aForceMaj, UpdateSettings aSettings,
                  platform::UiDispatcher& aDispatcher, platform::Clock& aClock);
    // Waits for the worker to end.
    ~TUpdateThread();
    TUpdateThread(const TUpdateThread&) = delete;
    TUpdateThread& operator=(const TUpdateThread&) = delete;

    std::string EtapeLibelle() const;
    bool ForceMaj() const { return FForceMaj; }
    std::int32_t ReturnValue() const { return fReturnValue; }
    bool Finished() const { return fFinished; }
    // Cancelled from the user-interface thread: the outcome is 3 from now on, and the worker
    // stops at its next cancel point (every wait step, every progress event of a download).
    void Cancel();

private:
    void Execute(std::stop_token aStop);
    void DeleteCopy(const std::string& aCopy, std::stop_token aStop);
    void CheckForNewBuild(std::stop_token aStop);
    void FetchAndStart(const platform::TInfoSurExe& aInfos, const std::string& aVersion,
                       std::stop_token aStop);
    bool ProgramFileAccepted(const std::string& aCopy, const platform::TInfoSurExe& aInfos,
                             const std::string& aVersion);
    void ReplaceProgram(const std::string& aProgram, std::stop_token aStop);
    bool WaitAppClosed(const std::string& aExecutable, std::stop_token aStop);
    void Etape(const std::string& aText);
    void SetOutcome(std::int32_t aOutcome);
    std::string CopyPath(const platform::TInfoSurExe& aInfos) const;

    StepCallback FDoChangeEtape;
    ErrorDialog fShowError;
    platform::ProgressBar* FProgress;
    const bool FForceMaj;
    UpdateSettings fSettings;
    platform::UiDispatcher& fDispatcher;
    platform::Clock& fClock;
    mutable std::mutex fLock;
    std::string FEtapeLibelle;
    bool fCancelled = false;
    std::atomic<std::int32_t> fReturnValue{UpToDate};
    std::atomic<bool> fFinished{false};
    std::jthread fThread;  // last: it starts once everything above is ready
};
