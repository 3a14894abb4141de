// The digest algorithms a password entry may be stored with, and the hexadecimal text of a
// digest as the entries hold it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TCryptType : std::uint8_t { SHA256 = 0, SHA512 = 1, MD5 = 2 };

// The digest of aBytes under aCryptType, two lower-case hexadecimal digits per digest byte,
// in digest order: 64 digits for SHA256, 128 for SHA512, 32 for MD5.
std::string DigestHex(TCryptType aCryptType, std::string_view aBytes);
