// The encoding a URL gets before it is sent.
#pragma once

#include <string>
#include <string_view>

namespace download {

// Every byte that a URL may not hold (blanks, control characters, the bytes of a non-ASCII
// UTF-8 character, and " < > \ ^ ` { | }) as "%" and two upper-case hexadecimal digits. The
// characters with a meaning in a URL stay, "%" included, so that a URL already encoded goes
// out as it came: "http://h/a b/é?x=1&y" gives "http://h/a%20b/%C3%A9?x=1&y".
std::string EncodeUrl(std::string_view aUrl);

}  // namespace download
