/*
 * Tests VerifyFileSignature against a table of files, signatures and keys built around a fixed key
 * pair read from TEST_KEYS_DIR. Only the untouched signature of the untouched file is expected to
 * be Valid; an empty signature gives Missing, and every other difference gives Invalid. After each
 * call the test also checks that the thread's OpenSSL error queue is empty. A second test compares
 * the embedded public key with the file named by EMBEDDED_KEY_FILE, or expects no key when that
 * name is empty. The sign tool tests run SIGN_TOOL as a separate shell process and check its
 * keygen, sign and verify commands, its exit codes 0, 1 and 2, and its standard error.
 */
#include <gtest/gtest.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SigningKeys.h"
#include "TempDir.h"
#include "platform/FileBytes.h"
#include "update/UpdateSignature.h"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;
using update::SignatureCheck;
using update::VerifyFileSignature;

// Both keys are read once, when the test program starts, and all tests share them.
const std::string TestPrivateKey = ReadFileBytes(TEST_KEYS_DIR "/test-private.pem");
const std::string TestPublicKey = ReadFileBytes(TEST_KEYS_DIR "/test-public.pem");

// A program file in miniature: every byte value, and more than one block of any hash.
std::string ProgramBytes() {
    std::string bytes;
    // Since 7 is odd, each run of 256 consecutive i yields all 256 byte values; for example, i =
    // 37 gives 259 % 256 = 3.
    for (int i = 0; i < 3000; ++i) bytes += char(i * 7 % 256);
    return bytes;
}

// A valid public key of another kind, which must not be taken for an Ed25519 one.
std::string P256PublicKey() {
    // The deleters free the key and the BIO on every return path, including the early failure
    // return.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new(BIO_s_mem()), &BIO_free);
    // On any failure the result is an empty string, which the case table then passes as an empty
    // key and still expects Invalid.
    if (!key || !text || PEM_write_bio_PUBKEY(text.get(), key.get()) != 1) return {};
    char* data = nullptr;
    // The memory BIO's buffer is not NUL-terminated, so its length is taken from here; the string
    // copies it before `text` is freed.
    const long size = BIO_get_mem_data(text.get(), &data);
    return std::string(data, std::size_t(size));
}

// The bytes are taken by value, so the caller's copy is left unchanged; XOR with 0x01 flips the
// lowest bit, for example byte 1234 (1234 * 7 % 256 = 190) becomes 191. The index must be inside
// the string.
std::string WithByteFlipped(std::string aBytes, std::size_t aIndex) {
    aBytes[aIndex] = char(aBytes[aIndex] ^ 0x01);
    return aBytes;
}

