/*
 * Compares and converts letter case. The ASCII helpers shift only bytes a–z and A–Z.
 * UpperCaseLetter maps ASCII directly and any other code point through a C.UTF-8 locale, returning
 * it unchanged when that locale cannot be created. SameTextAnyCase decodes both texts to code
 * points and compares them upper-cased one by one.
 */
#include "platform/text/TextCase.h"

#include <locale.h>
#include <wctype.h>

#include "platform/text/TextEncoding.h"

namespace platform {
namespace {

// The C library's UTF-8 locale carries the Unicode case mappings whatever locale the program
// itself runs in; created once and kept until exit.
locale_t UnicodeCaseLocale() {
    // A function-local static, so newlocale runs once even with several threads; a null result is
    // kept as well and checked by UpperCaseLetter.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

}  // namespace

char32_t UpperCaseLetter(char32_t aCodePoint) {
    // ASCII letters skip the locale; any other code point below 0x80 has no case and is returned
    // as it is.
    if (aCodePoint >= U'a' && aCodePoint <= U'z') return aCodePoint - U'a' + U'A';
    if (aCodePoint < 0x80) return aCodePoint;
    const locale_t locale = UnicodeCaseLocale();
    if (!locale) return aCodePoint;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(aCodePoint), locale));
}

bool SameTextAnyCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::u32string first = Utf8CodePoints(a);
    const std::u32string second = Utf8CodePoints(b);
    // Only one-to-one mappings are compared, so texts with different code-point counts never
    // match. Invalid bytes all decode to the replacement character, so two different invalid bytes
    // compare equal.
    if (first.size() != second.size()) return false;
    for (std::size_t i = 0; i < first.size(); ++i)
        if (UpperCaseLetter(first[i]) != UpperCaseLetter(second[i])) return false;
    return true;
}

std::string UpperAscii(std::string_view aText) {
    std::string result(aText);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string LowerAscii(std::string_view aText) {
    std::string result(aText);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // The length check lets texts of unequal size fail before either copy is made.
    return a.size() == b.size() && UpperAscii(a) == UpperAscii(b);
}

}  // namespace platform
