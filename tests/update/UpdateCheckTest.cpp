// The update check's rules and its worker against an update server on 127.0.0.1. This test
// program carries a version block of its own (OriginalFileName "update_tests"), so the worker
// reads it as the running program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "LocalHttpServer.h"
#include "TempDir.h"
#include "TestFiles.h"
#include "VersionStamp.h"
#include "WorkerTestSupport.h"
#include "platform/FileReading.h"
#include "platform/Paths.h"
#include "update/CompareVersion.h"
#include "update/UpdateCommandLine.h"
#include "update/UpdateThread.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ElementsAre;

// The table requires: parts compare as numbers (12 beats 9); a trailing ".0" changes nothing; an
// extra nonzero part makes the version larger; "" equals "0"; "v2 1" equals "2.1"; and a part too
// long for 64 bits, like 99999999999999999999, still compares larger than 2.
TEST(CompareVersion, PartsCompareAsNumbersAndMissingPartsCountAsZero) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"20.1.12.519", "20.1.12.520", -1},  {"20.1.12.519", "20.1.12.519", 0},
        {"20.1.12.519", "20.1.9.999", 1},    {"20.1.12.519", "20.1.12.519.1", -1},
        {"20.1.12.519", "R20.2", -1},        {"20.1.12.519.0", "20.1.12.519", 0},
        {"v2 1", "2.1", 0},                  {"2.1b", "2.1a", 1},
        {"2.1b", "2.10", 1},                {"", "0", 0},
        {"1.99999999999999999999", "1.2", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(UpdateCommandLine, MarkersAreReadInAnyCaseAndTheirQuotesRemoved) {
    // Marker names match in any case and their value has its quotes removed. The path keeps its
    // spaces and its own '=', so the split is made at the first '='. When both markers are given,
    // DeleteCopy wins with the delete marker's path, and a marker with no '=' gives an empty path.
    EXPECT_EQ(GetUpdateMode({"--database", "/srv/a.fdb"}).role, UpdateRole::Normal);
    const UpdateMode replace = GetUpdateMode({"--database", "/srv/a.fdb",
                                              "__autoupdate__=\"/opt/a b=c/orvanta\""});
    EXPECT_EQ(replace.role, UpdateRole::ReplaceProgram);
    EXPECT_EQ(replace.path, "/opt/a b=c/orvanta");
    const UpdateMode later =
        GetUpdateMode({"__AUTOUPDATE__=/x/orvanta", "__DeleteUpdate__=\"/x/tmp_maj_orvanta\""});
    EXPECT_EQ(later.role, UpdateRole::DeleteCopy);
    EXPECT_EQ(later.path, "/x/tmp_maj_orvanta");
    EXPECT_EQ(GetUpdateMode({"__DELETEUPDATE__"}).path, "");
}

TEST(UpdateCommandLine, NextProcessKeepsEveryParameterButTheMarkers) {
    // MarkerParameter always quotes the path, and LaunchParameters drops every marker and appends
    // the given one last. Other quoted values such as x="y" pass through unchanged.
    const std::string marker = MarkerParameter(DeleteUpdateMarker, "/opt/a b=c/tmp_maj_orvanta");
    EXPECT_EQ(marker, "__DELETEUPDATE__=\"/opt/a b=c/tmp_maj_orvanta\"");
    EXPECT_THAT(LaunchParameters({"--database", "/srv/my store=1.fdb",
                                  "__AUTOUPDATE__=\"/opt/orvanta\"", "x=\"y\""},
                                 marker),
                ElementsAre("--database", "/srv/my store=1.fdb", "x=\"y\"", marker));
}

// A worker run against a server of the test's own, the test thread serving its steps.
class UpdateWorkerTest : public testing::Test {
protected:
    // The worker treats fSettings.executable as the running program, so it looks for an
    // "update_tests" line in the manifest and makes copies named tmp_maj_update_tests beside it.
    UpdateWorkerTest() {
        fSettings.serverUrl = fServer.Url();
        fSettings.executable = fFolder.file("update_tests");
    }

    std::int32_t Run(bool aCancelWhenDownloading = false) {
        testsupport::RecordingClock clock;
        TUpdateThread* running = nullptr;
        TUpdateThread worker(
            [&] {
                // Each step is recorded by its label; running is still null before the worker is
                // constructed, so a step reported that early is recorded as "".
                fSteps.push_back(running ? running->EtapeLibelle() : "");
                if (aCancelWhenDownloading && fSteps.back() == "Téléchargement du nouveau fichier.")
                    fCancelRequested = true;
            },
            [&](const std::string& aMessage) { fErrors.push_back(aMessage); }, nullptr, false,
            fSettings, fDispatcher, clock);
        running = &worker;
        // The test thread runs the dispatcher until the worker finishes. A requested cancel waits
        // until the server has sent its first 100000 bytes, so it lands mid-transfer, and the flag
        // is cleared so Cancel is called only once.
        fDispatcher.serveUntil([&] {
            if (fCancelRequested && fDownloadStarted.load()) {
                worker.Cancel();
                fCancelRequested = false;
            }
            return worker.Finished();
        });
        return worker.ReturnValue();
    }
    void ServeManifest(const std::string& aText) { fServer.Serve("/outils/versions.txt", aText); }

    testsupport::TempDir fFolder;
    testsupport::LocalHttpServer fServer;
    testsupport::QueueDispatcher fDispatcher;
    UpdateSettings fSettings;
    std::vector<std::string> fSteps;
    std::vector<std::string> fErrors;
    bool fCancelRequested = false;
    std::atomic<bool> fDownloadStarted = false;
};

TEST_F(UpdateWorkerTest, SameOrOlderVersionIsUpToDate) {
    // Both the same version and an older one end as up to date after the same three steps, and the
    // other program's higher line is ignored.
    for (const char* version : {ORVANTA_VERSION, "0.0.9.9"}) {
        fSteps.clear();
        ServeManifest(std::string("other=99.0.0.0\r\nupdate_tests=") + version + "\r\n");
        EXPECT_EQ(Run(), UpToDate) << version;
        EXPECT_THAT(fSteps, ElementsAre("Récupération des informations de l'application.",
                                        "Téléchargement du fichier de version.",
                                        "Vérification des numéros de version."));
    }
}

TEST_F(UpdateWorkerTest, ManifestWithoutTheProgramsLineIsAnError) {
    ServeManifest("orvanta=99.0.0.0\r\n");
    EXPECT_EQ(Run(), NotInManifest);
}

// The size query raises: the run ends as up to date, without a word, and at once.
TEST_F(UpdateWorkerTest, ServerThatRefusesIsSilentAndFast) {
    fSettings.serverUrl = testsupport::RefusingUrl();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), UpToDate);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

