// The program file over "https", from a server whose certificate the test trusts.
#include <openssl/ssl.h>

#include <atomic>

#include "DownloadServer.h"
#include "TestCertificate.h"
#include "platform/FileBytes.h"
#include "update/uDownloadHTML.h"
#include "update/uDownloadHTTP.h"

namespace {

using downloadtest::DownloadServerTest;
using platform::HttpError;

class TlsDownloadTest : public DownloadServerTest {
protected:
    void SetUp() override {
        // The TLS server gets the test certificate; the client is pointed at its PEM file only
        // through fTrusting.
        Start(std::make_unique<httplib::SSLServer>(fCertificate.certificate(), fCertificate.key()),
              "https");
        fCertificate.WritePem(File("autorite.pem"));
        fTrusting.trustedCertificates = File("autorite.pem");
        Server().Get("/programme.exe",
                     [this](const httplib::Request& aRequest, httplib::Response& aResponse) {
                         // Records the protocol version negotiated on the request's connection;
                         // fVersion is atomic because the handler runs on a server thread.
                         fVersion = SSL_version(aRequest.ssl);
                         aResponse.set_content(fBody, "application/octet-stream");
                     });
    }

    const downloadtest::TestCertificate fCertificate;
    const std::string fBody = downloadtest::NumberedBytes(100000);
    download::DownloadOptions fTrusting;
    std::atomic<int> fVersion = 0;
};

TEST_F(TlsDownloadTest, TheResumableDownloadSpeaksTheHighestVersionBothSidesKnow) {
    EXPECT_TRUE(HttpGetFileResume(Url("/programme.exe"), File("programme.exe"), "", false, nullptr,
                                  "", fTrusting));
    EXPECT_EQ(testsupport::ReadFileBytes(File("programme.exe")), fBody);
    // Both sides support TLS 1.3, so that is the version that must be negotiated.
    EXPECT_EQ(fVersion, TLS1_3_VERSION);
}

TEST_F(TlsDownloadTest, AnUntrustedCertificateIsRefused) {
    // Without fTrusting the handshake must fail before any GET reaches the handler.
    EXPECT_THROW(HttpGetFileResume(Url("/programme.exe"), File("programme.exe"), false), HttpError);
    EXPECT_TRUE(ReceivedGets().empty());
}

// The other downloads speak plain "http" only.
TEST_F(TlsDownloadTest, TheOtherDownloadsDoNotSpeakTls) {
    std::vector<std::string> lines;
    // Even with the certificate trusted, these downloads throw, and the server records no request
    // of any kind.
    EXPECT_THROW(HttpGetLines(Url("/programme.exe"), lines, "", nullptr, "", fTrusting), HttpError);
    EXPECT_THROW(HttpGetFile(Url("/programme.exe"), File("copie"), "", nullptr, "", fTrusting),
                 HttpError);
    EXPECT_TRUE(Received().empty());
}

}  // namespace
