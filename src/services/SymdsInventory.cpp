#include "services/SymdsInventory.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "platform/Paths.h"
#include "platform/text/Trimming.h"
#include "services/NameValueFile.h"
#include "services/UWMI.h"

std::vector<TSYMDSInfos> ListSYMDSInfos;

namespace {

constexpr const char* ServiceQuery =
    "SELECT Name, PathName, StartMode, State, Status FROM Win32_Service WHERE "
    "Description='Database Synchronization' AND StartMode<>'Disabled' ";

// The service wrapper's command line ends with: init "<configuration file>".
constexpr std::string_view ConfigFileMarker = "\" init \"";
constexpr std::size_t MarkerlessPathStart = 6;
constexpr std::string_view JmxAgentPortOption = "-Dcom.sun.management.jmxremote.port=";
constexpr std::size_t PortCharacters = 5;

// The path runs from the marker's closing quote to the end of the command line. Without the
// marker, the text from the seventh character on stands in for it, as the service's own
// tools read such a line; it names no configuration file, which the load then reports.
std::string ConfigFileOfCommandLine(const std::string& aCommandLine) {
    const std::size_t marker = aCommandLine.find(ConfigFileMarker);
    const std::size_t pathStart =
        marker == std::string::npos ? MarkerlessPathStart : marker + ConfigFileMarker.size() - 1;
    if (pathStart >= aCommandLine.size()) return {};
    std::string path =
        platform::TrimBlanksAndControls(std::string_view(aCommandLine).substr(pathStart));
    std::erase(path, '"');
    return path;
}

bool HasConfigFileMarker(const std::string& aCommandLine) {
    return aCommandLine.find(ConfigFileMarker) != std::string::npos;
}

// A file name may hold any byte but NUL here, so an empty folder is the one common fault.
std::string InstallationFolder(const std::string& aConfigDir) {
    if (aConfigDir.empty() || aConfigDir.find('\0') != std::string::npos)
        throw InvalidPathError("Caractères non valides dans le chemin");
    return platform::ParentFolder(aConfigDir);
}

void ReadServerSettings(TSYMDSInfos& aService) {
    const NameValueFile settings =
        ReadNameValueFile(aService.ConfigDir + "symmetric-server.properties");
    aService.http = NameValueInteger(settings.Value("http.port"), 0);
    aService.https = NameValueInteger(settings.Value("https.port"), 0);
    aService.jmxhttp = NameValueInteger(settings.Value("jmx.http.port"), 0);
    aService.http_enable = NameValueBoolean(settings.Value("http.enable"), true);
    aService.https_enable = NameValueBoolean(settings.Value("https.enable"), false);
}

// The five characters after the option are the port when they make a number, so a shorter
// port followed by another option on the same line gives 0.
std::int32_t PortAfter(const std::string& aValue, std::size_t aAt) {
    return NameValueInteger(aValue.substr(aAt, PortCharacters), 0);
}

// The wrapper numbers its extra options from 1 without gaps: the first missing number ends them.
void ReadJmxAgentPort(TSYMDSInfos& aService) {
    const NameValueFile configuration = ReadNameValueFile(aService.ConfigDir + "sym_service.conf");
    for (std::size_t n = 1;; ++n) {
        const std::string key = fmt::format("wrapper.java.additional.{}", n);
        if (!configuration.Has(key)) return;
        const std::string value = configuration.Value(key);
        const std::size_t option = value.find(JmxAgentPortOption);
        if (option != std::string::npos)
            aService.jmxagent = PortAfter(value, option + JmxAgentPortOption.size());
    }
}

std::string Cell(const T2DimStrArray& aTable, std::size_t aRow, std::size_t aColumn) {
    if (aRow >= aTable.size() || aColumn >= aTable[aRow].size()) return {};
    return aTable[aRow][aColumn];
}

void FillService(TSYMDSInfos& aService, const T2DimStrArray& aTable, std::size_t aRow) {
    aService.ServiceName = Cell(aTable, aRow, 1);
    aService.PathName = Cell(aTable, aRow, 2);
    aService.StartMode = Cell(aTable, aRow, 3);
    aService.State = Cell(aTable, aRow, 4);
    aService.Status = Cell(aTable, aRow, 5);
    aService.ConfigFile = ConfigFileOfCommandLine(aService.PathName);
    aService.ConfigDir = platform::ExtractFilePath(aService.ConfigFile);
    // Reading the stand-in path could open a file relative to the working folder and report
    // another installation's ports as this one's.
    if (!HasConfigFileMarker(aService.PathName))
        throw FileOpenError(aService.ConfigDir + "symmetric-server.properties",
                            "La ligne de commande du service ne contient pas \" init \".");
    aService.Directory = InstallationFolder(aService.ConfigDir);
    ReadServerSettings(aService);
    ReadJmxAgentPort(aService);
}

}  // namespace

// This platform's instrumentation needs no component runtime on the calling thread.
void LoadSYMDSInfos(platform::InstrumentationProvider& aProvider) {
    ListSYMDSInfos.clear();
    T2DimStrArray table;
    std::int32_t count = 0;
    std::string error;
    if (WmiQueryRows(aProvider, ".", "root\\CIMV2", "", "", ServiceQuery, table, count, error) <= 0)
        return;
    ListSYMDSInfos.resize(static_cast<std::size_t>(count));
    for (std::size_t row = 1; row <= ListSYMDSInfos.size(); ++row)
        FillService(ListSYMDSInfos[row - 1], table, row);
}
