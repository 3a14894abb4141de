// What the three downloads share: the size query, decoding, redirections, credentials,
// time-outs, URL encoding, error statuses and the text of the lines.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "DownloadServer.h"
#include "TestFiles.h"
#include "platform/FileBytes.h"
#include "platform/HttpTransport.h"
#include "update/UrlEncoding.h"
#include "update/uDownloadHTML.h"
#include "update/uDownloadHTTP.h"

namespace {

using downloadtest::Compressed;
using downloadtest::DownloadServerTest;
using platform::HttpError;
using Lines = std::vector<std::string>;

// Fixture adding GetLines, which expects the line download to succeed and returns whatever lines
// it produced.
class DownloadTest : public DownloadServerTest {
protected:
    Lines GetLines(const std::string& aUrl) {
        Lines lines;
        // EXPECT rather than ASSERT, because a fatal assertion cannot sit in a function that
        // returns a value.
        EXPECT_TRUE(HttpGetLines(aUrl, lines));
        return lines;
    }
};

// The three downloads, each as a call that raises when its size query fails.
struct Operation {
    const char* name;
    std::function<void(const std::string& aUrl, const std::string& aFile)> run;
};

// Each entry drops its download's return value, so a raised HttpError is the only sign of failure
// these cases look at.
const Operation Operations[] = {
    {"HttpGetFileResume", [](auto& url, auto& file) { HttpGetFileResume(url, file, false); }},
    {"HttpGetFile", [](auto& url, auto& file) { HttpGetFile(url, file); }},
    {"HttpGetLines",
     [](auto& url, auto&) {
         Lines lines;
         HttpGetLines(url, lines);
     }},
};

TEST_F(DownloadTest, GzipAndDeflateBodiesAreDecoded) {
    // The 3000 x's make a body worth compressing. The trailing CRLF is not expected to add an
    // empty last line.
    const std::string text = "[GENERAL]\r\nVersion=6.2.0.14\r\n" + std::string(3000, 'x') + "\r\n";
    for (const bool gzip : {true, false}) {
        const std::string path = gzip ? "/gzip" : "/deflate";
        Server().Get(path, [=](const httplib::Request&, httplib::Response& aResponse) {
            aResponse.set_content(Compressed(text, gzip), "application/octet-stream");
            aResponse.set_header("Content-Encoding", gzip ? "gzip" : "deflate");
        });
        EXPECT_EQ(GetLines(Url(path)),
                  (Lines{"[GENERAL]", "Version=6.2.0.14", std::string(3000, 'x')}))
            << path;
        // The file must hold the decoded bytes, identical to text, not the compressed ones.
        EXPECT_TRUE(HttpGetFile(Url(path), File("fichier")));
        EXPECT_EQ(testsupport::ReadFileBytes(File("fichier")), text) << path;
    }
    const std::vector<downloadtest::ReceivedRequest> gets = ReceivedGets();
    // Four GETs: a line download and a file download for each of the two encodings. Each is
    // expected to offer both encodings.
    ASSERT_EQ(gets.size(), 4u);
    for (const auto& get : gets) {
        EXPECT_EQ(get.acceptEncoding, "gzip,deflate");
        EXPECT_EQ(get.contentEncoding, "gzip");
    }
}

// /hop/N sends to /hop/N-1, and /hop/0 holds a body of two ranges.
TEST_F(DownloadTest, FifteenRedirectionsAreFollowedBySizeQueryAndGetButNotSixteen) {
    const std::string body = downloadtest::NumberedBytes(100000);
    Server().Get(R"(/hop/(\d+))",
                 [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                     // matches[1] is the number after /hop/. /hop/15 therefore makes fifteen
                     // redirections before the body.
                     const int hops = std::stoi(aRequest.matches[1]);
                     if (hops > 0) {
                         aResponse.set_redirect("/hop/" + std::to_string(hops - 1));
                     } else {
                         aResponse.set_content(body, "application/octet-stream");
                     }
                 });
    EXPECT_TRUE(HttpGetFileResume(Url("/hop/15"), File("programme"), false));
    EXPECT_EQ(testsupport::ReadFileBytes(File("programme")), body);
    // Two ranges: the size query's length is the last resource's, not a redirection's.
    std::vector<std::string> ranges;
    // Only requests to /hop/0 are kept, since every redirection hop also receives a GET with its
    // own range.
    for (const auto& get : ReceivedGets())
        if (get.target == "/hop/0") ranges.push_back(get.range);
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-65536", "bytes=65537-"}));

    // Sixteen hops are one more than every download accepts, so each is expected to raise.
    for (const Operation& operation : Operations)
        EXPECT_THROW(operation.run(Url("/hop/16"), File("seize")), HttpError) << operation.name;
}

// A socket bound to a port without listening on it: connections to it are refused.
class RefusingPort {
public:
    // The zeroed address asks for port 0, letting the system choose a free port, which getsockname
    // then reads back. Without listen, connections to it are refused.
    RefusingPort() : fSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no port for the refusing socket");
        fPort = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fSocket); }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(fPort) + "/maj"; }

