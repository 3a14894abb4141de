// The settings of the logging facility: the values it starts with, the names it derives from the
// executable's path, its monitor servers, and the "Log" section of an ini file that readIni reads
// and saveIni writes. Texts are in the program's UTF-8; the producers bring them to the items'
// single-byte code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "logging/LogItem.h"

namespace logging {

struct TLogServer {
    std::string name;
    std::string host;
    std::uint16_t port = 0;
};

// The monitor host of servers whose entry names none: ORVANTA_LOG_MONITOR, or the maker's
// host built into the program.
std::string DefaultMonitorHost();

// This computer's name as the sockets library gives it, at most 100 characters; empty when the
// library cannot tell.
std::string ComputerHostName();

// Date, server, module, dossier, reference, store, key, value, level and count.
inline constexpr TLogElements DefaultFileLogFormat =
    ElementBit(elDate) | ElementBit(elSrv) | ElementBit(elMdl) | ElementBit(elDos) |
    ElementBit(elRef) | ElementBit(elMag) | ElementBit(elKey) | ElementBit(elValue) |
    ElementBit(elLevel) | ElementBit(elNb);

struct TLogSettings {
    // From the running executable and this computer; reads nothing from disk.
    TLogSettings();
    TLogSettings(const std::string& aModuleFileName, const std::string& aComputerHostName);

    // Reads the "Log" section of aFileName, or of fDefaultConfigFileName when it is empty; a
    // missing file or key leaves the default. A negative "nbServers" fails with
    // std::range_error once "host" is read, keeping every later setting and fConfigured.
    void readIni(const std::string& aFileName);
    // Writes the settings that readIni reads back ("host" and "deboublonage" excepted) into the
    // "Log" section, leaving its other keys and the other sections alone.
    void saveIni(const std::string& aFileName) const;

    std::string ModuleFileName;  // the executable whose folder relative log folders start from

    std::string fHost;
    std::string fApp;
    std::string fInst;
    std::string fSrv;
    std::string fDoss;
    std::string fRef;
    std::string fMag;
    std::int32_t fFreq = 86400;
    TLogLevel fMinLogLevel = logInfo;
    TLogLevel fMinSendLevel = logInfo;
    std::int32_t fLogKeepDays = 7;  // 0 or less keeps every log file
    std::uint16_t fMaxNewItems = 1000;
    std::uint16_t fMaxLogItems = 10000;
    bool fRelativPath = false;  // fLogFilePath starts from the executable's folder
    std::string fLogFilePath;   // with its trailing delimiter
    std::string fLogFileName = "log_{%APP}_{%INST}_{%DATE}.log";
    std::string fDefaultConfigFileName;
    std::string fDefaultStorageFileName;
    bool fConfigured = false;
    bool FSynchronized = true;
    TLogElements FFileLogFormat = DefaultFileLogFormat;
    bool fDeboublonage = true;
    bool fSendOnClose = false;
    std::int32_t fFinalSendDelay = 5;  // seconds
    std::vector<TLogServer> Servers;
    std::int32_t CurrentServer = 0;
};

}  // namespace logging
