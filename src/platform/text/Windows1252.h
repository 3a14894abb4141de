// Text brought to the single-byte code page that Windows-1252 systems use for their "ANSI"
// texts (digest inputs, record files), the reverse of Windows1252ToUtf8.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// What the system's conversion writes for a character the code page lacks.
inline constexpr char Windows1252DefaultChar = '?';

// One byte per character of the UTF-8 text aText. A character outside the code page, and each
// byte that starts no valid UTF-8 sequence, becomes Windows1252DefaultChar.
std::string Utf8ToWindows1252(std::string_view aText);

}  // namespace platform
