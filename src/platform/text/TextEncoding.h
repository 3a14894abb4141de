// Text of files written on other systems, brought to the UTF-8 that the program works in.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A character that cannot be decoded stands for itself as this one.
inline constexpr char32_t ReplacementCharacter = U'\uFFFD';

void AppendUtf8(std::string& aText, char32_t aCodePoint);

// The characters of a UTF-8 text; every byte that starts no valid sequence gives one
// replacement character.
std::u32string Utf8CodePoints(std::string_view aText);

std::string Windows1252ToUtf8(std::string_view aBytes);
std::string Utf16ToUtf8(std::string_view aBytes, bool aBigEndian);

// A whole text file's bytes: a leading byte-order mark selects UTF-8 or UTF-16 in either byte
// order and is dropped; without one the bytes are Windows-1252, the ANSI code page the
// files' authors wrote in.
std::string DecodeTextFileBytes(std::string_view aBytes);

}  // namespace platform