// Every way a file, its signature or the key can differ from what the maker signed.
TEST(UpdateSignatureTest, AcceptsOnlyTheMakersSignatureOfTheWholeFile) {
    testsupport::TempDir dir;
    const std::string bytes = ProgramBytes();
    const std::string signature = updatesign::SignBytes(TestPrivateKey, bytes);
    // A raw Ed25519 signature is 64 bytes, and the truncated (63-byte) and lengthened (65-byte)
    // cases below are built from that length.
    ASSERT_EQ(signature.size(), 64u);
    const std::string program = dir.file("program");
    WriteFileBytes(program, bytes);
    const std::string changed = dir.file("changed");
    // The flipped byte lies well past the first hash block, so a check that reads only part of the
    // file would miss it.
    WriteFileBytes(changed, WithByteFlipped(bytes, 1234));
    const std::string longer = dir.file("longer");
    // An appended NUL checks that the whole length is verified, not just a signed prefix.
    WriteFileBytes(longer, bytes + '\0');
    const std::string empty = dir.file("empty");
    WriteFileBytes(empty, "");
    // A freshly generated pair, so its signature of the same bytes cannot match the fixed public
    // key.
    const std::string otherPrivateKey = updatesign::GenerateKeyPair().privatePem;

    struct Case {
        const char* what;
        std::string file;
        std::string signature;
        std::string key;
        SignatureCheck expected;
    };
    // Only an empty signature yields Missing; an empty key, a missing file and a folder all yield
    // Invalid.
    const std::vector<Case> cases = {
        {"the maker's signature (the fixed test pair)", program, signature, TestPublicKey,
         SignatureCheck::Valid},
        {"an empty file signed", empty, updatesign::SignBytes(TestPrivateKey, ""), TestPublicKey,
         SignatureCheck::Valid},
        {"a file changed by one byte", changed, signature, TestPublicKey, SignatureCheck::Invalid},
        {"a file with a byte added", longer, signature, TestPublicKey, SignatureCheck::Invalid},
        {"a signature of another key", program, updatesign::SignBytes(otherPrivateKey, bytes),
         TestPublicKey, SignatureCheck::Invalid},
        {"a signature with one bit changed", program, WithByteFlipped(signature, 40), TestPublicKey,
         SignatureCheck::Invalid},
        {"a truncated signature", program, signature.substr(0, 63), TestPublicKey,
         SignatureCheck::Invalid},
        {"a signature with a byte more", program, signature + '\0', TestPublicKey,
         SignatureCheck::Invalid},
        {"garbage of the right length", program, std::string(64, 'G'), TestPublicKey,
         SignatureCheck::Invalid},
        {"no signature", program, "", TestPublicKey, SignatureCheck::Missing},
        {"no key", program, signature, "", SignatureCheck::Invalid},
        {"a key that is no PEM", program, signature, "public key", SignatureCheck::Invalid},
        {"a truncated key", program, signature, TestPublicKey.substr(0, 60),
         SignatureCheck::Invalid},
        {"the private key given as the public one", program, signature, TestPrivateKey,
         SignatureCheck::Invalid},
        {"a public key that is not Ed25519", program, signature, P256PublicKey(),
         SignatureCheck::Invalid},
        {"a file that does not exist", dir.file("none"), signature, TestPublicKey,
         SignatureCheck::Invalid},
        {"a folder", dir.path(), signature, TestPublicKey, SignatureCheck::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases run in order on one thread, so an error left queued by one case would also
        // fail the queue check of every later case.
        EXPECT_EQ(VerifyFileSignature(c.file, c.signature, c.key), c.expected);
        // The downloads' TLS connections on this thread read the same error queue.
        EXPECT_EQ(ERR_peek_error(), 0ul);
    }
}

// EMBEDDED_KEY_FILE is a build-time string; an empty one means the build was given no key.
TEST(UpdateSignatureTest, EmbedsThePublicKeyTheBuildWasGiven) {
    const std::string keyFile = EMBEDDED_KEY_FILE;
    if (keyFile.empty()) {
        EXPECT_TRUE(update::EmbeddedUpdatePublicKey().empty());
    } else {
        const std::string expected = ReadFileBytes(keyFile);
        // This guards against an empty key file making the comparison pass trivially.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(update::EmbeddedUpdatePublicKey(), expected);
    }
}

// exitCode is -1 when the process did not exit normally, for example when a signal killed it.
struct ToolRun {
    int exitCode;
    std::string errors;
};

// The tool as the maker runs it, a process of its own; its standard error is kept.
ToolRun RunSignTool(const testsupport::TempDir& aDir, const std::string& aArguments) {
    const std::string errors = aDir.file("stderr.txt");
    // The arguments are pasted into the shell command unquoted, and every run overwrites the same
    // stderr.txt in aDir.
    const std::string command =
        std::string(SIGN_TOOL) + " " + aArguments + " >/dev/null 2>" + errors;
    // On POSIX, std::system returns a wait status, which the WIFEXITED and WEXITSTATUS macros
    // decode.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(errors)};
}

TEST(SignToolTest, MakesAKeyPairSignsAndVerifies) {
    testsupport::TempDir dir;
    const std::string privateKey = dir.file("private.pem");
    const std::string publicKey = dir.file("public.pem");
    const std::string program = dir.file("program");
    const std::string signature = dir.file("program.sig");
    WriteFileBytes(program, ProgramBytes());

    ASSERT_EQ(RunSignTool(dir, "keygen " + privateKey + " " + publicKey).exitCode, 0);
    struct stat status {};
    ASSERT_EQ(::stat(privateKey.c_str(), &status), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits, so only owner read and write
    // may be set.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ASSERT_EQ(RunSignTool(dir, "sign " + privateKey + " " + program + " " + signature).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(signature).size(), 64u);
    // The tool's signature must also pass the library check, so the tool and the library agree on
    // the signature format.
    EXPECT_EQ(VerifyFileSignature(program, ReadFileBytes(signature), ReadFileBytes(publicKey)),
              SignatureCheck::Valid);
    EXPECT_EQ(RunSignTool(dir, "verify " + publicKey + " " + program + " " + signature).exitCode,
              0);

    // A second keygen must not replace the key every signed program depends on.
    const std::string firstKey = ReadFileBytes(privateKey);
    // The private key path already exists, so keygen must exit with 1, name that path in standard
    // error, leave the key unchanged and not create other.pem.
    const ToolRun again = RunSignTool(dir, "keygen " + privateKey + " " + dir.file("other.pem"));
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.errors.find(privateKey), std::string::npos) << again.errors;
    EXPECT_EQ(ReadFileBytes(privateKey), firstKey);
    // access returns 0 when the file exists, so a nonzero result means it was not created.
    EXPECT_NE(::access(dir.file("other.pem").c_str(), F_OK), 0);
}

TEST(SignToolTest, ExitCodesOfRefusalsFailuresAndBadArguments) {
    testsupport::TempDir dir;
    // Appending "public.pem" or "private.pem" to this prefix gives the fixed test key files.
    const std::string keys = std::string(TEST_KEYS_DIR) + "/test-";
    const std::string program = dir.file("program");
    const std::string signature = dir.file("program.sig");
    WriteFileBytes(program, ProgramBytes());
    WriteFileBytes(signature, updatesign::SignBytes(TestPrivateKey, ProgramBytes()));
    const std::string changed = dir.file("changed");
    // Byte 0 is 0, so the changed file starts with 1.
    WriteFileBytes(changed, WithByteFlipped(ProgramBytes(), 0));
    const std::string existing = dir.file("existing.pem");
    WriteFileBytes(existing, "kept");

    struct Case {
        std::string arguments;
        int exitCode;
        const char* errorText;  // a part of what standard error must say
    };
    // Exit code 0 is success, 1 is a refusal or failure, and 2 is a wrong argument count or an
    // unknown command. An empty errorText matches any output, because find("") returns 0.
    const std::vector<Case> cases = {
        {"verify " + keys + "public.pem " + program + " " + signature, 0, ""},
        {"verify " + keys + "public.pem " + changed + " " + signature, 1, "invalid signature"},
        {"verify " + keys + "public.pem " + program + " " + dir.file("none.sig"), 1,
         "no signature"},
        {"verify " + keys + "private.pem " + program + " " + signature, 1, "invalid signature"},
        {"verify " + dir.file("none.pem") + " " + program + " " + signature, 1, "none.pem"},
        {"sign " + keys + "public.pem " + program + " " + dir.file("a.sig"), 1, "private key"},
        {"sign " + keys + "private.pem " + dir.file("none") + " " + dir.file("a.sig"), 1, "none"},
        {"keygen " + dir.file("new.pem") + " " + existing, 1, "existing.pem"},
        {"", 2, "usage:"},
        {"keygen " + dir.file("k.pem"), 2, "usage:"},
        {"keygen a b c", 2, "usage:"},
        {"sign a b", 2, "usage:"},
        {"verify a b c d", 2, "usage:"},
        {"check a b c", 2, "usage:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = RunSignTool(dir, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.errors.find(c.errorText), std::string::npos) << run.errors;
    }
    // A keygen refused for its public key leaves neither file behind.
    EXPECT_NE(::access(dir.file("new.pem").c_str(), F_OK), 0);
    // The keygen refused because existing.pem is present must leave that file's content untouched.
    EXPECT_EQ(ReadFileBytes(existing), "kept");
    // Neither refused sign command may leave a signature file behind.
    EXPECT_NE(::access(dir.file("a.sig").c_str(), F_OK), 0);
}

}  // namespace
