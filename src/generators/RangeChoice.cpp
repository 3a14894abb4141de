/*
 * Builds the entries of the range choice, with the central base first, and reads back the base
 * ident that an entry holds in parentheses.
 */
#include "generators/RangeChoice.h"

#include <charconv>

namespace generators {

std::vector<std::string> RangeChoiceEntries(const std::vector<std::string>& aBaseLines) {
    std::vector<std::string> entries{CentralBaseEntry};
    entries.insert(entries.end(), aBaseLines.begin(), aBaseLines.end());
    return entries;
}

int IdentOfEntry(const std::string& aEntry) {
    // Positions counted from 1, 0 for a missing parenthesis: a line without "(" is read from
    // its start.
    const std::size_t open = aEntry.find('(');
    const std::size_t close = aEntry.find(')');
    const std::size_t p = open == std::string::npos ? 0 : open + 1;
    const std::size_t q = close == std::string::npos ? 0 : close + 1;
    // Refuses text with fewer than one character between "(" and ")". For example, "X (12)" gives
    // p=3 and q=6 and reads "12", while "X ()" gives p=3 and q=4 and returns -1.
    if (q < p + 2) return -1;
    const char* first = aEntry.data() + p;
    const char* last = aEntry.data() + q - 1;
    if (first < last && *first == '+') ++first;
    int ident = -1;
    const auto [end, error] = std::from_chars(first, last, ident);
    if (error != std::errc() || end != last) return -1;
    return ident;
}

}  // namespace generators
