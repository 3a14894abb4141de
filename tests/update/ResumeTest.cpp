// The resumable download of the program file: ranges of 64 KiB, resuming, the bar, and the
// answers that cannot be placed in the file.
#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>

#include "DownloadServer.h"
#include "RecordingProgressBar.h"
#include "TestFiles.h"
#include "platform/FileBytes.h"
#include "update/uDownloadHTML.h"

namespace {

using downloadtest::BarCall;
using downloadtest::DownloadServerTest;
using downloadtest::NumberedBytes;
using platform::HttpError;
using Ranges = std::vector<std::string>;

// Fixture for the resumable download of "/programme.exe" into the test folder; the Range header of
// each GET the server records is what the range tests compare against.
class ResumeTest : public DownloadServerTest {
protected:
    // At 65537 bytes a range (0-65536 is inclusive), these 200000 bytes take four GETs: three full
    // ranges and an open tail from 196611.
    const std::string fBody = NumberedBytes(200000);

    // aRestart true fetches the file anew even if one exists; aBar null downloads with no bar.
    bool Download(platform::ProgressBar* aBar = nullptr, bool aRestart = false) {
        return HttpGetFileResume(Url("/programme.exe"), File("programme.exe"), aRestart, aBar);
    }
    std::string Target() const { return testsupport::ReadFileBytes(File("programme.exe")); }
    // The Range header of each received GET, in order; a GET with no Range header adds an empty
    // string.
    Ranges RequestedRanges() const {
        Ranges ranges;
        for (const auto& get : ReceivedGets()) ranges.push_back(get.range);
        return ranges;
    }
};

TEST_F(ResumeTest, AFileAtLeastAsLongAsAnnouncedIsCompleteWithoutAnyGet) {
    ServeBytes("/programme.exe", fBody);
    // The kept file is all 'k', never the served bytes, so the test shows that length alone
    // decides: both the exact announced length and 10 bytes over it count as complete and stay as
    // they are.
    for (const std::size_t length : {fBody.size(), fBody.size() + 10}) {
        const std::string kept(length, 'k');
        testsupport::WriteFile(File("programme.exe"), kept);
        EXPECT_TRUE(Download());
        EXPECT_EQ(Target(), kept);
    }
    EXPECT_TRUE(ReceivedGets().empty());
}

TEST_F(ResumeTest, RestartFetchesAnExistingFileAnew) {
    ServeBytes("/programme.exe", fBody);
    testsupport::WriteFile(File("programme.exe"), std::string(300000, 'k'));
    EXPECT_TRUE(Download(nullptr, true));
    EXPECT_EQ(Target(), fBody);
}

// The last 64 KiB of the partial file are wrong, as after a write cut short: they are fetched
// again, and nothing before them is.
TEST_F(ResumeTest, APartialFileContinuesFrom64KiBBeforeItsEnd) {
    ServeBytes("/programme.exe", fBody);
    // 100000 bytes whose last 65536 are '?': resuming starts at 100000 - 65536 = 34464, and each
    // later range starts one byte after the last one ends; 165538 + 65536 would pass 200000, so
    // the last range is open.
    testsupport::WriteFile(File("programme.exe"),
                           fBody.substr(0, 100000 - 65536) + std::string(65536, '?'));
    EXPECT_TRUE(Download());
    EXPECT_EQ(Target(), fBody);
    EXPECT_EQ(RequestedRanges(),
              (Ranges{"bytes=34464-100000", "bytes=100001-165537", "bytes=165538-"}));
}

TEST_F(ResumeTest, TwoHundredThousandBytesComeInFourRangesWithTheBarNeverGoingBack) {
    ServeBytes("/programme.exe", fBody);
    downloadtest::RecordingProgressBar bar;
    EXPECT_TRUE(Download(&bar));
    EXPECT_EQ(Target(), fBody);
    EXPECT_EQ(RequestedRanges(), (Ranges{"bytes=0-65536", "bytes=65537-131073",
                                         "bytes=131074-196610", "bytes=196611-"}));
    ASSERT_GE(bar.calls.size(), 4u);
    // The bar is set up before any byte arrives: position 0, step 1, then a range of 0 to the
    // announced 200000.
    EXPECT_EQ(std::vector<BarCall>(bar.calls.begin(), bar.calls.begin() + 3),
              (std::vector<BarCall>{{"position", 0}, {"step", 1}, {"range", 0, 200000}}));
    const std::vector<int> positions = bar.Positions();
    // A fresh file never rewinds 64 KiB, so positions must only grow and end at the full length.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 200000);
    // Each range ends where the next one starts.
    for (const int boundary : {65537, 131074, 196611})
        EXPECT_NE(std::find(positions.begin(), positions.end(), boundary), positions.end())
            << boundary;
}

TEST_F(ResumeTest, AServerThatIgnoresRangesHasTheFileStartAgain) {
    // HEAD announces the full length, but a GET always gets a 200 with the whole body and no
    // Content-Range. Starting from 100000 'k' bytes, the single answer to "bytes=34464-100000"
    // must replace the file from its start and complete it, with no second GET.
    Server().Get("/programme.exe",
                 [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                     if (aRequest.method == "HEAD") {
                         aResponse.set_content(fBody, "application/octet-stream");
                         return;
                     }
                     aResponse.status = 200;
                     aResponse.set_chunked_content_provider(
                         "application/octet-stream", [&](std::size_t, httplib::DataSink& aSink) {
                             aSink.write(fBody.data(), fBody.size());
                             aSink.done();
                             return true;
                         });
                 });
    testsupport::WriteFile(File("programme.exe"), std::string(100000, 'k'));
    EXPECT_TRUE(Download());
    EXPECT_EQ(Target(), fBody);
    EXPECT_EQ(RequestedRanges(), Ranges{"bytes=34464-100000"});
}

TEST_F(ResumeTest, ADownloadCutInTheMiddleIsResumedToTheSameBytes) {
    constexpr std::size_t Cut = 150000;
    // The content provider runs on a server thread, so the once-only cut flag is atomic.
    std::atomic<bool> cutDone = false;
    Server().Get("/programme.exe", [&](const httplib::Request&, httplib::Response& aResponse) {
        aResponse.set_content_provider(
            fBody.size(), "application/octet-stream",
            [&](std::size_t aOffset, std::size_t aLength, httplib::DataSink& aSink) {
                // Only the first chunk that spans byte 150000 is cut; it is written up to that
                // byte and the connection then closes, so later downloads get the whole body.
                const bool cut = !cutDone && aOffset < Cut && Cut < aOffset + aLength;
                const std::size_t end = cut ? Cut : aOffset + aLength;
                aSink.write(fBody.data() + aOffset, end - aOffset);
                if (cut) cutDone = true;
                return !cut;  // false closes the connection
            });
    });
    EXPECT_THROW(Download(), HttpError);
    const std::int64_t received = std::int64_t(std::filesystem::file_size(File("programme.exe")));
    // More than 131074 bytes means the first two ranges (0-65536, 65537-131073) arrived and the
    // third was cut inside.
    ASSERT_GT(received, 131074);
    ASSERT_LE(received, std::int64_t(Cut));

    EXPECT_TRUE(Download());
    EXPECT_EQ(Target(), fBody);
    const Ranges ranges = RequestedRanges();
    ASSERT_GE(ranges.size(), 4u);  // three before the cut
    // The resume is the fourth GET, from 64 KiB before what was kept: with 150000 kept it asks
    // "bytes=84464-150000".
    EXPECT_EQ(ranges[3],
              "bytes=" + std::to_string(received - 65536) + "-" + std::to_string(received));
}

TEST_F(ResumeTest, WithoutAnnouncedLengthAMissingFileComesInOneOpenRange) {
    Server().Get("/programme.exe", [&](const httplib::Request&, httplib::Response& aResponse) {
        // With no length announced, the missing file is asked for as one open range from 0.
        aResponse.status = 200;  // streamed, without length and without ranges
        aResponse.set_chunked_content_provider("application/octet-stream",
                                               [&](std::size_t, httplib::DataSink& aSink) {
                                                   aSink.write(fBody.data(), fBody.size());
                                                   aSink.done();
                                                   return true;
                                               });
    });
    EXPECT_TRUE(Download());
    EXPECT_EQ(Target(), fBody);
    EXPECT_EQ(RequestedRanges(), Ranges{"bytes=0-"});

    // A short existing file is taken as complete when no length is known; the count of ranges
    // stays 1, so the second download sends no GET.
    testsupport::WriteFile(File("programme.exe"), "déjà là");
    EXPECT_TRUE(Download());
    EXPECT_EQ(Target(), "déjà là");
    EXPECT_EQ(RequestedRanges().size(), 1u);
}

// Each answer is one the file cannot take; the download fails instead of writing it or of
// asking again for ever.
TEST_F(ResumeTest, RangeAnswersThatCannotBePlacedFail) {
    // Each case is the answer to a GET: status, an optional Content-Range, how many body bytes are
    // sent, and a text the error message must contain. The cases are an empty 206, a 206 starting
    // at 10 instead of 0, a 206 with no Content-Range, and a 200 carrying 500 of 1000 announced
    // bytes.
    struct Case {
        const char* name;
        int status;
        const char* contentRange;
        std::size_t bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"vide", 206, "bytes 0-0/1000", 0, "aucun octet"},
        {"ailleurs", 206, "bytes 10-19/1000", 10, "au lieu de 0"},
        {"sans-position", 206, nullptr, 10, "au lieu de 0"},
        {"tronque", 200, nullptr, 500, "500 octets pour 1000"},
    };
    const std::string body = NumberedBytes(1000);
    for (const Case& c : cases) {
        // The handler holds c by reference; this is sound because each download runs within its
        // own loop pass.
        Server().Get("/" + std::string(c.name), [&](const httplib::Request& aRequest,
                                                    httplib::Response& aResponse) {
            // HEAD always announces the 1000 bytes, so a download expects to fill the file from 0.
            if (aRequest.method == "HEAD") {
                aResponse.set_content(body, "application/octet-stream");
                return;
            }
            aResponse.status = c.status;
            if (c.contentRange) aResponse.set_header("Content-Range", c.contentRange);
            aResponse.set_chunked_content_provider("application/octet-stream",
                                                   [&](std::size_t, httplib::DataSink& aSink) {
                                                       aSink.write(body.data(), c.bytes);
                                                       aSink.done();
                                                       return true;
                                                   });
        });
        try {
            HttpGetFileResume(Url("/" + std::string(c.name)), File(c.name), false);
            // Returning normally, true or false, is a failure; only an HttpError naming the reason
            // passes.
            ADD_FAILURE() << c.name << " did not raise";
        } catch (const HttpError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // Text is compressed by this server, a range too: its bytes have no place in the file.
    Server().Get("/texte", [&](const httplib::Request&, httplib::Response& aResponse) {
        aResponse.set_content(std::string(100000, 't'), "text/plain");
    });
    try {
        HttpGetFileResume(Url("/texte"), File("texte"), false);
        ADD_FAILURE() << "a compressed range was taken";
    } catch (const HttpError& e) {
        EXPECT_NE(std::string(e.what()).find("compressée (gzip)"), std::string::npos) << e.what();
    }
    // A refused compressed range leaves the target reading as empty.
    EXPECT_EQ(testsupport::ReadFileBytes(File("texte")), "");
}

// The descriptor that names aPath in this process, and its open flags; none when no
// descriptor names it.
std::optional<int> OpenFlagsOf(const std::string& aPath) {
    // Each entry of /proc/self/fd is a link to what the descriptor opened; a link that cannot be
    // read yields an empty path through error and so never matches.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) !=
            std::filesystem::weakly_canonical(aPath))
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string field;
        while (info >> field)
            if (field == "flags:" && info >> field) return std::stoi(field, nullptr, 8);
    }
    return std::nullopt;
}

TEST_F(ResumeTest, TheTargetIsOpenCloseOnExecAndClosedOnReturn) {
    std::optional<int> flagsWhileDownloading;
    Server().Get("/programme.exe",
                 [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                     // Flags are sampled inside the GET handler, while the download has the target
                     // open.
                     if (aRequest.method == "GET")
                         flagsWhileDownloading = OpenFlagsOf(File("programme.exe"));
                     aResponse.set_content(fBody, "application/octet-stream");
                 });
    EXPECT_TRUE(Download());
    ASSERT_TRUE(flagsWhileDownloading.has_value());
    EXPECT_NE(*flagsWhileDownloading & O_CLOEXEC, 0);
    // Once the download returns, no descriptor of this process names the target.
    EXPECT_FALSE(OpenFlagsOf(File("programme.exe")).has_value());
}

}  // namespace
