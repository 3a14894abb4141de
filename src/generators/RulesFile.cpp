/*
 * Splits the table entries of the rules file into table, column and condition, and reads
 * ";"-separated lists whose items may be quoted. The list reader moves one position through the
 * text. It skips blanks, takes a quoted or plain item, then takes an optional separator.
 */
#include "generators/RulesFile.h"

namespace generators {
namespace {

constexpr char Separator = ';';
constexpr char Quote = '"';

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// The item in quotes that starts at aText[aPos]; aPos ends past the closing quote.
std::string QuotedItem(std::string_view aText, std::size_t& aPos) {
    std::string item;
    // Steps over the opening quote. Without a closing quote, the item runs to the end of the text.
    ++aPos;
    while (aPos < aText.size()) {
        const char c = aText[aPos++];
        if (c != Quote) {
            item += c;
        } else if (aPos < aText.size() && aText[aPos] == Quote) {
            item += Quote;
            ++aPos;
        } else {
            break;
        }
    }
    return item;
}

std::string PlainItem(std::string_view aText, std::size_t& aPos) {
    const std::size_t start = aPos;
    while (aPos < aText.size() && !IsBlankOrControl(aText[aPos]) && aText[aPos] != Separator)
        ++aPos;
    return std::string(aText.substr(start, aPos - start));
}

void SkipBlanks(std::string_view aText, std::size_t& aPos) {
    while (aPos < aText.size() && IsBlankOrControl(aText[aPos])) ++aPos;
}

}  // namespace

TableRule SplitTableRule(std::string_view aEntry) {
    TableRule rule;
    std::string_view rest = aEntry;
    // Only the first separator splits off the table. "col" alone becomes a column with an empty
    // table.
    if (const std::size_t first = aEntry.find(Separator); first != std::string_view::npos) {
        rule.table = aEntry.substr(0, first);
        rest = aEntry.substr(first + 1);
    }
    const std::size_t second = rest.find(Separator);
    rule.column = rest.substr(0, second);
    if (second != std::string_view::npos) rule.condition = rest.substr(second + 1);
    return rule;
}

std::vector<std::string> ReadDelimitedList(std::string_view aText) {
    std::vector<std::string> items;
    std::size_t pos = 0;
    SkipBlanks(aText, pos);
    while (pos < aText.size()) {
        items.push_back(aText[pos] == Quote ? QuotedItem(aText, pos) : PlainItem(aText, pos));
        SkipBlanks(aText, pos);
        if (pos < aText.size() && aText[pos] == Separator) {
            SkipBlanks(aText, ++pos);
            // A final separator adds an empty item, so "a;b;" gives three items with the last one
            // empty.
            if (pos == aText.size()) items.emplace_back();
        }
    }
    return items;
}

}  // namespace generators
