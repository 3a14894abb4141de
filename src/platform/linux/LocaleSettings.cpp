// The separators of the C library's locale, which the environment chooses.
#include "platform/LocaleSettings.h"

#include <langinfo.h>

#include <clocale>

namespace platform {
namespace {

// The first character of a date or time format that is neither a conversion nor a digit,
// for example "." in "%d.%m.%Y".
std::string separatorOf(const char* format) {
    if (!format) return {};
    const std::string text = format;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            ++i;
            continue;
        }
        if (text[i] != ' ') return std::string(1, text[i]);
    }
    return {};
}

void adopt(std::string& target, const std::string& value) {
    if (!value.empty()) target = value;
}

}  // namespace

void InitLocaleFromEnvironment() {
    std::setlocale(LC_ALL, "");
    LocaleSeparators separators;
    const std::lconv* conventions = std::localeconv();
    adopt(separators.thousands, conventions->thousands_sep);
    adopt(separators.decimal, conventions->decimal_point);
    adopt(separators.date, separatorOf(nl_langinfo(D_FMT)));
    adopt(separators.time, separatorOf(nl_langinfo(T_FMT)));
    SetLocaleSeparators(separators);
    // Reading and writing numbers in the program's own formats stays in the C conventions.
    std::setlocale(LC_NUMERIC, "C");
}

}  // namespace platform
