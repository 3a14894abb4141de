// Counting the characters of UTF-8 text without decoding it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A byte that continues the character that an earlier byte started.
inline bool IsUtf8ContinuationByte(char aByte) {
    return (static_cast<unsigned char>(aByte) & 0xC0) == 0x80;
}

// The first aCount characters, never cutting one in two; the whole text when it is shorter.
std::string FirstUtf8Characters(std::string_view aText, std::size_t aCount);

}  // namespace platform