private:
    int fSocket;
    int fPort = 0;
};

TEST_F(DownloadTest, AFailedSizeQueryRaisesFromEveryDownload) {
    const RefusingPort refusing;
    struct Case {
        std::string url;
        std::optional<long> status;  // none: whatever the machine's name service makes of it
    };
    // Expected statuses: 404 from this server, 0 for the refused connection, and no check for the
    // .invalid host, whose failure depends on the machine's resolver.
    const Case cases[] = {
        {Url("/absent.txt"), 404},
        {refusing.Url(), 0},
        {"http://orvanta-maj.invalid/versions.txt", std::nullopt},
    };
    for (const Operation& operation : Operations) {
        for (const Case& c : cases) {
            try {
                operation.run(c.url, File("cible"));
                ADD_FAILURE() << operation.name << " " << c.url << " did not raise";
            } catch (const HttpError& e) {
                if (c.status) {
                    EXPECT_EQ(e.status(), *c.status) << operation.name << " " << e.what();
                }
            }
        }
    }
    // Every case fails at the size query, so no GET reaches the server and no target file is
    // created.
    EXPECT_TRUE(ReceivedGets().empty());
    EXPECT_FALSE(std::filesystem::exists(File("cible")));
}

TEST_F(DownloadTest, AGetAnsweredWithAnErrorStatusFailsAndKeepsItsBodyOut) {
    for (const int status : {404, 500}) {
        const std::string path = "/erreur" + std::to_string(status);
        // HEAD gets a 100-byte answer, so the size query passes and only the GET meets the error
        // status.
        Server().Get(path, [=](const httplib::Request& aRequest, httplib::Response& aResponse) {
            if (aRequest.method == "HEAD") {
                aResponse.set_content(std::string(100, 'a'), "application/octet-stream");
            } else {
                aResponse.status = status;
                aResponse.set_content("<html>page d'erreur</html>", "application/octet-stream");
            }
        });
        // A file with old contents shows that a failed GET leaves it empty, holding neither the
        // old text nor the error page.
        testsupport::WriteFile(File("ancien"), "ancien contenu");
        EXPECT_FALSE(HttpGetFile(Url(path), File("ancien"))) << status;
        EXPECT_EQ(testsupport::ReadFileBytes(File("ancien")), "") << status;

        // The leftover line shows that a failed call clears the vector.
        Lines lines{"reste d'un appel précédent"};
        EXPECT_FALSE(HttpGetLines(Url(path), lines)) << status;
        EXPECT_TRUE(lines.empty()) << status;

        try {
            // Unlike the other two downloads, the resumable one raises on the error status, and
            // the exception carries the status.
            HttpGetFileResume(Url(path), File("programme"), true);
            ADD_FAILURE() << status << " did not raise";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.status(), status);
        }
        EXPECT_EQ(testsupport::ReadFileBytes(File("programme")), "") << status;
    }
}

