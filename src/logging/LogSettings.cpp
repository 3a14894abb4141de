/*
 * Builds the logging settings from the executable's path and this computer's name, then overlays
 * the "Log" section of an ini file and writes that section back. The constructor derives the
 * application name, the default log folder and the ini and storage file names from the module
 * path. readIni replaces fields one by one, each key falling back to the field's present value,
 * and rebuilds the server list and the log folder. saveIni writes each key with its own profile
 * write. A log folder read as relative is kept relative to the executable's folder, so saving and
 * then reading again gives the same folder.
 */
#include "logging/LogSettings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/Paths.h"
#include "platform/PrivateProfile.h"

namespace logging {
namespace {

using platform::PrivateProfile;

constexpr const char* Section = "Log";
// The maker's log monitor, for servers that the configuration does not place elsewhere.
constexpr const char* MakerMonitorHost = "monitor.orvanta.invalid";
constexpr const char* DefaultServerName = "logs";
constexpr std::int32_t DefaultServerPort = 8080;
constexpr std::size_t HostNameBufferSize = 101;

// The extension starts at the last "." of the file name; a name without one gets aExtension
// appended.
std::string WithExtension(const std::string& aPath, const std::string& aExtension) {
    const std::size_t dot = aPath.rfind('.');
    const std::size_t delimiter = aPath.rfind(platform::PathDelimiter);
    // A dot before the last delimiter belongs to a folder. Taking / as the delimiter,
    // "/opt/my.d/run" with ".ini" gives "/opt/my.d/run.ini", while "/opt/app/run.bin" gives
    // "/opt/app/run.ini".
    if (dot == std::string::npos || (delimiter != std::string::npos && dot < delimiter))
        return aPath + aExtension;
    return aPath.substr(0, dot) + aExtension;
}

// The folder that aName, relative to aBaseFolder, lies in, as a path relative to aBaseFolder
// that starts with "." and ends with the delimiter. The paths are taken lexically: a link
// inside them is not followed.
std::string RelativeFolder(const std::string& aBaseFolder, const std::string& aName) {
    namespace fs = std::filesystem;
    // Both paths lose their trailing delimiter so that lexically_relative compares the same
    // elements. With base "/opt/app/" and name "./logs/x.log", folder is "/opt/app/logs" and
    // relative is "logs".
    const fs::path base =
        platform::ExcludeTrailingPathDelimiter(fs::path(aBaseFolder).lexically_normal().string());
    const std::string full = fs::path(aBaseFolder + aName).lexically_normal().string();
    const fs::path folder = platform::ExcludeTrailingPathDelimiter(platform::ExtractFilePath(full));
    std::string relative = folder.lexically_relative(base).string();
    // A file directly in the base folder yields "."; the result for it is "./".
    if (relative == ".") relative.clear();
    // A folder below the base gets "./" in front, so "logs" becomes "./logs/". A folder above it
    // keeps its leading "..", so "../x.log" gives "../".
    if (!relative.starts_with('.')) relative = std::string(".") + platform::PathDelimiter + relative;
    return platform::IncludeTrailingPathDelimiter(relative);
}

void ApplyLogFileName(TLogSettings& aSettings, const std::string& aName) {
    // Only a name starting with the delimiter is absolute; any other, such as "logs/x.log", is
    // placed under the executable's folder.
    aSettings.fRelativPath = !aName.starts_with(platform::PathDelimiter);
    aSettings.fLogFilePath =
        aSettings.fRelativPath
            ? RelativeFolder(platform::ExtractFilePath(aSettings.ModuleFileName), aName)
            : platform::ExtractFilePath(aName);
    aSettings.fLogFileName = platform::ExtractFileName(aName);
}

TLogServer ReadServer(const PrivateProfile& aFile, const std::string& aNumber) {
    TLogServer server;
    server.name = aFile.ReadString(Section, "serverName_" + aNumber, DefaultServerName);
    server.host = aFile.ReadString(Section, "serverHost_" + aNumber, "");
    // A missing key and an empty value both fall to the default monitor host.
    if (server.host.empty()) server.host = DefaultMonitorHost();
    // Port values beyond 16 bits keep their low bits, so 70000 becomes 4464.
    server.port = static_cast<std::uint16_t>(
        aFile.ReadInteger(Section, "serverPort_" + aNumber, DefaultServerPort));
    return server;
}

std::vector<TLogServer> ReadServers(const PrivateProfile& aFile) {
    // A missing key gives one server with the default name, monitor host and port 8080; a count of
    // 0 gives no servers.
    const std::int32_t count = aFile.ReadInteger(Section, "nbServers", 1);
    if (count < 0)
        throw std::range_error("Nombre de serveurs de log négatif : " + std::to_string(count));
    std::vector<TLogServer> servers;
    for (std::int32_t n = 1; n <= count; ++n) servers.push_back(ReadServer(aFile, std::to_string(n)));
    return servers;
}

// Values wider than their setting keep their low-order bits.
TLogLevel ReadLevel(const PrivateProfile& aFile, const std::string& aKey, TLogLevel aCurrent) {
    // For example, 260 read for a level becomes 4.
    return static_cast<TLogLevel>(static_cast<std::uint8_t>(aFile.ReadInteger(Section, aKey, aCurrent)));
}

std::uint16_t ReadWord(const PrivateProfile& aFile, const std::string& aKey,
                       std::uint16_t aCurrent) {
    return static_cast<std::uint16_t>(aFile.ReadInteger(Section, aKey, aCurrent));
}

void WriteEntry(const std::string& aFileName, const std::string& aKey, const std::string& aValue) {
    platform::WritePrivateProfileString(aFileName, Section, aKey, aValue);
}

void WriteEntry(const std::string& aFileName, const std::string& aKey, std::int64_t aValue) {
    WriteEntry(aFileName, aKey, std::to_string(aValue));
}

}  // namespace

std::string DefaultMonitorHost() {
    const char* configured = std::getenv("ORVANTA_LOG_MONITOR");
    // A variable set to the empty text counts as unset.
    return configured && *configured ? configured : MakerMonitorHost;
}

std::string ComputerHostName() {
    // The buffer starts zeroed and gethostname gets one byte less than its size, so a name cut at
    // 100 characters still ends in a zero.
    char name[HostNameBufferSize] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

TLogSettings::TLogSettings() : TLogSettings(platform::RunningExecutablePath(), ComputerHostName()) {}

TLogSettings::TLogSettings(const std::string& aModuleFileName,
                           const std::string& aComputerHostName)
    : ModuleFileName(aModuleFileName),
      fHost(aComputerHostName),
      fApp(platform::ExtractFileName(WithExtension(aModuleFileName, ""))),
      fLogFilePath(platform::ExtractFilePath(aModuleFileName) + "logs" + platform::PathDelimiter),
      fDefaultConfigFileName(WithExtension(aModuleFileName, ".ini")),
      fDefaultStorageFileName(WithExtension(aModuleFileName, ".log.tmp")) {}

void TLogSettings::readIni(const std::string& aFileName) {
    const PrivateProfile file =
        PrivateProfile::Load(aFileName.empty() ? fDefaultConfigFileName : aFileName);
    // A missing "host" falls back to this computer's name, not to the value fHost held before.
    fHost = file.ReadString(Section, "host", ComputerHostName());
    Servers = ReadServers(file);
    fMinLogLevel = ReadLevel(file, "minLogLevel", fMinLogLevel);
    fMinSendLevel = ReadLevel(file, "minSendLevel", fMinSendLevel);
    fMaxNewItems = ReadWord(file, "maxNewItems", fMaxNewItems);
    fMaxLogItems = ReadWord(file, "maxLogItems", fMaxLogItems);
    fLogKeepDays = file.ReadInteger(Section, "logKeepDays", fLogKeepDays);
    // The default is the current full path, so a missing key derives the same folder and
    // fRelativPath again.
    ApplyLogFileName(*this, file.ReadString(Section, "logFileName", fLogFilePath + fLogFileName));
    fRef = file.ReadString(Section, "Ref", fRef);
    fMag = file.ReadString(Section, "Mag", fMag);
    fFreq = file.ReadInteger(Section, "frequence", fFreq);
    fDeboublonage = file.ReadBool(Section, "deboublonage", fDeboublonage);
    // Set only when every read above has succeeded.
    fConfigured = true;
}

void TLogSettings::saveIni(const std::string& aFileName) const {
    const std::string& fileName = aFileName.empty() ? fDefaultConfigFileName : aFileName;
    // Servers are numbered from 1, as ReadServers reads them back.
    WriteEntry(fileName, "nbServers", std::int64_t(Servers.size()));
    for (std::size_t n = 1; n <= Servers.size(); ++n) {
        const TLogServer& server = Servers[n - 1];
        WriteEntry(fileName, "serverName_" + std::to_string(n), server.name);
        WriteEntry(fileName, "serverHost_" + std::to_string(n), server.host);
        WriteEntry(fileName, "serverPort_" + std::to_string(n), server.port);
    }
    // Levels are written as their numbers, which ReadLevel cuts back to a byte on reading.
    WriteEntry(fileName, "minLogLevel", fMinLogLevel);
    WriteEntry(fileName, "minSendLevel", fMinSendLevel);
    WriteEntry(fileName, "maxNewItems", fMaxNewItems);
    WriteEntry(fileName, "maxLogItems", fMaxLogItems);
    WriteEntry(fileName, "logKeepDays", fLogKeepDays);
    WriteEntry(fileName, "logFileName", fLogFilePath + fLogFileName);
    WriteEntry(fileName, "frequence", fFreq);
    WriteEntry(fileName, "Ref", fRef);
    WriteEntry(fileName, "Mag", fMag);
}

}  // namespace logging
