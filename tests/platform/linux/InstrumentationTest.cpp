// This platform's instrumentation, asked directly: the CIM types it gives each property and
// its date-time texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>

#include "TempDir.h"
#include "platform/Instrumentation.h"
#include "platform/linux/LinuxInstrumentation.h"
#include "platform/linux/LinuxInstrumentationOperatingSystem.h"

namespace {

namespace cim = platform::cim;
using testing::ElementsAre;

std::vector<std::pair<std::string, std::int32_t>> Types(const platform::CimInstance& instance) {
    std::vector<std::pair<std::string, std::int32_t>> types;
    for (const platform::CimProperty& property : instance.properties)
        types.emplace_back(property.name, property.cimType);
    return types;
}

std::unique_ptr<platform::InstrumentationConnection> Connect(const std::string& servicesFile) {
    return platform::LinuxInstrumentation(servicesFile).ConnectServer(".", "root\\CIMV2", "", "");
}

TEST(InstrumentationTest, ServicePropertiesCarryTheirCimTypes) {
    testsupport::TempDir system;
    std::ofstream(system.file("services.ini")) << "[KIVO]\nState=Running\nPid=4242\n";
    const platform::CimObjectSet services =
        Connect(system.file("services.ini"))->InstancesOf("win32_service");
    ASSERT_EQ(services.size(), 1u);
    using P = std::pair<std::string, std::int32_t>;
    EXPECT_THAT(Types(services[0]),
                ElementsAre(P("Name", cim::String), P("DisplayName", cim::String),
                            P("Description", cim::String), P("PathName", cim::String),
                            P("StartMode", cim::String), P("State", cim::String),
                            P("Status", cim::String), P("ProcessId", cim::UInt32),
                            P("Started", cim::Boolean), P("AcceptStop", cim::Boolean)));
    const auto& properties = services[0].properties;
    EXPECT_EQ(std::get<std::int64_t>(properties[7].value.Element()), 4242);
    EXPECT_TRUE(std::get<bool>(properties[9].value.Element()));
    EXPECT_TRUE(properties[1].value.IsNull());
}

TEST(InstrumentationTest, OperatingSystemPropertiesCarryTheirCimTypes) {
    const testsupport::TempDir system;
    const platform::CimObjectSet systems =
        Connect(system.file("services.ini"))->InstancesOf("Win32_OperatingSystem");
    ASSERT_EQ(systems.size(), 1u);
    using P = std::pair<std::string, std::int32_t>;
    EXPECT_THAT(
        Types(systems[0]),
        ElementsAre(P("BuildNumber", cim::String), P("Caption", cim::String),
                    P("CSDVersion", cim::String), P("CSName", cim::String),
                    P("FreePhysicalMemory", cim::UInt64), P("FreeSpaceInPagingFiles", cim::UInt64),
                    P("FreeVirtualMemory", cim::UInt64), P("LastBootUpTime", cim::DateTime),
                    P("LocalDateTime", cim::DateTime), P("Version", cim::String)));
}

struct DateTimeCase {
    const char* timeZone;
    std::int64_t seconds;
    int microseconds;
    const char* text;
};

// Each test runs in a process of its own, so the time zone it sets stays there.
TEST(InstrumentationTest, DateTimeTextIsLocalTimeWithItsOffsetInMinutes) {
    const DateTimeCase cases[] = {
        {"UTC0", 0, 0, "19700101000000.000000+000"},
        {"UTC0", 1709281815, 500000, "20240301083015.500000+000"},
        {"CET-1", 1709281815, 7, "20240301093015.000007+060"},
        {"EST5", 1709281815, 999999, "20240301033015.999999-300"},
        {"NPT-5:45", 1709281815, 0, "20240301141515.000000+345"},
        {"EST5EDT,M3.2.0,M11.1.0", 1720000000, 0, "20240703054640.000000-240"},
    };
    for (const DateTimeCase& c : cases) {
        setenv("TZ", c.timeZone, 1);
        tzset();
        EXPECT_EQ(platform::CimDateTimeText(c.seconds, c.microseconds), c.text) << c.timeZone;
    }
}

}  // namespace
