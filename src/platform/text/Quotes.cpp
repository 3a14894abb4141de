/*
 * Removes one pair of surrounding quotes from a value, or wraps a text in quotes with SQL-style
 * doubling of each quote inside it.
 */
#include "platform/text/Quotes.h"

namespace platform {

std::string_view WithoutMatchingQuotes(std::string_view aText) {
    // A lone quote character, or mismatched ends such as 'a", is left unchanged.
    const bool quoted = aText.size() >= 2 && (aText.front() == '"' || aText.front() == '\'') &&
                        aText.back() == aText.front();
    return quoted ? aText.substr(1, aText.size() - 2) : aText;
}

std::string Quoted(std::string_view aText, char aQuote) {
    std::string quoted(1, aQuote);
    for (const char c : aText) {
        quoted += c;
        // With aQuote '\'' the text it's becomes 'it''s'.
        if (c == aQuote) quoted += c;
    }
    return quoted + aQuote;
}

}  // namespace platform
