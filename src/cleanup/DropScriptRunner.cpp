#include "cleanup/DropScriptRunner.h"

#include "platform/text/TextCase.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

namespace cleanup {
namespace {

// Status codes of the engine (the same numbers in every InterBase-compatible client). A drop of
// a missing object fails as a refused metadata update whose cause names the missing object.
constexpr std::intptr_t isc_no_meta_update = 335544351;
constexpr std::array<std::intptr_t, 3> MissingObjectCodes = {
    336397206,  // isc_dsql_table_not_found: "Table X does not exist"
    335544463,  // isc_gennotdef: "generator X is not defined"
    336068748,  // isc_dyn_proc_not_found: "Procedure X not found"
};

bool IsDropStatement(const std::string& aStatement) {
    std::size_t start = 0;
    while (start < aStatement.size() && std::isspace(static_cast<unsigned char>(aStatement[start])))
        ++start;
    constexpr std::string_view Drop = "DROP";
    if (aStatement.size() < start + Drop.size() + 1) return false;
    if (!platform::SameTextIgnoringCase(std::string_view(aStatement).substr(start, Drop.size()),
                                        Drop))
        return false;
    return std::isspace(static_cast<unsigned char>(aStatement[start + Drop.size()])) != 0;
}

}  // namespace

bool IsDropOfMissingObject(const std::string& aStatement, const ib::Error& aError) {
    if (!IsDropStatement(aStatement) || !aError.hasEngineCode(isc_no_meta_update)) return false;
    for (const std::intptr_t code : MissingObjectCodes)
        if (aError.hasEngineCode(code)) return true;
    return false;
}

ScriptRunner::ScriptRunner(ib::Connection& aConnection) : fConnection(aConnection) {}

void ScriptRunner::ExecuteScript(const std::string& aScript) {
    try {
        fConnection.executeImmediate(aScript);
    } catch (const ib::Error& e) {
        if (!IsDropOfMissingObject(aScript, e)) throw;
    }
}

}  // namespace cleanup
