/*
 * Wraps OpenSSL for the signing tool: a new Ed25519 key becomes two PEM texts, and a PEM private
 * key is read back, checked to be Ed25519 and used to sign bytes in one call. Each failed step
 * goes through Check and Fail, which throw SigningError with the step's name and the library's
 * reason. Unique_ptr handles free keys, buffers and contexts on every path.
 */
#include "SigningKeys.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <climits>
#include <memory>

namespace updatesign {
namespace {

using KeyHandle = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TextHandle = std::unique_ptr<BIO, decltype(&BIO_free)>;

[[noreturn]] void Fail(const std::string& aStep) {
    char reason[256] = "no reason given";
    // Only the oldest queued error is shown; clearing the rest keeps them from being blamed on a
    // later failure.
    if (const unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
    ERR_clear_error();
    throw SigningError(aStep + ": " + reason);
}

void Check(bool aDone, const char* aStep) {
    if (!aDone) Fail(aStep);
}

// The text is copied out of the memory BIO before the handle frees it at return.
std::string PemText(bool (*aWrite)(BIO*, EVP_PKEY*), EVP_PKEY* aKey, const char* aStep) {
    TextHandle text(BIO_new(BIO_s_mem()), &BIO_free);
    Check(text && aWrite(text.get(), aKey), aStep);
    char* data = nullptr;
    const long size = BIO_get_mem_data(text.get(), &data);
    return std::string(data, std::size_t(size));
}

bool WritePrivateKey(BIO* aText, EVP_PKEY* aKey) {
    return PEM_write_bio_PrivateKey(aText, aKey, nullptr, nullptr, 0, nullptr, nullptr) == 1;
}

bool WritePublicKey(BIO* aText, EVP_PKEY* aKey) {
    return PEM_write_bio_PUBKEY(aText, aKey) == 1;
}

KeyHandle ReadPrivateKey(std::string_view aPem) {
    // BIO_new_mem_buf takes an int length, so larger input is refused before the cast.
    Check(aPem.size() <= std::size_t(INT_MAX), "reading the private key");
    TextHandle text(BIO_new_mem_buf(aPem.data(), int(aPem.size())), &BIO_free);
    Check(text != nullptr, "reading the private key");
    KeyHandle key(PEM_read_bio_PrivateKey(text.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    Check(key != nullptr, "reading the private key");
    // A readable key of another type is refused, since the signature must be Ed25519.
    if (EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        throw SigningError("the private key is not an Ed25519 key");
    return key;
}

}  // namespace

KeyPair GenerateKeyPair() {
    const KeyHandle key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    Check(key != nullptr, "generating the key");
    return {PemText(&WritePrivateKey, key.get(), "writing the private key"),
            PemText(&WritePublicKey, key.get(), "writing the public key")};
}

std::string SignBytes(std::string_view aPrivatePem, std::string_view aBytes) {
    const KeyHandle key = ReadPrivateKey(aPrivatePem);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    Check(context != nullptr, "signing");
    // Ed25519 hashes the message itself, so it takes no digest and only the one-shot call.
    Check(EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1, "signing");
    // EVP_PKEY_get_size gives the largest possible signature, 64 bytes for Ed25519; the resize
    // keeps only what was written.
    std::string signature(EVP_PKEY_get_size(key.get()), '\0');
    std::size_t size = signature.size();
    Check(EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                         reinterpret_cast<const unsigned char*>(aBytes.data()), aBytes.size()) == 1,
          "signing");
    signature.resize(size);
    return signature;
}

}  // namespace updatesign
