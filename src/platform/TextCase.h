// Comparison of names without regard to letter case, for every alphabet and not only A to Z,
// as names of files and settings keys are compared on the system the files come from.
#pragma once

#include <string_view>

namespace platform {

char32_t UpperCaseLetter(char32_t aCodePoint);

// Both texts are UTF-8.
bool SameTextAnyCase(std::string_view a, std::string_view b);

}  // namespace platform
