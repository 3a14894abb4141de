/*
 * Checks LoadSYMDSInfos, which fills the global ListSYMDSInfos from services.ini, read through
 * LinuxInstrumentation. It keeps each service whose description is Database Synchronization and
 * whose start mode is not Disabled. For each entry, the configuration folder comes from the quoted
 * path after init in the service's command line, and the installation folder is its parent. Two
 * files there supply the ports and switches: symmetric-server.properties and sym_service.conf. A
 * load failure throws and leaves the entries filled so far, which the tests then inspect.
 */
#include "services/SymdsInventory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "TempDir.h"
#include "TestFiles.h"
#include "platform/linux/LinuxInstrumentation.h"
#include "services/NameValueFile.h"

namespace {

using testsupport::WriteFile;

// One service section; the defaults make a qualifying, running service.
struct ServiceLine {
    std::string name{};
    std::string description = "Database Synchronization";
    std::string startMode = "Auto";
    std::string state = "Running";
    std::string commandLine{};  // empty: the wrapper line of the installation named so
};

// An installation folder with its two settings files, and the services.ini of the machine.
class LoadSYMDSInfosTest : public ::testing::Test {
protected:
    // ListSYMDSInfos is shared by every test, so it is emptied after each one.
    void TearDown() override { ListSYMDSInfos.clear(); }

    std::string Installation(const std::string& aName) const { return fDir.file(aName); }

    // The wrapper command line the loader parses. The path after init is the service
    // configuration; its folder becomes ConfigDir and that folder's parent becomes Directory.
    std::string CommandLine(const std::string& aInstallation) const {
        return "\"" + aInstallation + "/jre/bin/java\" -jar \"" + aInstallation +
               "/lib/service-wrapper.jar\" init \"" + aInstallation + "/conf/sym_service.conf\"";
    }

    void Install(const std::string& aName, const std::string& aServerSettings,
                 const std::string& aServiceConfiguration) const {
        WriteFile(Installation(aName) + "/conf/symmetric-server.properties", aServerSettings);
        WriteFile(Installation(aName) + "/conf/sym_service.conf", aServiceConfiguration);
    }

    void WriteServices(const std::vector<ServiceLine>& aServices) const {
        std::string ini;
        for (const ServiceLine& service : aServices) {
            const std::string commandLine = service.commandLine.empty()
                                                ? CommandLine(Installation(service.name))
                                                : service.commandLine;
            // Each section ends with Status=OK and a blank line; the loader copies Status into the
            // entry.
            ini += "[" + service.name + "]\nDisplayName=" + service.name +
                   "\nDescription=" + service.description + "\nPathName=" + commandLine +
                   "\nStartMode=" + service.startMode + "\nState=" + service.state +
                   "\nStatus=OK\n\n";
        }
        WriteFile(fSystem.file("services.ini"), ini);
    }

