/*
 * Reads "name=value" parameters and recognises the two update markers in any letter case.
 * GetUpdateMode keeps the last marker seen. LaunchParameters copies the parameters without their
 * markers and appends one new marker, which MarkerParameter builds with its path in double quotes.
 */
#include "update/UpdateCommandLine.h"

#include "platform/text/TextCase.h"

namespace {

struct NameAndValue {
    std::string name;
    std::string value;
};

NameAndValue SplitParameter(const std::string& aParameter) {
    const std::size_t equals = aParameter.find('=');
    // Splits at the first "=": "a=b=c" gives name "a" and value "b=c"; without "=", the whole text
    // is the name and the value is empty.
    if (equals == std::string::npos) return {aParameter, ""};
    return {aParameter.substr(0, equals), aParameter.substr(equals + 1)};
}

// The markers carry their path in double quotes, which a shell would have removed.
std::string WithoutDoubleQuotes(const std::string& aValue) {
    // A lone '"' has size 1 and is returned unchanged.
    if (aValue.size() >= 2 && aValue.front() == '"' && aValue.back() == '"')
        return aValue.substr(1, aValue.size() - 2);
    return aValue;
}

}  // namespace

bool IsUpdateMarker(const std::string& aParameter) {
    const std::string name = SplitParameter(aParameter).name;
    // A bare "__AUTOUPDATE__" with no "=" is not counted as a marker here, although GetUpdateMode,
    // which compares only names, does read it as one with an empty path.
    return aParameter.find('=') != std::string::npos &&
           (platform::SameTextIgnoringCase(name, AutoUpdateMarker) ||
            platform::SameTextIgnoringCase(name, DeleteUpdateMarker));
}

UpdateMode GetUpdateMode(const std::vector<std::string>& aParameters) {
    UpdateMode mode;
    for (const std::string& parameter : aParameters) {
        const NameAndValue split = SplitParameter(parameter);
        // Each matching parameter replaces the mode found before it, so the last marker decides.
        if (platform::SameTextIgnoringCase(split.name, AutoUpdateMarker))
            mode = {UpdateRole::ReplaceProgram, WithoutDoubleQuotes(split.value)};
        else if (platform::SameTextIgnoringCase(split.name, DeleteUpdateMarker))
            mode = {UpdateRole::DeleteCopy, WithoutDoubleQuotes(split.value)};
    }
    return mode;
}

std::string MarkerParameter(const char* aMarker, const std::string& aPath) {
    return std::string(aMarker) + "=\"" + aPath + "\"";
}

std::vector<std::string> LaunchParameters(const std::vector<std::string>& aParameters,
                                          const std::string& aMarkerParameter) {
    std::vector<std::string> parameters;
    for (const std::string& parameter : aParameters)
        if (!IsUpdateMarker(parameter)) parameters.push_back(parameter);
    // The new marker always comes last, after the kept parameters in their original order.
    parameters.push_back(aMarkerParameter);
    return parameters;
}
