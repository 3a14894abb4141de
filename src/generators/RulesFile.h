// The parts of the generator rules file ("recupbase.ini") that are more than a plain value: the
// table entries and the list of id suffixes. The file itself is read with
// platform::PrivateProfile, one section per generator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace generators {

// One "TableN" entry: where a generator's ids are kept, and which rows count.
struct TableRule {
    std::string table;
    std::string column;
    std::string condition;  // SQL added to each query of the entry; empty for none
};

// "table;column" or "table;column;condition", the condition taking every further ";". An
// entry without ";" is a column alone (no table); nothing is trimmed.
TableRule SplitTableRule(std::string_view aEntry);

// The items of a ";"-delimited list such as "Sufixes". Blanks and control characters at the
// start and around separators are skipped; an item ends at ";" or at a blank or control
// character, so blanks separate items too; an item starting with a double quote runs to the
// closing one ("" inside stands for one quote, an unclosed quote runs to the end) and may hold
// blanks and ";". An empty item between two ";", or after a final ";", is an empty text.
std::vector<std::string> ReadDelimitedList(std::string_view aText);

}  // namespace generators