TEST_F(UpdateWorkerTest, ManifestThatCannotBeFetchedIsOutcomeFour) {
    // The size query succeeds, the GET does not.
    fServer.Server().Get("/outils/versions.txt",
                         [](const httplib::Request& aRequest, httplib::Response& aResponse) {
                             // HEAD succeeds and GET answers 500, so the failure falls on fetching
                             // the manifest itself.
                             aResponse.status = aRequest.method == "HEAD" ? 200 : 500;
                         });
    EXPECT_EQ(Run(), ManifestFailed);
}

TEST_F(UpdateWorkerTest, DeletingACopyThatIsGoneIsOutcomeNine) {
    // Only the delete marker is given and no copy exists, so deleting fails after the wait and
    // cleaning steps.
    fSettings.parameters = {"__DELETEUPDATE__=\"" + fFolder.file("tmp_maj_update_tests") + "\""};
    EXPECT_EQ(Run(), DeleteFailed);
    EXPECT_THAT(fSteps, ElementsAre("Attente de la fermeture de l'application.",
                                    "Nettoyage des fichiers temporaires."));
}

TEST_F(UpdateWorkerTest, CopyLeftByAnUpdateIsDeleted) {
    const std::string copy = fFolder.file("tmp_maj_update_tests");
    testsupport::WriteFile(copy, "old copy");
    fSettings.parameters = {"__DELETEUPDATE__=\"" + copy + "\""};
    EXPECT_EQ(Run(), CopyDeleted);
    EXPECT_FALSE(fs::exists(copy));
}

