/*
 * Builds the Win32_Service class over an INI service table. The class's reader loads the file
 * afresh at each call and turns every section into one instance: the section's name becomes Name
 * and its keys fill the other properties. Keys are found without regard to case, and a missing key
 * gives a null value. Started and AcceptStop are derived from State, and a malformed Pid makes the
 * whole read fail.
 */
#include "platform/linux/LinuxInstrumentationService.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "platform/linux/IniFile.h"

namespace platform {
namespace {

// The order here is the order of the values built in serviceInstance, so the two lists must change
// together.
const std::vector<CimPropertyDef>& serviceProperties() {
    static const std::vector<CimPropertyDef> properties = {
        {"Name", cim::String},        {"DisplayName", cim::String}, {"Description", cim::String},
        {"PathName", cim::String},    {"StartMode", cim::String},   {"State", cim::String},
        {"Status", cim::String},      {"ProcessId", cim::UInt32},   {"Started", cim::Boolean},
        {"AcceptStop", cim::Boolean},
    };
    return properties;
}

// Returns the first entry whose key matches without regard to case, so a later duplicate key is
// ignored.
std::optional<std::string> entry(const IniSection& section, const char* key) {
    for (const IniEntry& candidate : section.entries)
        if (SameTextIgnoringCase(candidate.key, key)) return candidate.value;
    return std::nullopt;
}

CimValue textOf(const std::optional<std::string>& value) {
    return value ? CimValue::Single(*value) : CimValue::Null();
}

// A damaged table is reported rather than read as a service without a process.
CimValue processId(const std::string& servicesFile, const IniSection& section) {
    // A missing Pid is null, but a present one must be a whole unsigned 32-bit number once
    // trimmed. For example, " 42 " gives 42, while "", "-1" and "42x" throw.
    const std::optional<std::string> pid = entry(section, "Pid");
    if (!pid) return CimValue::Null();
    const std::string digits = TrimBlanks(*pid);
    std::uint32_t number = 0;
    const char* begin = digits.data();
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(begin, end, number);
    if (begin == end || error != std::errc() || stop != end)
        throw InstrumentationError(servicesFile + " : Pid non valide pour le service " +
                                   section.name + " : " + *pid);
    return CimValue::Single(std::int64_t{number});
}

// Started uses same=false, so it is true unless State is Stopped; AcceptStop is true only for
// Running. Both are null when State is missing. State=Paused gives Started true and AcceptStop
// false.
CimValue stateIs(const std::optional<std::string>& state, const char* expected, bool same) {
    if (!state) return CimValue::Null();
    return CimValue::Single(SameTextIgnoringCase(*state, expected) == same);
}

CimInstance serviceInstance(const std::string& servicesFile, const IniSection& section) {
    const std::optional<std::string> state = entry(section, "State");
    return MakeInstance(serviceProperties(),
                        {CimValue::Single(section.name), textOf(entry(section, "DisplayName")),
                         textOf(entry(section, "Description")), textOf(entry(section, "PathName")),
                         textOf(entry(section, "StartMode")), textOf(state),
                         textOf(entry(section, "Status")), processId(servicesFile, section),
                         stateIs(state, "Stopped", false), stateIs(state, "Running", true)});
}

CimObjectSet readServices(const std::string& servicesFile) {
    const IniFile table = IniFile::Load(servicesFile);
    CimObjectSet services;
    for (const IniSection& section : table.Sections())
        services.push_back(serviceInstance(servicesFile, section));
    return services;
}

}  // namespace

// The lambda holds its own copy of the path and reads the table again each time the class is asked
// for instances.
CimClass ServiceClass(const std::string& aServicesFile) {
    return {"Win32_Service", serviceProperties(),
            [aServicesFile] { return readServices(aServicesFile); }};
}

}  // namespace platform
