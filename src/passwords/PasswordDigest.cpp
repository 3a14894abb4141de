/*
 * Computes a password digest with OpenSSL's one-shot EVP_Digest and writes it as lower-case
 * hexadecimal text. DigestAlgorithm maps the crypt type to an OpenSSL digest, and HexText turns
 * each raw byte into two digits.
 */
#include "passwords/PasswordDigest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace {

const EVP_MD* DigestAlgorithm(TCryptType aCryptType) {
    switch (aCryptType) {
        case TCryptType::SHA256:
            return EVP_sha256();
        case TCryptType::SHA512:
            return EVP_sha512();
        case TCryptType::MD5:
            return EVP_md5();
    }
    // Reached only for a value outside the three enumerators, such as one cast from a stored byte,
    // because every named case returns from inside the switch.
    throw std::invalid_argument("algorithme de hachage inconnu");
}

std::string HexText(const unsigned char* aBytes, unsigned int aCount) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * std::size_t(aCount));
    for (unsigned int i = 0; i < aCount; ++i) {
        // The high nibble comes first, so the byte 0xA5 gives "a5".
        text += Digits[aBytes[i] >> 4];
        text += Digits[aBytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

std::string DigestHex(TCryptType aCryptType, std::string_view aBytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(aBytes.data(), aBytes.size(), digest, &length, DigestAlgorithm(aCryptType),
                   nullptr) != 1)
        throw std::runtime_error("échec du calcul de l'empreinte du mot de passe");
    return HexText(digest, length);
}