// A program file the size of a few ranges: a script that ends at once when the hand-over
// starts it.
std::string ProgramFileBytes() {
    // A shell script that exits 0, padded by a comment line of 200000 'x' so the file spans four
    // 64 KiB ranges.
    return "#!/bin/sh\nexit 0\n#" + std::string(200'000, 'x') + "\n";
}

// The first bytes come at once, then the server holds the rest back until the test ends.
TEST_F(UpdateWorkerTest, CancelDuringTheDownloadKeepsThePartialCopyForTheNextStart) {
    ServeManifest("update_tests=99.0.0.0\r\n");
    const std::string program = ProgramFileBytes();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    fServer.Server().Get("/outils/Linux64/update_tests", [&, released](const httplib::Request&,
                                                                      httplib::Response& aResponse) {
        aResponse.set_content_provider(
            program.size(), "application/octet-stream",
            [&, released](std::size_t aOffset, std::size_t aLength, httplib::DataSink& aSink) {
                // Past the first 100000 bytes the provider signals the test, blocks for up to 30
                // s, then closes the connection. The worker must cancel within 10 s, while the
                // server is still blocked.
                if (aOffset >= 100'000) {
                    fDownloadStarted = true;
                    released.wait_for(30s);
                    return false;
                }
                aSink.write(program.data() + aOffset, std::min<std::size_t>(aLength, 100'000 - aOffset));
                return true;
            });
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(true), Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // Releasing the waiting provider lets the server thread end.
    release.set_value();
    const std::string copy = fFolder.file("tmp_maj_update_tests");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_GT(fs::file_size(copy), 0u);
    EXPECT_LT(fs::file_size(copy), program.size());

    // The next start continues the copy from 64 KiB before its end, then hands over to it.
    const std::uintmax_t kept = fs::file_size(copy);
    // A second server sends the whole program with ranges, and the copy kept from the cancelled
    // run is resumed from it.
    testsupport::LocalHttpServer complete;
    complete.Serve("/outils/versions.txt", "update_tests=99.0.0.0\r\n");
    std::vector<std::string> ranges;
    complete.Server().Get("/outils/Linux64/update_tests",
                          [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                              if (aRequest.method == "GET")
                                  ranges.push_back(aRequest.get_header_value("Range"));
                              aResponse.set_content(program, "application/octet-stream");
                          });
    fSettings.serverUrl = complete.Url();
    EXPECT_EQ(Run(), NextProcessStarted);
    ASSERT_FALSE(ranges.empty());
    // The first range runs from kept - 65536 to kept inclusive: with 100000 kept,
    // "bytes=34464-100000".
    EXPECT_EQ(ranges.front(), "bytes=" + std::to_string(kept - 65536) + "-" +
                                  std::to_string(kept - 65536 + 65536));
    EXPECT_EQ(platform::ReadWholeFile(copy), program);
    struct stat status {};
    ASSERT_EQ(::stat(copy.c_str(), &status), 0);
    // The finished copy must be executable by its owner to be started.
    EXPECT_NE(status.st_mode & S_IXUSR, 0u);
}

// With a key built in, a program file is started only with the maker's signature and as the
// build the manifest names; otherwise it is deleted.
TEST_F(UpdateWorkerTest, ProgramFileWithoutAValidSignatureIsRefusedAndDeleted) {
    const std::string next = testsupport::NextVersionOfSameLength(ORVANTA_VERSION);
    const std::string stamped =
        testsupport::StampedProgramBytes(platform::RunningExecutablePath(), ORVANTA_VERSION, next);
    ServeManifest("update_tests=" + next + "\r\n");
    fServer.Serve("/outils/Linux64/update_tests", stamped);
    fSettings.publicKeyPem = platform::ReadWholeFile(TEST_KEYS_DIR "/test-public.pem");
    const std::string copy = fFolder.file("tmp_maj_update_tests");
    // The first run serves no signature file, the second one 64 bytes of 'x'. Each must end as
    // ProgramFileFailed, with both the copy and its .sig removed.
    for (const std::string& signature : {std::string(), std::string(64, 'x')}) {
        if (!signature.empty()) fServer.Serve("/outils/Linux64/update_tests.sig", signature);
        EXPECT_EQ(Run(), ProgramFileFailed);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_FALSE(fs::exists(copy + ".sig"));
    }
}

}  // namespace
