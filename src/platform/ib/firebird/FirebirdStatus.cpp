#include "platform/ib/firebird/FirebirdStatus.h"

#include <string>
#include <vector>

#include "platform/ib/InterBaseClient.h"

namespace ib::firebird {
namespace {

// fb_interpret gives one line per call; callers search the whole text, so keep every line.
std::string messageText(const ISC_STATUS* status) {
    std::string text;
    const ISC_STATUS* cursor = status;
    char line[1024];
    while (fb_interpret(line, sizeof line, &cursor) > 0) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text.empty() ? "Unknown database engine error" : text;
}

std::vector<std::intptr_t> engineCodes(const ISC_STATUS* status) {
    std::vector<std::intptr_t> codes;
    for (const ISC_STATUS* p = status; *p != isc_arg_end;) {
        const ISC_STATUS kind = *p++;
        if (kind == isc_arg_gds) codes.push_back(*p);
        // Interpreted and Windows-error arguments carry one value like the others, except
        // cstring, which carries a length and then the text pointer.
        p += kind == isc_arg_cstring ? 2 : 1;
    }
    return codes;
}

}  // namespace

void throwStatus(const ISC_STATUS* status) {
    throw Error(messageText(status), engineCodes(status));
}

}  // namespace ib::firebird
