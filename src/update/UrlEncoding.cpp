/*
 * Scans the URL byte by byte. Letters, digits and the marks AllowedInUrl accepts are copied as
 * they are. Any other byte becomes "%" followed by its two hexadecimal digits. The result is
 * therefore at least as long as the input.
 */
#include "update/UrlEncoding.h"

namespace download {
namespace {

// The unreserved characters, the reserved ones, and "%" of the escapes already made.
bool AllowedInUrl(unsigned char aByte) {
    constexpr std::string_view Marks = "-._~:/?#[]@!$&'()*+,;=%";
    const bool letterOrDigit = (aByte >= 'a' && aByte <= 'z') || (aByte >= 'A' && aByte <= 'Z') ||
                               (aByte >= '0' && aByte <= '9');
    return letterOrDigit || Marks.find(char(aByte)) != std::string_view::npos;
}

}  // namespace

std::string EncodeUrl(std::string_view aUrl) {
    constexpr std::string_view Digits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(aUrl.size());
    for (const char c : aUrl) {
        // The cast to unsigned char keeps bytes of 0x80 and above positive, so the shift and the
        // mask below index Digits within its 16 characters.
        const auto byte = static_cast<unsigned char>(c);
        if (AllowedInUrl(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            // The high nibble is written first, then the low one: byte 0xC3 gives "C" then "3",
            // making "%C3".
            encoded += Digits[byte >> 4];
            encoded += Digits[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace download
