// The machine's management instrumentation: typed facts about the running system and its
// services, asked for in the WQL query language.
//
// The logic drives a provider through the operations it has on Windows: connect to a namespace,
// run a WQL text or list the instances of a class, then walk the instances and their properties.
// Every property carries its CIM type code and a value that may be null, single or an array.
// Failures are `InstrumentationError`s whose text says what went wrong.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// The published CIM type codes.
namespace cim {
inline constexpr std::int32_t SInt16 = 2;
inline constexpr std::int32_t SInt32 = 3;
inline constexpr std::int32_t Real32 = 4;
inline constexpr std::int32_t Real64 = 5;
inline constexpr std::int32_t String = 8;
inline constexpr std::int32_t Boolean = 11;
inline constexpr std::int32_t Object = 13;
inline constexpr std::int32_t SInt8 = 16;
inline constexpr std::int32_t UInt8 = 17;
inline constexpr std::int32_t UInt16 = 18;
inline constexpr std::int32_t UInt32 = 19;
inline constexpr std::int32_t SInt64 = 20;
inline constexpr std::int32_t UInt64 = 21;  // delivered as text, as the instrumentation does
inline constexpr std::int32_t DateTime = 101;
inline constexpr std::int32_t Reference = 102;
inline constexpr std::int32_t Char16 = 103;
}  // namespace cim

// One element of a value: integers of every width travel as 64-bit signed numbers, reals as
// double, and strings, unsigned 64-bit numbers, date-times and object paths as text.
using CimElement = std::variant<bool, std::int64_t, double, std::string>;

class CimValue {
public:
    CimValue() = default;  // null
    static CimValue Null() { return {}; }
    static CimValue Single(CimElement element) { return CimValue(Content(std::move(element))); }
    static CimValue Array(std::vector<CimElement> elements) {
        return CimValue(Content(std::move(elements)));
    }

    bool IsNull() const { return std::holds_alternative<std::monostate>(fContent); }
    bool IsArray() const { return std::holds_alternative<std::vector<CimElement>>(fContent); }
    // Only for a value that is neither null nor an array.
    const CimElement& Element() const { return std::get<CimElement>(fContent); }
    // Only for an array.
    const std::vector<CimElement>& Elements() const {
        return std::get<std::vector<CimElement>>(fContent);
    }

private:
    using Content = std::variant<std::monostate, CimElement, std::vector<CimElement>>;
    explicit CimValue(Content content) : fContent(std::move(content)) {}

    Content fContent;
};

struct CimProperty {
    std::string name;
    std::int32_t cimType = 0;
    CimValue value;
};

// An instance's property set, in the instrumentation's order.
struct CimInstance {
    std::vector<CimProperty> properties;
};

// The answer to one question: its count is the size, its enumeration order is stable.
using CimObjectSet = std::vector<CimInstance>;

class InstrumentationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A namespace of one machine, reached with the caller's credentials.
class InstrumentationConnection {
public:
    virtual ~InstrumentationConnection() = default;
    virtual CimObjectSet ExecQuery(const std::string& wql) = 0;
    // Every instance of the class itself (not of its subclasses), with all its properties.
    virtual CimObjectSet InstancesOf(const std::string& className) = 0;
};

class InstrumentationProvider {
public:
    virtual ~InstrumentationProvider() = default;
    // Empty user and password stand for the caller's own credentials.
    virtual std::unique_ptr<InstrumentationConnection> ConnectServer(
        const std::string& computer, const std::string& nameSpace, const std::string& user,
        const std::string& password) = 0;
};

}  // namespace platform
