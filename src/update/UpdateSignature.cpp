#include "update/UpdateSignature.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <memory>
#include <optional>

#include "platform/FileReading.h"

namespace update {
namespace {

constexpr std::size_t SignatureSize = 64;

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// None when the text is not the PEM of an Ed25519 public key: a key of another kind would
// take the signature under rules of its own.
KeyHandle ReadPublicKey(std::string_view aPem) {
    KeyHandle key(nullptr, &EVP_PKEY_free);
    if (aPem.size() > std::size_t(INT_MAX)) return key;
    std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new_mem_buf(aPem.data(), int(aPem.size())),
                                                   &BIO_free);
    if (!text) return key;
    key.reset(PEM_read_bio_PUBKEY(text.get(), nullptr, nullptr, nullptr));
    if (key && EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}

bool SignatureMatches(EVP_PKEY* aKey, const std::string& aSignature, const std::string& aBytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself, so it takes no digest and only the one-shot call.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, aKey) == 1 &&
           EVP_DigestVerify(
               context.get(), reinterpret_cast<const unsigned char*>(aSignature.data()),
               aSignature.size(), reinterpret_cast<const unsigned char*>(aBytes.data()),
               aBytes.size()) == 1;
}

SignatureCheck Check(const std::string& aFile, const std::string& aSignature,
                     std::string_view aPublicKeyPem) {
    if (aSignature.empty()) return SignatureCheck::Missing;
    if (aSignature.size() != SignatureSize) return SignatureCheck::Invalid;
    const KeyHandle key = ReadPublicKey(aPublicKeyPem);
    if (!key) return SignatureCheck::Invalid;
    const std::optional<std::string> bytes = platform::ReadWholeFileIfReadable(aFile);
    if (!bytes) return SignatureCheck::Invalid;
    return SignatureMatches(key.get(), aSignature, *bytes) ? SignatureCheck::Valid
                                                           : SignatureCheck::Invalid;
}

}  // namespace

SignatureCheck VerifyFileSignature(const std::string& aFile, const std::string& aSignature,
                                   std::string_view aPublicKeyPem) noexcept {
    SignatureCheck result = SignatureCheck::Invalid;
    try {
        result = Check(aFile, aSignature, aPublicKeyPem);
    } catch (...) {
        // Out of memory while reading a large file: the file is not started either way.
    }
    // A refused key or signature leaves its reasons queued on this thread, where the next TLS
    // connection of the downloads would take them for its own.
    ERR_clear_error();
    return result;
}

}  // namespace update
