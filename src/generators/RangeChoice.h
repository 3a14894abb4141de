// The entries of the generator-range choice and the base ident each one names.
#pragma once

#include <string>
#include <vector>

namespace generators {

// The central base, offered besides the store's own list.
inline constexpr const char* CentralBaseEntry = "CORVO ROZI VERDAL (0)";

// The fixed entry, then aBaseLines in their order.
std::vector<std::string> RangeChoiceEntries(const std::vector<std::string>& aBaseLines);

// The decimal integer between the first "(" and the first ")" of aEntry (from the start when
// there is no "("); -1 when that text is empty or no such integer.
int IdentOfEntry(const std::string& aEntry);

}  // namespace generators
