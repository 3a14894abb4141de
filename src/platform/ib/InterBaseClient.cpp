/*
 * Holds the out-of-line parts of ib::Error and the Client overload that turns fixed parameters
 * into a resolver.
 */
#include "platform/ib/InterBaseClient.h"

namespace ib {

Error::Error(const std::string& message, std::vector<std::intptr_t> engineCodes)
    : std::runtime_error(message), fEngineCodes(std::move(engineCodes)) {}

bool Error::hasEngineCode(std::intptr_t code) const {
    for (const std::intptr_t c : fEngineCodes)
        if (c == code) return true;
    return false;
}

std::unique_ptr<Connection> Client::newConnection(const ConnectionParams& params) {
    // The lambda keeps its own copy of params, so each attach sees the same values.
    return newConnection([params] { return params; });
}

}  // namespace ib
