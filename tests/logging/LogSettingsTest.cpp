/*
 * Checks how logging settings are built and persisted. The constructor derives the application
 * name, default configuration and storage files, and log folder from an executable path. readIni
 * fills every key from a file's Log section, with defaults for keys that are absent or not
 * numeric. saveIni writes the settings back in a form that readIni reads unchanged. The fixture
 * writes the configuration file into a temporary folder beside a pretended executable, so each
 * test reads its own file. The test that changes the environment restores it before asserting.
 */
#include "logging/LogSettings.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <tuple>

#include "TempDir.h"
#include "TestFiles.h"
#include "platform/FileReading.h"
#include "platform/PrivateProfile.h"

namespace {

using namespace logging;

auto Fields(const TLogServer& aServer) {
    // Ties name, host and port so that two servers compare as one tuple through std::tie's
    // equality.
    return std::tie(aServer.name, aServer.host, aServer.port);
}

void ExpectServers(const std::vector<TLogServer>& aActual,
                   const std::vector<TLogServer>& aExpected) {
    // The sizes are asserted first, so the loop never indexes past the shorter list. The message
    // numbers servers from 1, as the ini keys do.
    ASSERT_EQ(aActual.size(), aExpected.size());
    for (std::size_t i = 0; i < aActual.size(); ++i)
        EXPECT_EQ(Fields(aActual[i]), Fields(aExpected[i])) << "server " << i + 1;
}

// The settings of a program installed in a fresh folder, with the configuration aIni beside it.
class LogSettingsTest : public ::testing::Test {
protected:
    // Writes the given text as the default configuration file, then reads it through readIni with
    // an empty path, which falls back to that default file.
    TLogSettings Configured(const std::string& aIni) {
        testsupport::WriteFile(fDir.file("orvanta.ini"), aIni);
        TLogSettings settings = Installed();
        settings.readIni("");
        return settings;
    }
    // Places the pretended executable in the temporary folder, so every default file and folder
    // name lands there.
    TLogSettings Installed() const { return TLogSettings(fDir.file("orvanta"), "POSTE-01"); }

