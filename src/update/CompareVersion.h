// Version texts compared part by part, as the update server writes them ("20.1.12.519").
#pragma once

#include <string_view>

// -1 when a is older than b, 0 when they are the same version, 1 when a is newer. Anything
// before the first digit is ignored; parts are separated by "." or blanks; a missing part
// counts as "0"; two whole numbers compare as numbers, anything else as texts.
int CompareVersion(std::string_view a, std::string_view b);
