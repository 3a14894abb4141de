/*
 * Encodes UTF-8 to Windows-1252 one code point at a time. Code points below 0x80 or from 0xA0 to
 * 0xFF keep their value as the byte. The others are looked up in a 32-entry table of what bytes
 * 0x80 to 0x9F decode to, built from Windows1252ToUtf8.
 */
#include "platform/text/Windows1252.h"

#include <array>
#include <optional>

#include "platform/text/TextEncoding.h"

namespace platform {
namespace {

constexpr unsigned char FirstRemappedByte = 0x80;
constexpr unsigned char LastRemappedByte = 0x9F;

using RemappedRow = std::array<char32_t, LastRemappedByte - FirstRemappedByte + 1>;

// Taken from the decoding side so the two directions cannot drift apart.
RemappedRow DecodedRemappedBytes() {
    RemappedRow row{};
    for (std::size_t i = 0; i < row.size(); ++i) {
        const std::string byte(1, char(FirstRemappedByte + i));
        // Only the first code point of each single byte's decoding is kept.
        row[i] = Utf8CodePoints(Windows1252ToUtf8(byte)).front();
    }
    return row;
}

std::optional<char> Windows1252Byte(char32_t aCodePoint) {
    // Outside the remapped row the code page is Latin-1.
    if (aCodePoint < FirstRemappedByte || (aCodePoint > LastRemappedByte && aCodePoint <= 0xFF))
        return char(aCodePoint);
    // A static local is initialized once, on the first lookup that reaches it.
    static const RemappedRow remapped = DecodedRemappedBytes();
    for (std::size_t i = 0; i < remapped.size(); ++i)
        if (remapped[i] == aCodePoint) return char(FirstRemappedByte + i);
    return std::nullopt;
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view aText) {
    std::string bytes;
    // Each code point takes at least one UTF-8 byte and yields exactly one byte, so the input size
    // bounds the output.
    bytes.reserve(aText.size());
    for (const char32_t codePoint : Utf8CodePoints(aText))
        bytes += Windows1252Byte(codePoint).value_or(Windows1252DefaultChar);
    return bytes;
}

}  // namespace platform
