/*
 * Splits text at CR, LF or CRLF, each ending one line. "a\r\n\nb\n" gives "a", "", "b"; a final
 * terminator adds no empty line, and empty text gives no lines.
 */
#include "platform/text/TextLines.h"

namespace platform {

std::vector<std::string> SplitTextLines(std::string_view aText) {
    std::vector<std::string> lines;
    while (!aText.empty()) {
        const std::size_t end = aText.find_first_of("\r\n");
        lines.emplace_back(aText.substr(0, end));
        if (end == std::string_view::npos) break;
        // CRLF is consumed as one terminator, but LF followed by CR counts as two.
        aText.remove_prefix(end + (aText.substr(end).starts_with("\r\n") ? 2 : 1));
    }
    return lines;
}

}  // namespace platform
