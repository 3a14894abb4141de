// Comparison of names without regard to letter case, for every alphabet and not only A to Z,
// as names of files and settings keys are compared on the system the files come from.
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
