// The user's number, date and time separators, from the C library's locale as the environment
// sets it. Every display of the program takes its separators from here.
#pragma once

#include <string>

namespace platform {

struct LocaleSeparators {
    std::string thousands = ",";
    std::string decimal = ".";
    std::string date = "/";
    std::string time = ":";
};

// Adopts the environment's locale (LC_ALL, LC_NUMERIC, LC_TIME, LANG) and reads its separators;
// a locale that defines none, as C and POSIX do not, keeps the defaults above.
void InitLocaleFromEnvironment();

const LocaleSeparators& CurrentLocaleSeparators();
// Where the platform's reading of its locale puts what it found.
void SetLocaleSeparators(const LocaleSeparators& aSeparators);

// ",0": the integer with the thousands separator between groups of three digits.
std::string FormatThousands(long long value, const std::string& separator);

}  // namespace platform
