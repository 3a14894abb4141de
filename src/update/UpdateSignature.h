// The check a downloaded program file must pass before it is started: the file arrives over
// plain HTTP, so only a detached Ed25519 signature made with the maker's private key lets it run.
#pragma once

#include <string>
#include <string_view>

namespace update {

// The PEM text of the public key this build trusts for program files, empty when the build
// embeds none (the build option ORVANTA_UPDATE_PUBLIC_KEY).
std::string_view EmbeddedUpdatePublicKey();

enum class SignatureCheck { Valid, Missing, Invalid };

// Checks aSignature, the raw 64 bytes of the signature file, against every byte of the file
// aFile with the Ed25519 public key aPublicKeyPem. An empty signature is Missing; a signature of
// another length, one that does not match, a key that is not an Ed25519 public key, or a file
// that cannot be read is Invalid.
SignatureCheck VerifyFileSignature(const std::string& aFile, const std::string& aSignature,
                                   std::string_view aPublicKeyPem) noexcept;

}  // namespace update
