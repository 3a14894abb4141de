/*
 * Two trims over a string_view: TrimBlanks copies the span between the first and last byte that is
 * neither blank nor tab, and TrimBlanksAndControls drops every byte up to the blank from both ends
 * before copying.
 */
#include "platform/text/Trimming.h"

namespace platform {
namespace {

constexpr std::string_view BlanksAndTabs = " \t";

bool IsBlankOrControl(char aCharacter) {
    // The unsigned cast keeps bytes from 0x80 up, such as UTF-8 text, above the blank; through a
    // signed char they would count as controls.
    return static_cast<unsigned char>(aCharacter) <= ' ';
}

}  // namespace

std::string TrimBlanks(std::string_view aText) {
    const std::size_t first = aText.find_first_not_of(BlanksAndTabs);
    if (first == std::string_view::npos) return {};
    // find_last_not_of cannot return npos here, since a kept byte was already found at first.
    return std::string(aText.substr(first, aText.find_last_not_of(BlanksAndTabs) + 1 - first));
}

std::string TrimBlanksAndControls(std::string_view aText) {
    while (!aText.empty() && IsBlankOrControl(aText.front())) aText.remove_prefix(1);
    while (!aText.empty() && IsBlankOrControl(aText.back())) aText.remove_suffix(1);
    return std::string(aText);
}

}  // namespace platform