TEST_F(DownloadTest, AStalledServerEndsInTheLowSpeedTimeOut) {
    Server().Get("/lent", [this](const httplib::Request& aRequest, httplib::Response& aResponse) {
        if (aRequest.method == "HEAD") {
            aResponse.set_content(std::string(1000, 'a'), "application/octet-stream");
            return;
        }
        aResponse.set_chunked_content_provider(
            "application/octet-stream", [this](std::size_t, httplib::DataSink&) {
                WaitForTheEnd(std::chrono::seconds(60));  // the head went, no byte follows
                return false;
            });
    });
    download::DownloadOptions options;
    // One second without progress is the limit both downloads below are expected to hit.
    options.limits.lowSpeedTime = std::chrono::seconds(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(
        HttpGetFileResume(Url("/lent"), File("programme"), "", false, nullptr, "", options),
        HttpError);
    Lines lines;
    // The line download returns false where the resumable one raised.
    EXPECT_FALSE(HttpGetLines(Url("/lent"), lines, "", nullptr, "", options));
    // Generous: without the time-out both would wait for the end of the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(DownloadTest, CredentialsAreSentOnlyInAnswerToAChallenge) {
    const std::string expected =
        "Basic dGVjaG5pY2llbjptb3QgZGUgcGFzc2U=";  // technicien:mot de passe
    Server().Get("/protege.txt",
                 [&](const httplib::Request& aRequest, httplib::Response& aResponse) {
                     // Anything but the expected header gets a 401 with a Basic challenge.
                     if (aRequest.get_header_value("Authorization") != expected) {
                         aResponse.status = 401;
                         aResponse.set_header("WWW-Authenticate", "Basic realm=\"maj\"");
                         aResponse.set_content("<html>accès refusé</html>", "text/html");
                         return;
                     }
                     aResponse.set_content("ouvert", "application/octet-stream");
                 });
    Lines lines;
    ASSERT_TRUE(HttpGetLines(Url("/protege.txt"), lines, "technicien", nullptr, "mot de passe"));
    EXPECT_EQ(lines, Lines{"ouvert"});
    const std::vector<downloadtest::ReceivedRequest> received = Received();
    // Four requests, alternating without and with the header: HEAD, HEAD, GET, GET. So the GET is
    // expected to go out first without credentials, even after the HEAD needed them.
    ASSERT_EQ(received.size(), 4u);
    const char* methods[] = {"HEAD", "HEAD", "GET", "GET"};
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].method, methods[i]);
        EXPECT_EQ(received[i].authorization, i % 2 == 0 ? "" : expected) << i;
    }

    try {
        // Without credentials the 401 at the size query raises instead of returning false.
        HttpGetLines(Url("/protege.txt"), lines);
        ADD_FAILURE() << "no credentials, yet no failure";
    } catch (const HttpError& e) {
        EXPECT_EQ(e.status(), 401);
    }
}

TEST_F(DownloadTest, ABlankUrlReturnsFalseWithoutAnyRequest) {
    // A URL of blanks only returns false, creates no file and clears the lines.
    EXPECT_FALSE(HttpGetFileResume("   ", File("programme"), false));
    EXPECT_FALSE(std::filesystem::exists(File("programme")));
    Lines lines{"reste"};
    EXPECT_FALSE(HttpGetLines(" \t ", lines));
    EXPECT_TRUE(lines.empty());
}

