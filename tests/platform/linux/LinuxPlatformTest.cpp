// This platform's set of implementations: each one reads the files of the system folder it was
// built for, and without a folder the program's setting names it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "platform/FileBytes.h"
#include "platform/linux/LinuxPlatform.h"

namespace {

const char* const StoreKey =
    "[HKEY_LOCAL_MACHINE\\Software\\Corvo\\Tessaro]\nBase0=REG_SZ:/srv/store.fdb\n";

std::string base0(platform::Registry& registry) {
    const std::optional<platform::RegistryKey> key =
        registry.OpenKeyReadOnly(platform::RegistryRoot::LocalMachine, "Software\\Corvo\\Tessaro");
    return key ? key->ReadText("Base0") : std::string();
}

std::vector<std::string> serviceNames(platform::InstrumentationProvider& instrumentation) {
    std::vector<std::string> names;
    for (const platform::CimInstance& service :
         instrumentation.ConnectServer(".", "root\\CIMV2", "", "")
             ->ExecQuery("SELECT Name FROM Win32_Service"))
        names.push_back(std::get<std::string>(service.properties.at(0).value.Element()));
    return names;
}

TEST(LinuxPlatformTest, EveryImplementationReadsTheFilesOfItsSystemFolder) {
    testsupport::TempDir system;
    testsupport::WriteFileBytes(system.file("services.ini"), "[KIVO]\nState=Stopped\n");
    testsupport::WriteFileBytes(system.file("registry.ini"), StoreKey);
    testsupport::ScriptedDialogs dialogs;
    platform::LinuxPlatform machine(system.path());

    const platform::PlatformServices services = machine.Services(dialogs, platform::SystemClock());

    EXPECT_EQ(&services.dialogs, &dialogs);
    EXPECT_EQ(&services.clock, &platform::SystemClock());
    EXPECT_EQ(&services.instrumentation, &machine.Instrumentation());
    EXPECT_EQ(serviceNames(services.instrumentation), std::vector<std::string>{"KIVO"});
    platform::ServiceManager& manager = services.serviceManager;
    EXPECT_NE(manager.OpenServiceHandle(manager.OpenManager("", platform::ScManagerConnect), "KIVO",
                                        platform::ServiceQueryStatus),
              platform::ServiceHandle::None);
    EXPECT_EQ(base0(services.registry), "/srv/store.fdb");
}

TEST(LinuxPlatformTest, WithoutAFolderTheProgramsSettingNamesItWhenThePlatformIsBuilt) {
    testsupport::TempDir system;
    testsupport::WriteFileBytes(system.file("registry.ini"), StoreKey);
    setenv("ORVANTA_SYSTEM_DIR", system.path().c_str(), 1);
    platform::LinuxPlatform machine;
    unsetenv("ORVANTA_SYSTEM_DIR");
    testsupport::ScriptedDialogs dialogs;

    EXPECT_EQ(base0(machine.Services(dialogs, platform::SystemClock()).registry), "/srv/store.fdb");
    EXPECT_EQ(platform::SystemFolder(), "/var/lib/orvanta");
}

}  // namespace
