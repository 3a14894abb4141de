/*
 * Runs the update on a std::jthread that starts Execute as soon as the object is built. A normal
 * start reads the server's manifest and, when it lists a newer version, downloads a copy, checks
 * it and starts it with the auto-update marker. That copy waits for the original to exit,
 * overwrites it with its own bytes and starts it with the delete marker. The restarted original
 * waits for the copy to exit and removes it. The step label and the outcome are shared with other
 * threads under fLock: once Cancel has fixed the outcome at Cancelled, SetOutcome can no longer
 * change it.
 */
#include "update/UpdateThread.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/FileReading.h"
#include "platform/FileWriting.h"
#include "platform/Paths.h"
#include "platform/ProcessLaunch.h"
#include "platform/Processes.h"
#include "services/NameValueFile.h"
#include "update/CompareVersion.h"
#include "update/UpdateSignature.h"
#include "update/uDownloadHTML.h"
#include "update/uDownloadHTTP.h"

namespace {

namespace fs = std::filesystem;

// The maker's update server, for a program started without ORVANTA_UPDATE_URL.
constexpr const char* DefaultUpdateServer = "http://maj.orvanta.invalid";
// The polling step used for the pause before deleting the copy and for each wait on a process.
constexpr std::uint32_t WaitStepMilliseconds = 100;
// The pause after the copy's process has gone and before its file is removed: 10 steps of 100 ms.
constexpr std::uint32_t CopyReleaseMilliseconds = 1000;
// A process whose file has been replaced still runs the old one, which its link then names so.
constexpr const char* ReplacedSuffix = " (deleted)";

std::string WithoutTrailingSlashes(std::string aUrl) {
    while (!aUrl.empty() && aUrl.back() == '/') aUrl.pop_back();
    return aUrl;
}

// The worker must never end the program by a failure of its own: a file that cannot be
// removed or read is an outcome, not an exception.
bool RemoveFile(const std::string& aPath) {
    std::error_code error;
    // A file that was already absent also gives false, since fs::remove then returns false without
    // an error.
    return fs::remove(aPath, error) && !error;
}

void MakeExecutable(const std::string& aPath) {
    // Adds these bits to the mode the file already has; this overload throws filesystem_error on
    // failure, which Execute's catch absorbs.
    fs::permissions(aPath,
                    fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec |
                        fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
}

}  // namespace

std::string ConfiguredUpdateServer() {
    const char* configured = std::getenv("ORVANTA_UPDATE_URL");
    // An unset or empty variable both fall back to the default server.
    return configured && *configured ? configured : DefaultUpdateServer;
}

TUpdateThread::TUpdateThread(StepCallback aDoChangeEtape, ErrorDialog aShowError,
                             platform::ProgressBar* aProgress, bool aForceMaj,
                             UpdateSettings aSettings, platform::UiDispatcher& aDispatcher,
                             platform::Clock& aClock)
    : FDoChangeEtape(std::move(aDoChangeEtape)),
      fShowError(std::move(aShowError)),
      FProgress(aProgress),
      FForceMaj(aForceMaj),
      fSettings(std::move(aSettings)),
      fDispatcher(aDispatcher),
      fClock(aClock),
      fThread([this](std::stop_token aStop) { Execute(aStop); }) {}

TUpdateThread::~TUpdateThread() {
    // The std::jthread destructor then requests a stop again and joins, so destruction waits for
    // Execute to return.
    fThread.request_stop();
}

std::string TUpdateThread::EtapeLibelle() const {
    const std::lock_guard lock(fLock);
    return FEtapeLibelle;
}

void TUpdateThread::Cancel() {
    {
        const std::lock_guard lock(fLock);
        fCancelled = true;
        // The outcome is fixed before the stop is requested, so a step that ends afterwards cannot
        // overwrite it through SetOutcome.
        fReturnValue = Cancelled;
    }
    fThread.request_stop();
}

void TUpdateThread::SetOutcome(std::int32_t aOutcome) {
    const std::lock_guard lock(fLock);
    if (!fCancelled) fReturnValue = aOutcome;
}

void TUpdateThread::Etape(const std::string& aText) {
    {
        const std::lock_guard lock(fLock);
        // The label is stored before the callback is dispatched, so a callback that reads
        // EtapeLibelle sees the new text.
        FEtapeLibelle = aText;
    }
    if (FDoChangeEtape) fDispatcher.runBlocking(FDoChangeEtape);
}

// A failure that escapes a step (a download that raises, a cancelled wait) ends the run with
// the outcome it had: for a normal start, up to date.
void TUpdateThread::Execute(std::stop_token aStop) {
    try {
        const UpdateMode mode = GetUpdateMode(fSettings.parameters);
        switch (mode.role) {
            case UpdateRole::DeleteCopy:
                DeleteCopy(mode.path, aStop);
                // With FForceMaj set, the restarted original also checks for a newer build right
                // after removing the copy.
                if (FForceMaj) CheckForNewBuild(aStop);
                break;
            case UpdateRole::ReplaceProgram:
                ReplaceProgram(mode.path, aStop);
                break;
            case UpdateRole::Normal:
                CheckForNewBuild(aStop);
                break;
        }
    } catch (const std::exception&) {
    }
    // Set whether the run ended normally or through a caught exception.
    fFinished = true;
}

void TUpdateThread::DeleteCopy(const std::string& aCopy, std::stop_token aStop) {
    Etape("Attente de la fermeture de l'application.");
    // False only when the process list cannot be read; a stop makes WaitAppClosed throw instead,
    // which ends the run here.
    if (!WaitAppClosed(aCopy, aStop)) {
        SetOutcome(ProcessListFailed);
        return;
    }
    // Sleeps in 100 ms steps for up to 1000 ms and leaves early when a stop is requested.
    for (std::uint32_t waited = 0; waited < CopyReleaseMilliseconds && !aStop.stop_requested();
         waited += WaitStepMilliseconds)
        fClock.Sleep(WaitStepMilliseconds);
    Etape("Nettoyage des fichiers temporaires.");
    SetOutcome(RemoveFile(aCopy) ? CopyDeleted : DeleteFailed);
}

void TUpdateThread::CheckForNewBuild(std::stop_token aStop) {
    Etape("Récupération des informations de l'application.");
    const platform::TInfoSurExe infos = platform::GetInfoSurExe("", [this](const std::string& aMessage) {
        // Messages from reading the program's information are shown through the error dialog on
        // the dispatcher, when one is set.
        if (fShowError) fDispatcher.runBlocking([&] { fShowError(aMessage); });
    });
    Etape("Téléchargement du fichier de version.");
    std::vector<std::string> lines;
    download::DownloadOptions options;
    options.stop = aStop;
    const std::string server = WithoutTrailingSlashes(fSettings.serverUrl);
    if (!HttpGetLines(server + "/outils/versions.txt", lines, "", nullptr, "", options)) {
        SetOutcome(ManifestFailed);
        return;
    }
    const NameValueFile manifest(lines);
    // An empty original file name counts as unlisted, so an unnamed program is never updated.
    if (infos.OriginalFileName.empty() || !manifest.Has(infos.OriginalFileName)) {
        SetOutcome(NotInManifest);
        return;
    }
    Etape("Vérification des numéros de version.");
    const std::string version = manifest.Value(infos.OriginalFileName);
    if (CompareVersion(infos.FileVersion, version) != -1) {
        SetOutcome(UpToDate);
        return;
    }
    FetchAndStart(infos, version, aStop);
}

std::string TUpdateThread::CopyPath(const platform::TInfoSurExe& aInfos) const {
    // The copy lies in the running executable's folder, its name prefixed with "tmp_maj_".
    return platform::ExtractFilePath(fSettings.executable) + "tmp_maj_" + aInfos.OriginalFileName;
}

void TUpdateThread::FetchAndStart(const platform::TInfoSurExe& aInfos, const std::string& aVersion,
                                  std::stop_token aStop) {
    Etape("Téléchargement du nouveau fichier.");
    const std::string copy = CopyPath(aInfos);
    const std::string programUrl = WithoutTrailingSlashes(fSettings.serverUrl) + "/outils/" +
                                   fSettings.platformFolder + "/" + aInfos.OriginalFileName;
    download::DownloadOptions options;
    options.stop = aStop;
    if (!HttpGetFileResume(programUrl, copy, "", false, FProgress, "", options)) {
        SetOutcome(ProgramFileFailed);
        return;
    }
    // A copy that is refused is removed before the outcome is set, so it is never made executable
    // or started.
    if (!ProgramFileAccepted(copy, aInfos, aVersion)) {
        RemoveFile(copy);
        SetOutcome(ProgramFileFailed);
        return;
    }
    MakeExecutable(copy);
    Etape("Lancement de la mise a jour.");
    // The copy is given this executable's path as the program to replace, and starts in that
    // program's folder, passed without a trailing delimiter.
    platform::StartDetachedProcess(
        copy,
        LaunchParameters(fSettings.parameters,
                         MarkerParameter(AutoUpdateMarker, fSettings.executable)),
        platform::ExcludeTrailingPathDelimiter(platform::ExtractFilePath(fSettings.executable)));
    SetOutcome(NextProcessStarted);
}

// With a key built in, only a file that the maker signed, and that is the build the manifest
// names, is ever started: a plain HTTP answer could otherwise run anything, or an older signed
// build again and again.
bool TUpdateThread::ProgramFileAccepted(const std::string& aCopy,
                                        const platform::TInfoSurExe& aInfos,
                                        const std::string& aVersion) {
    // Without a built-in key, every downloaded file is accepted.
    if (fSettings.publicKeyPem.empty()) return true;
    const platform::TInfoSurExe received = platform::GetInfoSurExe(aCopy, {});
    // The version must equal the manifest text exactly, not just compare as equal, so "20.1"
    // against "20.1.0" is refused.
    if (received.OriginalFileName != aInfos.OriginalFileName || received.FileVersion != aVersion)
        return false;
    const std::string signatureFile = aCopy + ".sig";
    std::string signature;
    // A failed download or an unreadable signature file leaves the signature empty, which
    // VerifyFileSignature reports as Missing and which is then refused.
    try {
        if (HttpGetFile(WithoutTrailingSlashes(fSettings.serverUrl) + "/outils/" +
                            fSettings.platformFolder + "/" + aInfos.OriginalFileName + ".sig",
                        signatureFile))
            signature = platform::ReadWholeFile(signatureFile);
    } catch (const std::exception&) {
    }
    // The signature file is removed whatever the outcome, including when it was never written.
    RemoveFile(signatureFile);
    return update::VerifyFileSignature(aCopy, signature, fSettings.publicKeyPem) ==
           update::SignatureCheck::Valid;
}

void TUpdateThread::ReplaceProgram(const std::string& aProgram, std::stop_token aStop) {
    Etape("Attente de la fermeture de l'application.");
    if (!WaitAppClosed(aProgram, aStop)) {
        SetOutcome(ProcessListFailed);
        return;
    }
    Etape("Copie du nouveau fichier.");
    try {
        // Written beside the program and renamed over it: never half a program, and the
        // program keeps its mode (and its owner, for root).
        platform::ReplaceFileContents(aProgram, platform::ReadWholeFile(fSettings.executable));
    } catch (const std::exception&) {
        SetOutcome(CopyFailed);
        return;
    }
    // The replaced program is started with the delete marker naming this copy, so that once this
    // process has gone it removes the copy.
    platform::StartDetachedProcess(
        aProgram,
        LaunchParameters(fSettings.parameters,
                         MarkerParameter(DeleteUpdateMarker, fSettings.executable)),
        platform::ExcludeTrailingPathDelimiter(platform::ExtractFilePath(aProgram)));
    SetOutcome(NextProcessStarted);
}

// Passes over the running processes until one finds no process of aExecutable that the pass
// before did not already wait for.
bool TUpdateThread::WaitAppClosed(const std::string& aExecutable, std::stop_token aStop) {
    // The PID found new in the previous pass, which this pass waits on if it is still there.
    std::optional<std::uint32_t> remembered;
    while (!aStop.stop_requested()) {
        std::vector<platform::TProcessInfo> processes;
        // A non-zero result means the list could not be read, reported as false.
        if (platform::GetProcessList(processes) != 0) return false;
        std::optional<std::uint32_t> seen;
        for (const platform::TProcessInfo& process : processes) {
            // A process whose file was replaced keeps running under the old name plus "
            // (deleted)", so both forms match.
            if (process.Cmd != aExecutable && process.Cmd != aExecutable + ReplacedSuffix)
                continue;
            // Trace: pass 1 finds PID 42, stores it and loops; pass 2 finds 42 again, waits on it
            // for one step, finds no new PID and returns true. When several new PIDs appear in one
            // pass, only the last is remembered.
            if (remembered && process.PID == *remembered)
                platform::WaitForProcessId(process.PID, false, WaitStepMilliseconds, aStop);
            else
                seen = process.PID;
        }
        if (!seen) return true;
        remembered = seen;
    }
    // Reached only on a stop request; Execute catches this, so the outcome stays what it was.
    throw std::runtime_error("update cancelled");
}