TEST(UrlEncodingTest, OnlyWhatAUrlCannotHoldIsEncoded) {
    // Spaces and each UTF-8 byte become %XX, while separators, user info, port, query, fragment
    // and an existing %41 stay as they are. Characters a URL cannot hold are encoded.
    const std::pair<std::string, std::string> cases[] = {
        {"http://maj.example/outils/Win32/Orvanta v2.exe",
         "http://maj.example/outils/Win32/Orvanta%20v2.exe"},
        {"http://maj.example/dossier été/", "http://maj.example/dossier%20%C3%A9t%C3%A9/"},
        {"http://u:p@maj.example:8080/a;b/c?x=1&y=%41+2#fin",
         "http://u:p@maj.example:8080/a;b/c?x=1&y=%41+2#fin"},
        {"http://h/<\"{|}>\\^`", "http://h/%3C%22%7B%7C%7D%3E%5C%5E%60"},
        {std::string("http://h/\t\x7F\x01", 12), "http://h/%09%7F%01"},
    };
    for (const auto& [url, encoded] : cases) EXPECT_EQ(download::EncodeUrl(url), encoded);
}

TEST_F(DownloadTest, AUrlWithABlankAndAnAccentReachesItsResource) {
    ServeBytes("/dossier été/notes v2.txt", "trouvé");
    // The served bytes are UTF-8 with no mark, so "é" (C3 A9) reads as the two code page 1252
    // characters "Ã©".
    EXPECT_EQ(GetLines(Url("/dossier été/notes v2.txt")), Lines{"trouvÃ©"});  // no mark: 1252
    ASSERT_EQ(ReceivedGets().size(), 1u);
    // The server sees the target still percent-encoded, one %XX per byte of the UTF-8 text.
    EXPECT_EQ(ReceivedGets()[0].target, "/dossier%20%C3%A9t%C3%A9/notes%20v2.txt");
}

// Puts the byte-order mark first, then each 16-bit unit as two bytes, high byte first when
// big-endian.
std::string Utf16WithMark(const std::u16string& aText, bool aBigEndian) {
    std::string bytes = aBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : aText) {
        const char high = char(unit >> 8);
        const char low = char(unit & 0xFF);
        bytes += aBigEndian ? high : low;
        bytes += aBigEndian ? low : high;
    }
    return bytes;
}

TEST_F(DownloadTest, LinesAreDecodedByTheirByteOrderMarkAndSplitAtEveryLineEnd) {
    const Lines expected{"Été", "", "hiver €", "fin"};
    // Each text mixes CRLF, LF and lone CR line ends and may or may not end with one. "\r\n\n"
    // gives the single empty line, and the ANSI byte 0x80 must read as "€".
    const std::pair<std::string, std::string> texts[] = {
        {"utf8", "\xEF\xBB\xBF\xC3\x89t\xC3\xA9\r\n\nhiver \xE2\x82\xAC\rfin\r\n"},
        {"utf16le", Utf16WithMark(u"Été\r\n\nhiver €\rfin\n", false)},
        {"utf16be", Utf16WithMark(u"Été\r\n\nhiver €\rfin", true)},
        {"ansi", "\xC9t\xE9\n\r\nhiver \x80\rfin\r"},
    };
    for (const auto& [name, bytes] : texts) {
        ServeBytes("/" + name, bytes);
        EXPECT_EQ(GetLines(Url("/" + name)), expected) << name;
    }
}

TEST_F(DownloadTest, AProgressCallbackThatSaysNoAbortsTheTransfer) {
    // 4 << 20 is 4194304 bytes, large enough to arrive in several pieces before the transfer is
    // stopped.
    const std::string body = downloadtest::NumberedBytes(4 << 20);
    ServeBytes("/gros", body);
    std::size_t received = 0;
    platform::HttpRequest request;
    request.url = Url("/gros");
    platform::HttpReceiver receiver;
    receiver.onBody = [&](std::string_view aBytes) { received += aBytes.size(); };
    // The callback allows progress only while nothing has been received, so the first report after
    // bytes arrive aborts the transfer. The two checks below confirm it stopped partway.
    receiver.onProgress = [](std::int64_t, std::int64_t aReceived) { return aReceived == 0; };
    EXPECT_THROW(platform::NewHttpTransport()->Get(request, receiver), HttpError);
    EXPECT_GT(received, 0u);
    EXPECT_LT(received, body.size());
}

}  // namespace
