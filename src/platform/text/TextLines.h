// Texts taken apart into lines, whatever system wrote them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// CR LF, LF and CR each end one line; a break at the very end starts no further line.
std::vector<std::string> SplitTextLines(std::string_view aText);

}  // namespace platform
