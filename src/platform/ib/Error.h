// The one failure of the database client: the engine's complete message, one line per status
// entry, so callers can search it (for example for "Table unknown"), and its error codes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace ib {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::vector<std::intptr_t> engineCodes = {});

    // The engine's error codes (isc_* numbers), for callers that must tell one failure
    // from another without parsing the text.
    bool hasEngineCode(std::intptr_t code) const;
    const std::vector<std::intptr_t>& engineCodes() const { return fEngineCodes; }

private:
    std::vector<std::intptr_t> fEngineCodes;
};

}  // namespace ib
