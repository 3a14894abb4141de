/*
 * Answers a parsed query against one class in three steps. First, the names in the select list and
 * the conditions are turned into indices into the class's property list, and any unknown name
 * fails before an instance is read. Next, the class's instances are read once, and each is kept
 * only if every condition holds. Last, each kept instance is cut down to the selected properties
 * in select-list order. Conditions compare text: every scalar value is rendered as text and
 * matched against the literal through SameTextAnyCase.
 */
#include "platform/linux/LinuxInstrumentationQuery.h"

#include <algorithm>
#include <charconv>
#include <type_traits>

#include "platform/text/TextCase.h"

namespace platform {
namespace {

// A condition whose property name is already resolved to its index in the class's property list,
// so checking an instance is a direct lookup.
struct ResolvedCondition {
    std::size_t property;
    bool equal;
    std::string literal;
};

std::size_t propertyIndex(const CimClass& aClass, const std::string& name) {
    for (std::size_t i = 0; i < aClass.properties.size(); ++i)
        if (SameTextIgnoringCase(aClass.properties[i].name, name)) return i;
    throw InstrumentationError("Requête non valide : la classe " + aClass.name +
                               " n'a pas de propriété " + name);
}

// With SELECT * this gives every index in declaration order. Otherwise it gives the named
// properties in order of first mention, a repeated name kept once: "SELECT Name, State, name"
// gives the indices of Name and State only.
std::vector<std::size_t> selectedProperties(const CimClass& aClass, const WqlQuery& aQuery) {
    std::vector<std::size_t> selected;
    if (aQuery.allProperties) {
        for (std::size_t i = 0; i < aClass.properties.size(); ++i) selected.push_back(i);
        return selected;
    }
    for (const std::string& name : aQuery.select) {
        const std::size_t index = propertyIndex(aClass, name);
        if (std::find(selected.begin(), selected.end(), index) == selected.end())
            selected.push_back(index);
    }
    return selected;
}

// Renders a scalar in the form a literal is written in. Booleans become TRUE or FALSE, matching
// the parser's upper-cased boolean literals, and numbers become the decimal text that to_chars
// gives, so -5 becomes "-5".
std::string comparableText(const CimElement& element) {
    return std::visit(
        [](const auto& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>) {
                return value ? "TRUE" : "FALSE";
            } else if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else {
                char buffer[32];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
                return std::string(buffer, result.ptr);
            }
        },
        element);
}

// A null or array value fails both = and <>, so "State <> 'Running'" also drops instances with no
// State.
bool meets(const CimInstance& instance, const ResolvedCondition& condition) {
    const CimValue& value = instance.properties[condition.property].value;
    if (value.IsNull() || value.IsArray()) return false;
    const bool same = SameTextAnyCase(comparableText(value.Element()), condition.literal);
    return same == condition.equal;
}

std::vector<ResolvedCondition> resolveConditions(const CimClass& aClass, const WqlQuery& aQuery) {
    std::vector<ResolvedCondition> resolved;
    for (const WqlCondition& condition : aQuery.conditions)
        resolved.push_back(
            {propertyIndex(aClass, condition.property), condition.equal, condition.literal});
    return resolved;
}

// Takes the instance by value so the selected properties can be moved out. Each property is moved
// at most once because selectedProperties never holds an index twice.
CimInstance project(CimInstance instance, const std::vector<std::size_t>& selected) {
    CimInstance projected;
    for (const std::size_t index : selected)
        projected.properties.push_back(std::move(instance.properties[index]));
    return projected;
}

}  // namespace

CimObjectSet SelectInstances(const CimClass& aClass, const WqlQuery& aQuery) {
    // Resolving both lists before reading means an unknown property fails the query even when the
    // class has no instances.
    const std::vector<std::size_t> selected = selectedProperties(aClass, aQuery);
    const std::vector<ResolvedCondition> conditions = resolveConditions(aClass, aQuery);
    CimObjectSet answer;
    for (CimInstance& instance : aClass.readInstances()) {
        const bool kept =
            std::all_of(conditions.begin(), conditions.end(),
                        [&](const ResolvedCondition& c) { return meets(instance, c); });
        if (kept) answer.push_back(project(std::move(instance), selected));
    }
    return answer;
}

}  // namespace platform
