// Letter case of names. Two rules, as the files and settings they come from use them:
// the *Ascii and SameTextIgnoringCase helpers change only the letters A to Z (names written in
// plain ASCII, such as keys, sections and database file names); SameTextAnyCase and
// UpperCaseLetter follow the Unicode case mappings, for names in any alphabet.
#pragma once

#include <string>
#include <string_view>

namespace platform {

char32_t UpperCaseLetter(char32_t aCodePoint);

// Only the letters a to z and A to Z change; every other byte stays as it is.
std::string UpperAscii(std::string_view aText);
std::string LowerAscii(std::string_view aText);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);  // A to Z only

// Both texts are UTF-8.
bool SameTextAnyCase(std::string_view a, std::string_view b);

}  // namespace platform
