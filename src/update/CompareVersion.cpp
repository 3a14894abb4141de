/*
 * Splits each version text into parts, starting at its first digit. The shorter list is padded
 * with "0" parts, and the two lists are compared pair by pair until one pair differs. Two parts
 * that both read as whole numbers compare as numbers; any other pair compares as bytes.
 */
#include "update/CompareVersion.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Trimming.h"

namespace {

std::string_view FromFirstDigit(std::string_view aText) {
    const std::size_t first = aText.find_first_of("0123456789");
    return first == std::string_view::npos ? std::string_view() : aText.substr(first);
}

std::vector<std::string> VersionParts(std::string_view aText) {
    std::vector<std::string> parts;
    std::string part;
    bool any = false;
    // Every "." or " " ends a part, so "1..2" gives "1", "", "2" and a trailing dot leaves an
    // empty last part; text with no digit gives no parts at all.
    for (const char c : platform::TrimBlanks(FromFirstDigit(aText))) {
        if (c == '.' || c == ' ') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
        any = true;
    }
    if (any) parts.push_back(part);
    return parts;
}

std::optional<unsigned long long> WholeNumber(const std::string& aPart) {
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(aPart.data(), aPart.data() + aPart.size(), value);
    // A sign, a letter, an empty part or a value beyond unsigned long long makes the part text, so
    // such parts fall back to byte comparison.
    if (aPart.empty() || error != std::errc() || end != aPart.data() + aPart.size())
        return std::nullopt;
    return value;
}

int ComparePart(const std::string& a, const std::string& b) {
    const auto numberA = WholeNumber(a);
    const auto numberB = WholeNumber(b);
    // "10" against "9" gives 1 as numbers, but "10a" against "9" compares as text and gives -1,
    // since '1' sorts before '9'.
    if (numberA && numberB) return *numberA < *numberB ? -1 : (*numberA > *numberB ? 1 : 0);
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

}  // namespace

int CompareVersion(std::string_view a, std::string_view b) {
    std::vector<std::string> partsA = VersionParts(a);
    std::vector<std::string> partsB = VersionParts(b);
    const std::size_t count = std::max(partsA.size(), partsB.size());
    // Padding makes "1.2" equal to "1.2.0" and puts "1.2" before "1.2.1".
    partsA.resize(count, "0");
    partsB.resize(count, "0");
    for (std::size_t i = 0; i < count; ++i)
        if (const int order = ComparePart(partsA[i], partsB[i]); order != 0) return order;
    return 0;
}