    testsupport::TempDir fDir;
};

TEST(LogSettingsNamesTest, DerivesItsNamesFromTheExecutable) {
    struct Case {
        std::string module;
        std::string app;
        std::string config;
        std::string storage;
        std::string logFolder;
    };
    // Only the last extension is dropped: a name with two extensions keeps the first. A dot in a
    // folder name such as v1.2 is not taken as an extension. The log folder is logs/ beside the
    // executable.
    const Case cases[] = {
        {"/opt/orvanta/orvanta", "orvanta", "/opt/orvanta/orvanta.ini",
         "/opt/orvanta/orvanta.log.tmp", "/opt/orvanta/logs/"},
        {"/opt/Outils/Orvanta.exe", "Orvanta", "/opt/Outils/Orvanta.ini",
         "/opt/Outils/Orvanta.log.tmp", "/opt/Outils/logs/"},
        {"/opt/v1.2/orvanta", "orvanta", "/opt/v1.2/orvanta.ini", "/opt/v1.2/orvanta.log.tmp",
         "/opt/v1.2/logs/"},
        {"/opt/orvanta.tar.gz", "orvanta.tar", "/opt/orvanta.tar.ini", "/opt/orvanta.tar.log.tmp",
         "/opt/logs/"},
    };
    for (const Case& c : cases) {
        const TLogSettings settings(c.module, "POSTE-01");
        EXPECT_EQ(settings.fApp, c.app) << c.module;
        EXPECT_EQ(settings.fDefaultConfigFileName, c.config) << c.module;
        EXPECT_EQ(settings.fDefaultStorageFileName, c.storage) << c.module;
        EXPECT_EQ(settings.fLogFilePath, c.logFolder) << c.module;
        EXPECT_EQ(settings.fHost, "POSTE-01");
    }
}

TEST(LogSettingsNamesTest, StartsFromTheRunningProgramWithItsDefaults) {
    // The default constructor uses the running test binary itself, so the expected app name is
    // that binary's name.
    const TLogSettings settings;
    EXPECT_EQ(settings.ModuleFileName, platform::RunningExecutablePath());
    EXPECT_EQ(settings.fApp, "logging_tests");
    EXPECT_EQ(settings.fHost, ComputerHostName());
    EXPECT_FALSE(settings.fHost.empty());
    EXPECT_EQ(settings.fLogFilePath, platform::ExecutableFolder() + "logs/");
    EXPECT_EQ(settings.fLogFileName, "log_{%APP}_{%INST}_{%DATE}.log");
    EXPECT_EQ(std::tie(settings.fInst, settings.fSrv, settings.fDoss, settings.fRef, settings.fMag),
              std::make_tuple("", "", "", "", ""));
    EXPECT_EQ(settings.fFreq, 86400);
    EXPECT_EQ(settings.fMinLogLevel, logInfo);
    EXPECT_EQ(settings.fMinSendLevel, logInfo);
    EXPECT_EQ(settings.fLogKeepDays, 7);
    EXPECT_EQ(settings.fMaxNewItems, 1000);
    EXPECT_EQ(settings.fMaxLogItems, 10000);
    EXPECT_FALSE(settings.fRelativPath);
    EXPECT_FALSE(settings.fConfigured);
    EXPECT_TRUE(settings.FSynchronized);
    EXPECT_EQ(settings.FFileLogFormat, 0x1FF1);
    EXPECT_TRUE(settings.fDeboublonage);
    EXPECT_FALSE(settings.fSendOnClose);
    EXPECT_EQ(settings.fFinalSendDelay, 5);
    EXPECT_TRUE(settings.Servers.empty());
    EXPECT_EQ(settings.CurrentServer, 0);
}

TEST_F(LogSettingsTest, WithoutAFileEveryKeyTakesItsDefault) {
    TLogSettings settings(fDir.file("orvanta"), "OLD-NAME");
    // The OLD-NAME host is replaced: with no host key, readIni asks for the computer's name again.
    // fConfigured becomes true even though no file exists.
    settings.readIni("");
    EXPECT_TRUE(settings.fConfigured);
    EXPECT_EQ(settings.fHost, ComputerHostName());  // asked again
    // With no file, one server is created, named logs, on the default monitor host at port 8080.
    ExpectServers(settings.Servers, {{"logs", DefaultMonitorHost(), 8080}});
    EXPECT_EQ(settings.fMinLogLevel, logInfo);
    EXPECT_EQ(settings.fMinSendLevel, logInfo);
    EXPECT_EQ(settings.fMaxNewItems, 1000);
    EXPECT_EQ(settings.fMaxLogItems, 10000);
    EXPECT_EQ(settings.fLogKeepDays, 7);
    EXPECT_FALSE(settings.fRelativPath);
    EXPECT_EQ(settings.fLogFilePath, fDir.path() + "/logs/");
    EXPECT_EQ(settings.fLogFileName, "log_{%APP}_{%INST}_{%DATE}.log");
    EXPECT_EQ(settings.fFreq, 86400);
    EXPECT_TRUE(settings.fDeboublonage);
}

TEST_F(LogSettingsTest, ReadsEveryKeyKeepingTheLowOrderBitsOfWideValues) {
    struct Case {
        std::string entry;
        std::function<std::int64_t(const TLogSettings&)> field;
        std::int64_t expected;
    };
    const auto minLog = [](const TLogSettings& s) { return s.fMinLogLevel; };
    const auto maxLog = [](const TLogSettings& s) { return s.fMaxLogItems; };
    const auto port = [](const TLogSettings& s) { return s.Servers.at(0).port; };
    // Numeric keys keep their low-order bits. In a byte field, 259 = 256+3 gives 3 and -1 gives
    // 255. In 16-bit fields, 65537 gives 1, 70000 − 65536 gives 4464, and port 65616 − 65536 gives
    // 80. Text that is not wholly a number, such as abc or 12x, leaves the default, and any
    // nonzero deboublonage reads as true.
    const Case cases[] = {
        {"minLogLevel=5", minLog, 5},
        {"minLogLevel=259", minLog, 3},
        {"minLogLevel=-1", minLog, 255},
        {"minLogLevel=abc", minLog, logInfo},  // not a number: absent
        {"minSendLevel=7", [](const TLogSettings& s) { return s.fMinSendLevel; }, 7},
        {"maxNewItems=65537", [](const TLogSettings& s) { return s.fMaxNewItems; }, 1},
        {"maxLogItems=70000", maxLog, 4464},
        {"maxLogItems=12x", maxLog, 10000},
        {"logKeepDays=-3", [](const TLogSettings& s) { return s.fLogKeepDays; }, -3},
        {"serverPort_1=65616", port, 80},
        {"frequence=-60", [](const TLogSettings& s) { return s.fFreq; }, -60},
        {"deboublonage=0", [](const TLogSettings& s) { return s.fDeboublonage; }, false},
        {"deboublonage=2", [](const TLogSettings& s) { return s.fDeboublonage; }, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.field(Configured("[Log]\r\n" + c.entry + "\r\n")), c.expected) << c.entry;

    // A configuration file without a byte-order mark is in the legacy single-byte code page.
    const TLogSettings texts = Configured("[LOG]\nHOST=caisse-3\nref=R 12\nMag=Cr\xE9teil\n");
    // Section and key names match in any letter case, and the byte \xE9 in the file comes back as
    // é in UTF-8.
    EXPECT_EQ(texts.fHost, "caisse-3");
    EXPECT_EQ(texts.fRef, "R 12");
    EXPECT_EQ(texts.fMag, "Créteil");
}

TEST_F(LogSettingsTest, SplitsTheLogFileNameIntoFolderAndTemplate) {
    struct Case {
        std::string name;
        bool relative;
        std::string folder;
        std::string fileTemplate;
    };
    // A relative folder is normalized, with .. cancelling the component before it, and is given a
    // ./ prefix unless it begins with a dot. An absolute folder is kept exactly as written, ..
    // included. The file template is always the part after the last slash.
    const Case cases[] = {
        {"logs/journal_{%DATE}.log", true, "./logs/", "journal_{%DATE}.log"},
        {"./logs/x.log", true, "./logs/", "x.log"},
        {"../journaux/x.log", true, "../journaux/", "x.log"},
        {"logs/../../j/./x.log", true, "../j/", "x.log"},
        {"x.log", true, "./", "x.log"},
        {".cache/x.log", true, ".cache/", "x.log"},  // already starts with a dot
        {"/var/log/orvanta/x.log", false, "/var/log/orvanta/", "x.log"},
        {"/var/log/../x.log", false, "/var/log/../", "x.log"},
    };
    for (const Case& c : cases) {
        const TLogSettings settings = Configured("[Log]\nlogFileName=" + c.name + "\n");
        EXPECT_EQ(settings.fRelativPath, c.relative) << c.name;
        EXPECT_EQ(settings.fLogFilePath, c.folder) << c.name;
        EXPECT_EQ(settings.fLogFileName, c.fileTemplate) << c.name;
    }
}

TEST_F(LogSettingsTest, FillsTheServersThatTheFileDoesNotDescribe) {
    const std::string monitor = DefaultMonitorHost();
    struct Case {
        std::string ini;
        std::vector<TLogServer> servers;
    };
    // nbServers sets the count, and any missing name, host or port takes logs, the default monitor
    // host or 8080. An empty host counts as absent, and keys beyond the count are ignored. Without
    // a numeric count, one server is described.
    const Case cases[] = {
        {"[Log]\nnbServers=0\n", {}},
        {"[Log]\nnbServers=2\nserverHost_2=mon2.example\n",
         {{"logs", monitor, 8080}, {"logs", "mon2.example", 8080}}},
        {"[Log]\nserverName_1=central\nserverHost_1=\nserverPort_1=81\nserverHost_2=unused\n",
         {{"central", monitor, 81}}},
        {"[Log]\nnbServers=x\nserverHost_1=10.0.0.9\n", {{"logs", "10.0.0.9", 8080}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        ExpectServers(Configured(c.ini).Servers, c.servers);
    }
}

TEST_F(LogSettingsTest, TheEnvironmentNamesTheDefaultMonitorHost) {
    const char* before = std::getenv("ORVANTA_LOG_MONITOR");
    // The string returned by getenv is copied before setenv runs, since a later setenv may
    // overwrite the storage it points to.
    const std::string saved = before ? before : "";
    ::setenv("ORVANTA_LOG_MONITOR", "monitor.test", 1);
    ExpectServers(Configured("[Log]\nnbServers=1\n").Servers, {{"logs", "monitor.test", 8080}});
    ::setenv("ORVANTA_LOG_MONITOR", "", 1);
    // An empty variable falls back to a built-in host, which must be non-empty and differ from the
    // test value. The variable's first value, or its absence, is restored before the checks.
    const std::string builtIn = DefaultMonitorHost();
    before ? ::setenv("ORVANTA_LOG_MONITOR", saved.c_str(), 1) : ::unsetenv("ORVANTA_LOG_MONITOR");
    EXPECT_NE(builtIn, "monitor.test");
    EXPECT_FALSE(builtIn.empty());
}

TEST_F(LogSettingsTest, ANegativeServerCountIsRefusedAfterTheHost) {
    // readIni throws range_error at the negative count. The host is already applied by then, while
    // the servers, minLogLevel, Ref and fConfigured keep their earlier values.
    testsupport::WriteFile(fDir.file("orvanta.ini"),
                           "[Log]\nhost=caisse-9\nnbServers=-1\nminLogLevel=6\nRef=R1\n");
    TLogSettings settings = Installed();
    settings.Servers = {{"kept", "kept.example", 9000}};
    EXPECT_THROW(settings.readIni(""), std::range_error);
    EXPECT_EQ(settings.fHost, "caisse-9");
    ExpectServers(settings.Servers, {{"kept", "kept.example", 9000}});
    EXPECT_EQ(settings.fMinLogLevel, logInfo);
    EXPECT_EQ(settings.fRef, "");
    EXPECT_FALSE(settings.fConfigured);
}

TEST_F(LogSettingsTest, WhatIsSavedReadsBackTheSame) {
    const std::string path = fDir.file("other.ini");
    // The target file already holds a host, an unknown key and another section, and saving must
    // keep all three. The three logFileName forms cover a relative path with .., an absolute path
    // and a bare name.
    testsupport::WriteFile(path, "[Log]\r\nhost=kept-host\r\nextra=1\r\n[Else]\r\nk=v\r\n");
    for (const std::string& logFileName : {std::string("../journaux/j_{%DATE}.log"),
                                           fDir.file("abs/j.log"), std::string("x.log")}) {
        SCOPED_TRACE(logFileName);
        TLogSettings saved = Installed();
        testsupport::WriteFile(fDir.file("orvanta.ini"), "[Log]\nlogFileName=" + logFileName);
        saved.readIni("");
        saved.Servers = {{"central", "mon.example", 8081}, {"backup", "10.1.2.3", 65535}};
        saved.fMinLogLevel = logWarning;
        saved.fMinSendLevel = logDebug;
        saved.fMaxNewItems = 12;
        saved.fMaxLogItems = 65535;
        saved.fLogKeepDays = 0;
        saved.fFreq = -1;
        saved.fRef = "Réf 1";
        saved.fMag = "Magasin €";
        saved.saveIni(path);

        TLogSettings read = Installed();
        // With an explicit path, readIni reads that file instead of the default one, so the host
        // comes from that file's own key.
        read.readIni(path);
        ExpectServers(read.Servers, saved.Servers);
        EXPECT_EQ(std::tie(read.fMinLogLevel, read.fMinSendLevel, read.fMaxNewItems,
                           read.fMaxLogItems, read.fLogKeepDays, read.fFreq),
                  std::tie(saved.fMinLogLevel, saved.fMinSendLevel, saved.fMaxNewItems,
                           saved.fMaxLogItems, saved.fLogKeepDays, saved.fFreq));
        EXPECT_EQ(std::tie(read.fRelativPath, read.fLogFilePath, read.fLogFileName),
                  std::tie(saved.fRelativPath, saved.fLogFilePath, saved.fLogFileName));
        EXPECT_EQ(std::tie(read.fRef, read.fMag), std::tie(saved.fRef, saved.fMag));
        EXPECT_EQ(read.fHost, "kept-host");
    }
    const platform::PrivateProfile file = platform::PrivateProfile::Load(path);
    // Existing keys keep their place, and new keys follow in saveIni's order, with a name, host
    // and port for each server. saveIni itself never writes host.
    EXPECT_EQ(file.KeyNames("Log"),
              (std::vector<std::string>{"host", "extra", "nbServers", "serverName_1",
                                        "serverHost_1", "serverPort_1", "serverName_2",
                                        "serverHost_2", "serverPort_2", "minLogLevel",
                                        "minSendLevel", "maxNewItems", "maxLogItems",
                                        "logKeepDays", "logFileName", "frequence", "Ref", "Mag"}));
    EXPECT_EQ(file.ReadString("Else", "k", ""), "v");
}

TEST_F(LogSettingsTest, SavesIntoTheDefaultFileAndPassesWriteErrorsOn) {
    TLogSettings settings = Installed();
    settings.Servers = {};
    settings.saveIni("");
    // An empty path saves into the default file beside the executable. With no servers only
    // nbServers=0 is written, levels appear as numbers (logInfo as 3), lines end in CR LF, and
    // logFileName joins the folder and the template.
    EXPECT_EQ(platform::ReadWholeFile(fDir.file("orvanta.ini")),
              "[Log]\r\nnbServers=0\r\nminLogLevel=3\r\nminSendLevel=3\r\nmaxNewItems=1000\r\n"
              "maxLogItems=10000\r\nlogKeepDays=7\r\nlogFileName=" +
                  fDir.path() +
                  "/logs/log_{%APP}_{%INST}_{%DATE}.log\r\nfrequence=86400\r\nRef=\r\nMag=\r\n");
    // A folder that does not exist makes the write fail, and that error reaches the caller as an
    // exception.
    EXPECT_ANY_THROW(settings.saveIni(fDir.file("missing/folder/orvanta.ini")));
}

}  // namespace
