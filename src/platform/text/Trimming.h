// Text without what surrounds it. Two meanings, as the files the program reads use them.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Without the blanks and tabs around it: the rule of settings files, where other control
// characters are data.
std::string TrimBlanks(std::string_view aText);

// Without the blanks and control characters (every byte up to the blank) around it, the rule
// of command lines and script blocks, where line breaks and tabs are layout.
std::string TrimBlanksAndControls(std::string_view aText);

}  // namespace platform
