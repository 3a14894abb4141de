// The program's questions to the machine's management instrumentation: one question answered
// as a table of text, the text of one typed value, and the process-wide environment record
// that start-up fills with the operating-system facts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Instrumentation.h"
#include "platform/LocaleSettings.h"

// Row 0: "Instance" then the property names; row r: r then the r-th instance's values.
using T2DimStrArray = std::vector<std::vector<std::string>>;

// Runs aQuery through aProvider, a WQL text when it begins with upper-case "SELECT" and a class
// name otherwise. Returns the number of property columns, 0 when nothing matched, or -1 with
// the failure's message in aError; it never raises. aResult and aInstanceCount mean something
// only when the result is positive.
std::int32_t WmiQueryRows(platform::InstrumentationProvider& aProvider,
                          const std::string& aComputer, const std::string& aNameSpace,
                          const std::string& aUser, const std::string& aPassword,
                          const std::string& aQuery, T2DimStrArray& aResult,
                          std::int32_t& aInstanceCount, std::string& aError);

// "NULL" for a null value, else the text of its kind: decimal integers, reals in general format
// with the locale's decimal separator, "True"/"False", strings and date-times as delivered,
// fixed texts for embedded objects and characters, empty text for unknown types. The elements
// of an array are joined with "|". Fails for an array of reals or a value unlike its CIM type.
std::string WmiValueText(
    const platform::CimProperty& aProperty,
    const std::string& aDecimalSeparator = platform::CurrentLocaleSeparators().decimal);

struct TOSInfos {
    std::string BuildNumber;
    std::string Caption;
    std::string CSDVersion;
    std::string CSName;
    std::string FreePhysicalMemory;
    std::string FreeSpaceInPagingFiles;
    std::string FreeVirtualMemory;
    std::string LastBootUptime;
    std::string LocalDateTime;
    std::string OSArchitecture;  // never asked for
    std::string Version;
};

// The environment of the provisioning operations, filled once at start.
struct TVGSE {
    TOSInfos OSInfos;
    std::string PublicIP;
    std::string HostName;
    std::string ExePath;  // with a trailing path delimiter
    std::string Javaversion;
    std::string JavaPath;
    bool Lock = false;
    std::string KIVO_PATHDIR;
    std::string KIVO_PATHBASES;
    std::int32_t KIVO_PORTS = 0;
    std::string KIVO_BackupRozi_Ini;

    // Start-up goes on whatever the instrumentation says: the facts it cannot read stay empty.
    void Init(platform::InstrumentationProvider& aProvider);
};

extern TVGSE VGSE;
