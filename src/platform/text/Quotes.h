// Quotes around texts: removed from settings values, added around SQL names and strings.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Without one pair of matching single or double quotes around it; unchanged otherwise.
std::string_view WithoutMatchingQuotes(std::string_view aText);

// aQuote, the text with each aQuote in it doubled, aQuote: an SQL identifier with '"', an
// SQL string with '\''.
std::string Quoted(std::string_view aText, char aQuote);

}  // namespace platform