    testsupport::TempDir fSystem;
    testsupport::TempDir fDir;
    platform::LinuxInstrumentation fInstrumentation{fSystem.file("services.ini")};
};

TEST_F(LoadSYMDSInfosTest, WithoutQualifyingServicesTheListIsEmpty) {
    // Entries left from before must be cleared even when no services.ini exists.
    ListSYMDSInfos.resize(2);
    LoadSYMDSInfos(fInstrumentation);  // no services.ini at all
    EXPECT_TRUE(ListSYMDSInfos.empty());

    Install("KIVO", "http.port=31415\n", "");
    // The description must match in case and spelling, so "synchronisation" is skipped. A Disabled
    // service is skipped whatever its description.
    WriteServices({{.name = "KIVO", .description = "Database synchronisation"},
                   {.name = "KIVO_OFF", .startMode = "Disabled"}});
    ListSYMDSInfos.resize(2);
    LoadSYMDSInfos(fInstrumentation);
    EXPECT_TRUE(ListSYMDSInfos.empty());
}

TEST_F(LoadSYMDSInfosTest, ListsEnabledServicesWithTheirFoldersAndPorts) {
    // Lines end in CR LF, which the parse must drop. http.enable=FALSE reads as false and
    // https.enable=1 as true.
    Install("KIVO",
            "http.port=31415\r\nhttps.port=31417\r\njmx.http.port=31416\r\n"
            "http.enable=FALSE\r\nhttps.enable=1\r\n",
            "wrapper.java.additional.1=-Xmx1024m\r\n"
            "wrapper.java.additional.2=-Dcom.sun.management.jmxremote.port=31418\r\n"
            "wrapper.java.additional.3=-Dcom.sun.management.jmxremote.authenticate=false\r\n");
    Install("KIVO_OFF", "http.port=1\n", "");
    Install("KIVO2", "https.port=\nhttp.port = 8080\n", "");
    // Entries follow the order of services.ini. OTHER is skipped for its description, while KIVO2,
    // Manual and Stopped, is still listed.
    WriteServices({{.name = "KIVO"},
                   {.name = "KIVO_OFF", .startMode = "Disabled"},
                   {.name = "OTHER", .description = "Print spooler"},
                   {.name = "KIVO2", .startMode = "Manual", .state = "Stopped"}});

    LoadSYMDSInfos(fInstrumentation);

    ASSERT_EQ(ListSYMDSInfos.size(), 2u);
    const TSYMDSInfos& first = ListSYMDSInfos[0];
    EXPECT_EQ(first.ServiceName, "KIVO");
    EXPECT_EQ(first.PathName, CommandLine(Installation("KIVO")));
    EXPECT_EQ(first.ConfigFile, Installation("KIVO") + "/conf/sym_service.conf");
    EXPECT_EQ(first.ConfigDir, Installation("KIVO") + "/conf/");
    EXPECT_EQ(first.Directory, Installation("KIVO"));
    EXPECT_EQ(first.StartMode, "Auto");
    EXPECT_EQ(first.State, "Running");
    EXPECT_EQ(first.Status, "OK");
    // Nothing in these files sets Version.
    EXPECT_EQ(first.Version, "");
    EXPECT_EQ(first.http, 31415);
    EXPECT_EQ(first.https, 31417);
    EXPECT_EQ(first.jmxhttp, 31416);
    EXPECT_EQ(first.jmxagent, 31418);
    EXPECT_FALSE(first.http_enable);
    EXPECT_TRUE(first.https_enable);

    const TSYMDSInfos& second = ListSYMDSInfos[1];
    EXPECT_EQ(second.ServiceName, "KIVO2");
    EXPECT_EQ(second.StartMode, "Manual");
    EXPECT_EQ(second.State, "Stopped");
    EXPECT_EQ(second.Directory, Installation("KIVO2"));
    EXPECT_EQ(second.http, 0);  // "http.port " is another key
    EXPECT_EQ(second.https, 0);
    EXPECT_EQ(second.jmxhttp, 0);
    EXPECT_EQ(second.jmxagent, 0);
    // With no enable keys, http_enable reads true and https_enable false.
    EXPECT_TRUE(second.http_enable);
    EXPECT_FALSE(second.https_enable);
}

TEST_F(LoadSYMDSInfosTest, TakesTheAgentPortFromTheNumberedJavaOptions) {
    const std::string option = "-Dcom.sun.management.jmxremote.port=";
    // Only numbered options counted from 1 without gaps are read: a gap at 2 hides option 3, and
    // index 0 is never read. A later option overrides an earlier one, and the setting must start
    // the value. Keys match without regard to case and the first duplicate is kept, while a space
    // before = makes another key. The digits 314189 give 31418, a negative number is kept, and
    // text or nothing after = gives 0.
    const std::pair<std::string, std::int32_t> cases[] = {
        {"wrapper.java.additional.1=-Xms64m\n"
         "wrapper.java.additional.3=" +
             option + "31418\n",
         0},
        {"wrapper.java.additional.1=" + option + "314189\n", 31418},
        {"wrapper.java.additional.1=" + option +
             "1111\n"
             "wrapper.java.additional.2=" +
             option + "2222\n",
         2222},
        {"wrapper.java.additional.1=" + option +
             "1111\n"
             "wrapper.java.additional.2=-Xmx1024m\n",
         1111},
        {"wrapper.java.additional.1=-Dx=1 " + option + "9999 -Dy=2\n", 0},
        {"wrapper.java.additional.1=" + option + "-3141\n", -3141},
        {"wrapper.java.additional.1=" + option + "port\n", 0},
        {"wrapper.java.additional.1=" + option + "\n", 0},
        {"WRAPPER.JAVA.ADDITIONAL.1=" + option +
             "4242\n"
             "wrapper.java.additional.1=" +
             option + "5353\n",
         4242},
        {"wrapper.java.additional.1 = " + option + "4242\n", 0},
        {"wrapper.java.additional.0=" + option + "4242\n", 0},
    };
    WriteServices({{.name = "KIVO"}});
    for (const auto& [configuration, port] : cases) {
        // Each round rewrites only the configuration; the services table stays the same.
        Install("KIVO", "", configuration);
        LoadSYMDSInfos(fInstrumentation);
        ASSERT_EQ(ListSYMDSInfos.size(), 1u);
        EXPECT_EQ(ListSYMDSInfos[0].jmxagent, port) << configuration;
    }
}

TEST_F(LoadSYMDSInfosTest, AMissingSettingsFileStopsTheLoadAfterTheCompleteEntries) {
    Install("KIVO", "http.port=31415\n", "");
    // KIVO2 has only its service configuration, so reading its properties file fails.
    WriteFile(Installation("KIVO2") + "/conf/sym_service.conf", "");
    Install("KIVO3", "http.port=31416\n", "");
    WriteServices({{.name = "KIVO"}, {.name = "KIVO2"}, {.name = "KIVO3"}});

    try {
        LoadSYMDSInfos(fInstrumentation);
        ADD_FAILURE() << "the load went through";
    } catch (const FileOpenError& failure) {
        // The message gives the full path and the system's text for ENOENT.
        EXPECT_EQ(std::string(failure.what()),
                  "Impossible d'ouvrir le fichier \"" + Installation("KIVO2") +
                      "/conf/symmetric-server.properties\". " + std::strerror(ENOENT));
    }

    // The list holds all three services although the load stopped at the second. KIVO is complete,
    // KIVO2 has its name and folder with http_enable false, and KIVO3 is left empty.
    ASSERT_EQ(ListSYMDSInfos.size(), 3u);
    EXPECT_EQ(ListSYMDSInfos[0].http, 31415);
    EXPECT_TRUE(ListSYMDSInfos[0].http_enable);
    EXPECT_EQ(ListSYMDSInfos[1].ServiceName, "KIVO2");
    EXPECT_EQ(ListSYMDSInfos[1].Directory, Installation("KIVO2"));
    EXPECT_FALSE(ListSYMDSInfos[1].http_enable);
    EXPECT_EQ(ListSYMDSInfos[2].ServiceName, "");
    EXPECT_EQ(ListSYMDSInfos[2].http, 0);
}

TEST_F(LoadSYMDSInfosTest, AMissingServiceConfigurationStopsTheLoad) {
    // The properties exist but the service configuration does not, so the port already read stays
    // in the entry.
    WriteFile(Installation("KIVO") + "/conf/symmetric-server.properties", "http.port=31415\n");
    WriteServices({{.name = "KIVO"}});

    try {
        LoadSYMDSInfos(fInstrumentation);
        ADD_FAILURE() << "the load went through";
    } catch (const FileOpenError& failure) {
        EXPECT_EQ(std::string(failure.what()),
                  "Impossible d'ouvrir le fichier \"" + Installation("KIVO") +
                      "/conf/sym_service.conf\". " + std::strerror(ENOENT));
    }
    ASSERT_EQ(ListSYMDSInfos.size(), 1u);
    EXPECT_EQ(ListSYMDSInfos[0].http, 31415);
}

TEST_F(LoadSYMDSInfosTest, ACommandLineWithoutAConfigurationFolderStopsTheLoad) {
    // An empty path after init and a bare file name both leave no configuration folder.
    const std::string commandLines[] = {
        "\"/opt/kivo/jre/bin/java\" -jar \"/opt/kivo/lib/service-wrapper.jar\" init \"\"",
        "\"/opt/kivo/jre/bin/java\" -jar \"/opt/kivo/lib/service-wrapper.jar\" init \"sym.conf\"",
    };
    for (const std::string& commandLine : commandLines) {
        WriteServices({{.name = "KIVO", .commandLine = commandLine}});
        try {
            LoadSYMDSInfos(fInstrumentation);
            ADD_FAILURE() << commandLine;
        } catch (const InvalidPathError& failure) {
            EXPECT_STREQ(failure.what(), "Caractères non valides dans le chemin");
        }
        ASSERT_EQ(ListSYMDSInfos.size(), 1u);
        // The command line is stored before the path check fails, while both folders stay empty.
        EXPECT_EQ(ListSYMDSInfos[0].PathName, commandLine);
        EXPECT_EQ(ListSYMDSInfos[0].ConfigDir, "");
        EXPECT_EQ(ListSYMDSInfos[0].Directory, "");
    }
}

// Without the marker the text from the seventh character on names the file, which is reported
// as it stands, never looked up relative to the working folder.
TEST_F(LoadSYMDSInfosTest, ACommandLineWithoutTheInitMarkerNamesTheFileThatCannotBeOpened) {
    const std::string workingFolder = fDir.file("cwd");
    const std::string named = "kivo/jre/bin/java -jar /opt/kivo/lib/";
    // The named text exists as a real relative path under the working folder, so the load would
    // succeed if it looked the file up there.
    std::filesystem::create_directories(workingFolder + "/" + named);
    WriteFile(workingFolder + "/" + named + "symmetric-server.properties", "http.port=31415\n");
    WriteFile(workingFolder + "/" + named + "sym_service.conf", "");
    const std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(workingFolder);
    const std::string commandLine =
        "\"/opt/kivo/jre/bin/java\" -jar \"/opt/kivo/lib/service-wrapper.jar\" start";
    WriteServices({{.name = "KIVO", .commandLine = commandLine}});
    try {
        LoadSYMDSInfos(fInstrumentation);
        ADD_FAILURE() << "the load went through";
    } catch (const FileOpenError& failure) {
        EXPECT_STREQ(failure.what(),
                     "Impossible d'ouvrir le fichier \"kivo/jre/bin/java -jar "
                     "/opt/kivo/lib/symmetric-server.properties\". "
                     "La ligne de commande du service ne contient pas \" init \".");
    }
    // Restores the working folder for later tests.
    std::filesystem::current_path(previous);
    ASSERT_EQ(ListSYMDSInfos.size(), 1u);
    // ConfigDir holds that named folder, without the quotes of the command line, and no port was
    // read.
    EXPECT_EQ(ListSYMDSInfos[0].ConfigDir, named);
    EXPECT_EQ(ListSYMDSInfos[0].http, 0);
}

}  // namespace
