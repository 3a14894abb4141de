// The Ed25519 keys of the program files' signatures: a new pair, and the signature of some
// bytes with the private half. Checking one is the program's own update::VerifyFileSignature.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace updatesign {

// A failure of the cryptographic library, with the step that failed and its reason.
class SigningError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct KeyPair {
    std::string privatePem;  // PKCS #8, not encrypted
    std::string publicPem;   // SubjectPublicKeyInfo, the form the program embeds
};

KeyPair GenerateKeyPair();

// The raw 64-byte signature of aBytes. aPrivatePem must hold an Ed25519 private key.
std::string SignBytes(std::string_view aPrivatePem, std::string_view aBytes);

}  // namespace updatesign
