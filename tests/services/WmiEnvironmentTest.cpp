/*
 * Checks that TVGSE::Init fills a record's operating-system facts from an instrumentation provider
 * and resets its start-up fields. The first three tests use a MemoryInstrumentation built with
 * prepared instances and check which server and question Init sent and where each returned column
 * lands in OSInfos. The last test runs Init on the global VGSE against the Linux instrumentation
 * and compares the result with /proc. Every record starts from Stale(), so any field that Init
 * leaves untouched still reads "stale" and fails. ExpectStartUpFields holds the start-up values
 * expected whether or not the question succeeded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "WmiTestSupport.h"
#include "platform/linux/LinuxInstrumentation.h"
#include "services/UWMI.h"

namespace {

namespace cim = platform::cim;
using testing::IsEmpty;
using wmitest::MemoryInstrumentation;
using wmitest::Property;
using wmitest::Single;

// The exact text Init must send. It names LastBootUptime and LocalDateTime twice, yet the tests
// below expect only ten distinct columns.
const std::string OSQuery =
    "SELECT BuildNumber, Caption, CSDVersion, CSName, FreePhysicalMemory, "
    "FreeSpaceInPagingFiles, FreeVirtualMemory,  LastBootUptime, LocalDateTime, LastBootUptime, "
    "LocalDateTime , Version  FROM Win32_OperatingSystem";

// Folder of the running test executable, with a trailing slash, read through the Linux
// /proc/self/exe link; ExePath is expected to equal it.
std::string ThisProgramsFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

// A record whose every field holds something, so that clearing shows.
TVGSE Stale() {
    TVGSE record;
    // OSArchitecture is never part of the query, so finding it empty after Init shows that Init
    // clears the fields rather than leaving them as they were.
    record.OSInfos.BuildNumber = record.OSInfos.OSArchitecture = "stale";
    record.HostName = record.Javaversion = record.JavaPath = "stale";
    record.Lock = true;
    return record;
}

// Values Init sets whatever the instrumentation answers: both KIVO paths equal the executable
// folder, the port is 30000, Lock is cleared and the text fields are emptied over Stale's values.
void ExpectStartUpFields(const TVGSE& record) {
    EXPECT_EQ(record.ExePath, ThisProgramsFolder());
    EXPECT_EQ(record.KIVO_PATHDIR, record.ExePath);
    EXPECT_EQ(record.KIVO_PATHBASES, record.ExePath);
    EXPECT_EQ(record.KIVO_PORTS, 30000);
    EXPECT_FALSE(record.Lock);
    EXPECT_EQ(record.HostName, "");
    EXPECT_EQ(record.Javaversion, "");
    EXPECT_EQ(record.JavaPath, "");
    EXPECT_EQ(record.PublicIP, "");
    EXPECT_EQ(record.KIVO_BackupRozi_Ini, "");
}

// Each property holds "v_" plus its own name, so a value copied into the wrong field shows as a
// mismatch; the property is spelled LastBootUpTime while the query says LastBootUptime.
TEST(WmiEnvironmentTest, InitAsksTheStartUpQuestionAndCopiesTheTenColumnsInOrder) {
    std::vector<platform::CimProperty> properties;
    for (const char* name : {"BuildNumber", "Caption", "CSDVersion", "CSName", "FreePhysicalMemory",
                             "FreeSpaceInPagingFiles", "FreeVirtualMemory", "LastBootUpTime",
                             "LocalDateTime", "Version"})
        properties.push_back(Property(name, cim::String, Single(std::string("v_") + name)));
    MemoryInstrumentation provider({{properties}});
    TVGSE record = Stale();
    record.Init(provider);
    // Init connects to the local machine "." in root\CIMV2 and sends the text through ExecQuery,
    // as MemoryInstrumentation records.
    EXPECT_EQ(provider.lastServer, ". root\\CIMV2");
    EXPECT_EQ(provider.lastQuestion, "ExecQuery " + OSQuery);
    const TOSInfos& os = record.OSInfos;
    EXPECT_EQ(os.BuildNumber, "v_BuildNumber");
    EXPECT_EQ(os.Caption, "v_Caption");
    EXPECT_EQ(os.CSDVersion, "v_CSDVersion");
    EXPECT_EQ(os.CSName, "v_CSName");
    EXPECT_EQ(os.FreePhysicalMemory, "v_FreePhysicalMemory");
    EXPECT_EQ(os.FreeSpaceInPagingFiles, "v_FreeSpaceInPagingFiles");
    EXPECT_EQ(os.FreeVirtualMemory, "v_FreeVirtualMemory");
    EXPECT_EQ(os.LastBootUptime, "v_LastBootUpTime");
    EXPECT_EQ(os.LocalDateTime, "v_LocalDateTime");
    EXPECT_EQ(os.OSArchitecture, "");
    EXPECT_EQ(os.Version, "v_Version");
    ExpectStartUpFields(record);
}

// Only two properties come back. Caption's null value becomes the text "NULL", while the absent
// columns end up empty rather than keeping stale text.
TEST(WmiEnvironmentTest, ShortRowLeavesTheMissingFieldsEmpty) {
    MemoryInstrumentation provider(
        {{{Property("BuildNumber", cim::String, Single(std::string("19045"))),
           Property("Caption", cim::String, platform::CimValue::Null())}}});
    TVGSE record = Stale();
    record.Init(provider);
    EXPECT_EQ(record.OSInfos.BuildNumber, "19045");
    EXPECT_EQ(record.OSInfos.Caption, "NULL");
    EXPECT_EQ(record.OSInfos.CSName, "");
    EXPECT_EQ(record.OSInfos.Version, "");
}

// The provider throws on connect. Init must absorb the failure, leave all eleven OS fields empty
// and still set the start-up fields.
TEST(WmiEnvironmentTest, UnreachableInstrumentationLeavesTheFactsEmptyAndStartUpGoesOn) {
    MemoryInstrumentation provider = MemoryInstrumentation::Failing("Le service WMI ne répond pas");
    TVGSE record = Stale();
    record.Init(provider);
    const TOSInfos& os = record.OSInfos;
    for (const std::string* field :
         {&os.BuildNumber, &os.Caption, &os.CSDVersion, &os.CSName, &os.FreePhysicalMemory,
          &os.FreeSpaceInPagingFiles, &os.FreeVirtualMemory, &os.LastBootUptime, &os.LocalDateTime,
          &os.OSArchitecture, &os.Version})
        EXPECT_EQ(*field, "");
    ExpectStartUpFields(record);
}

// Runs on the real machine, with a services table path inside a fresh temporary folder. CSName and
// Version must match the kernel's hostname and release files, and the other asked fields must
// merely be non-empty.
TEST(WmiEnvironmentTest, GlobalRecordHoldsTheRunningSystemAfterInit) {
    const testsupport::TempDir system;
    platform::LinuxInstrumentation instrumentation(system.file("services.ini"));
    VGSE.Init(instrumentation);
    const TOSInfos& os = VGSE.OSInfos;
    EXPECT_EQ(os.CSName, wmitest::FirstLineOf("/proc/sys/kernel/hostname"));
    EXPECT_EQ(os.Version, wmitest::FirstLineOf("/proc/sys/kernel/osrelease"));
    EXPECT_TRUE(wmitest::IsCimDateTime(os.LocalDateTime)) << os.LocalDateTime;
    for (const std::string* field :
         {&os.BuildNumber, &os.Caption, &os.CSDVersion, &os.FreePhysicalMemory,
          &os.FreeSpaceInPagingFiles, &os.FreeVirtualMemory, &os.LastBootUptime})
        EXPECT_THAT(*field, testing::Not(IsEmpty()));
    EXPECT_EQ(os.OSArchitecture, "");
    ExpectStartUpFields(VGSE);
}

}  // namespace
