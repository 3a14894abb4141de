// What the instrumentation tests share: a provider over instances held in memory, the outputs
// of one question, and the shape of the instrumentation's date-time texts.
#pragma once

#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/Instrumentation.h"
#include "services/UWMI.h"

namespace wmitest {

inline platform::CimProperty Property(std::string name, std::int32_t cimType,
                                      platform::CimValue value) {
    return {std::move(name), cimType, std::move(value)};
}

inline platform::CimValue Single(platform::CimElement element) {
    return platform::CimValue::Single(std::move(element));
}

// For the kinds of value that the machine's own instrumentation never delivers. It gives the
// same instances to every question and keeps the last question it was asked.
class MemoryInstrumentation : public platform::InstrumentationProvider {
public:
    explicit MemoryInstrumentation(platform::CimObjectSet instances)
        : fInstances(std::move(instances)) {}

    // A provider whose connection always fails with this message.
    static MemoryInstrumentation Failing(std::string message) {
        MemoryInstrumentation provider({});
        provider.fFailure = std::move(message);
        return provider;
    }

    std::unique_ptr<platform::InstrumentationConnection> ConnectServer(
        const std::string& computer, const std::string& nameSpace, const std::string&,
        const std::string&) override {
        lastServer = computer + " " + nameSpace;
        if (fFailure) throw platform::InstrumentationError(*fFailure);
        return std::make_unique<Connection>(*this);
    }

    std::string lastServer;    // computer and namespace of the last connection
    std::string lastQuestion;  // "ExecQuery " or "InstancesOf " followed by the text

private:
    class Connection : public platform::InstrumentationConnection {
    public:
        explicit Connection(MemoryInstrumentation& owner) : fOwner(owner) {}
        platform::CimObjectSet ExecQuery(const std::string& wql) override {
            fOwner.lastQuestion = "ExecQuery " + wql;
            return fOwner.fInstances;
        }
        platform::CimObjectSet InstancesOf(const std::string& className) override {
            fOwner.lastQuestion = "InstancesOf " + className;
            return fOwner.fInstances;
        }

    private:
        MemoryInstrumentation& fOwner;
    };

    platform::CimObjectSet fInstances;
    std::optional<std::string> fFailure;
};

// The outputs of WmiQueryRows, starting with values that it must overwrite.
struct Answer {
    std::int32_t result = 99;
    T2DimStrArray table = {{"stale"}};
    std::int32_t instanceCount = 99;
    std::string error = "stale";
};

inline Answer Ask(platform::InstrumentationProvider& provider, const std::string& query) {
    Answer answer;
    answer.result = WmiQueryRows(provider, ".", "root\\CIMV2", "", "", query, answer.table,
                                 answer.instanceCount, answer.error);
    return answer;
}

inline std::string FirstLineOf(const char* path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

inline bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// "yyyymmddHHMMSS.mmmmmm+UUU", the offset in minutes signed "+" or "-".
inline bool IsCimDateTime(const std::string& text) {
    return text.size() == 25 && AllDigits(text.substr(0, 14)) && text[14] == '.' &&
           AllDigits(text.substr(15, 6)) && (text[21] == '+' || text[21] == '-') &&
           AllDigits(text.substr(22));
}

}  // namespace wmitest
