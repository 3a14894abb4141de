/*
 * Converts the bytes of text files to UTF-8. A leading byte-order mark picks UTF-8 or UTF-16 in
 * either byte order; otherwise each byte is read as Windows-1252. Every path builds its output
 * with AppendUtf8, so malformed input becomes replacement characters and the result is valid
 * UTF-8.
 */
#include "platform/text/TextEncoding.h"

#include <array>
#include <cstdint>

#include "platform/text/Utf8Text.h"

namespace platform {
namespace {

// Windows-1252 differs from Latin-1 only here; its five unassigned bytes keep their own value,
// as the system's conversion does.
constexpr std::array<char16_t, 32> Windows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

bool IsSurrogate(char32_t aCodePoint) {
    return aCodePoint >= 0xD800 && aCodePoint <= 0xDFFF;
}

// The length of the sequence that aLead starts, 0 when it starts none.
std::size_t SequenceLength(unsigned char aLead) {
    // Continuation bytes 0x80–0xBF, the overlong leads 0xC0–0xC1 and bytes 0xF5–0xFF get 0, which
    // DecodeSequence rejects.
    if (aLead < 0x80) return 1;
    if (aLead >= 0xC2 && aLead <= 0xDF) return 2;
    if (aLead >= 0xE0 && aLead <= 0xEF) return 3;
    if (aLead >= 0xF0 && aLead <= 0xF4) return 4;
    return 0;
}

// Indexed by sequence length. A value below the entry could have been written in fewer bytes and
// is overlong: E0 80 80 decodes to 0, which is below 0x800, and is rejected.
constexpr char32_t SmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};

// The character whose sequence starts at aAt, or none when the sequence is malformed,
// overlong, a surrogate or beyond the last code point.
bool DecodeSequence(std::string_view aText, std::size_t aAt, std::size_t aLength,
                    char32_t& aCodePoint) {
    // A sequence cut off at the end of the text fails here instead of reading past it.
    if (aLength == 0 || aAt + aLength > aText.size()) return false;
    const auto lead = static_cast<unsigned char>(aText[aAt]);
    // The lead keeps its low 7-length bits, 0x1F for two bytes. C3 A9 gives 3, then (3 << 6) |
    // 0x29 = 0xE9.
    char32_t value = aLength == 1 ? lead : lead & (0x7F >> aLength);
    for (std::size_t i = 1; i < aLength; ++i) {
        const auto next = static_cast<unsigned char>(aText[aAt + i]);
        if (!IsUtf8ContinuationByte(char(next))) return false;
        value = (value << 6) | (next & 0x3F);
    }
    // Also rejects F4 90 80 80 and above, which decode beyond 0x10FFFF.
    if (value < SmallestOfLength[aLength] || value > 0x10FFFF || IsSurrogate(value)) return false;
    aCodePoint = value;
    return true;
}

// The caller must leave aAt + 1 inside aBytes.
char16_t Utf16Unit(std::string_view aBytes, std::size_t aAt, bool aBigEndian) {
    const auto first = static_cast<unsigned char>(aBytes[aAt]);
    const auto second = static_cast<unsigned char>(aBytes[aAt + 1]);
    return aBigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
}

bool StartsWith(std::string_view aBytes, std::string_view aMark) {
    return aBytes.substr(0, aMark.size()) == aMark;
}

}  // namespace

// Code points beyond 0x10FFFF or in the surrogate range are written as the replacement character.
// For example, 0xE9 becomes C0|3 = C3 followed by 80|29 = A9.
void AppendUtf8(std::string& aText, char32_t aCodePoint) {
    if (aCodePoint > 0x10FFFF || IsSurrogate(aCodePoint)) aCodePoint = ReplacementCharacter;
    if (aCodePoint < 0x80) {
        aText += char(aCodePoint);
    } else if (aCodePoint < 0x800) {
        aText += char(0xC0 | aCodePoint >> 6);
        aText += char(0x80 | (aCodePoint & 0x3F));
    } else if (aCodePoint < 0x10000) {
        aText += char(0xE0 | aCodePoint >> 12);
        aText += char(0x80 | (aCodePoint >> 6 & 0x3F));
        aText += char(0x80 | (aCodePoint & 0x3F));
    } else {
        aText += char(0xF0 | aCodePoint >> 18);
        aText += char(0x80 | (aCodePoint >> 12 & 0x3F));
        aText += char(0x80 | (aCodePoint >> 6 & 0x3F));
        aText += char(0x80 | (aCodePoint & 0x3F));
    }
}

// A failed sequence gives one replacement character and skips only one byte. E2 82 41 gives two
// replacement characters and then 'A'.
std::u32string Utf8CodePoints(std::string_view aText) {
    std::u32string codePoints;
    for (std::size_t at = 0; at < aText.size();) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(aText[at]));
        char32_t codePoint = 0;
        if (DecodeSequence(aText, at, length, codePoint)) {
            codePoints += codePoint;
            at += length;
        } else {
            codePoints += ReplacementCharacter;
            ++at;
        }
    }
    return codePoints;
}

std::string Windows1252ToUtf8(std::string_view aBytes) {
    std::string text;
    text.reserve(aBytes.size());
    for (const char byte : aBytes) {
        const auto value = static_cast<unsigned char>(byte);
        // Bytes 0x80–0x9F take the table entry at value − 0x80, so 0x85 takes entry 5. Every other
        // byte keeps its own value as the code point.
        const bool remapped = value >= 0x80 && value < 0xA0;
        AppendUtf8(text, remapped ? Windows1252High[value - 0x80] : value);
    }
    return text;
}

std::string Utf16ToUtf8(std::string_view aBytes, bool aBigEndian) {
    std::string text;
    text.reserve(aBytes.size());
    // Halving the size truncates an odd length; the leftover byte is handled after the loop.
    const std::size_t units = aBytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = Utf16Unit(aBytes, 2 * i, aBigEndian);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        // A high surrogate looks ahead one unit, and ++i consumes the partner only when it is a
        // low surrogate. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        const char32_t low = high && i + 1 < units ? Utf16Unit(aBytes, 2 * (i + 1), aBigEndian) : 0;
        if (high && low >= 0xDC00 && low <= 0xDFFF) {
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            // A lone or reversed surrogate unit becomes the replacement character.
            AppendUtf8(text, IsSurrogate(unit) ? ReplacementCharacter : unit);
        }
    }
    // A lone last byte is half a character.
    if (aBytes.size() % 2 != 0) AppendUtf8(text, ReplacementCharacter);
    return text;
}

std::string DecodeTextFileBytes(std::string_view aBytes) {
    // The bytes after the mark are decoded and re-encoded, so any invalid sequence in the file
    // comes out as a replacement character.
    if (StartsWith(aBytes, "\xEF\xBB\xBF")) {
        std::string text;
        for (const char32_t codePoint : Utf8CodePoints(aBytes.substr(3)))
            AppendUtf8(text, codePoint);
        return text;
    }
    if (StartsWith(aBytes, "\xFF\xFE")) return Utf16ToUtf8(aBytes.substr(2), false);
    if (StartsWith(aBytes, "\xFE\xFF")) return Utf16ToUtf8(aBytes.substr(2), true);
    // Without a mark decoding cannot fail, since every byte maps to exactly one character.
    return Windows1252ToUtf8(aBytes);
}

}  // namespace platform
