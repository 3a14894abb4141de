#include "KivoInstallation.h"

#include <filesystem>
#include <fstream>

#include "platform/linux/IniFile.h"

namespace testsupport {
namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

KivoInstallation::KivoInstallation(const std::string& root, const std::string& system,
                                   const std::string& serviceName, const std::string& state)
    : fDirectory(root + "/KIVO"),
      fServicesFile(system + "/services.ini"),
      fServiceName(serviceName) {
    std::filesystem::create_directories(fDirectory + "/conf");
    std::filesystem::create_directories(fDirectory + "/engines");
    std::filesystem::create_directories(system);
    writeText(fDirectory + "/conf/symmetric-server.properties", "http.port=31415\n");
    writeText(fDirectory + "/conf/sym_service.conf",
              "wrapper.java.additional.1=-Dcom.sun.management.jmxremote.port=31418\n");
    std::ofstream(fServicesFile, std::ios::binary | std::ios::app)
        << "[" << serviceName << "]\n"
        << "Description=Database Synchronization\n"
        << "PathName=\"" << fDirectory << "/bin/sym_service\" init \"" << fDirectory
        << "/conf/sym_service.conf\"\n"
        << "StartMode=Auto\n"
        << "State=" << state << "\n"
        << "Status=OK\n";
}

void KivoInstallation::writeEngine(const std::string& fileName, const std::string& engineName,
                                   const std::string& group, const std::string& node) {
    writeText(enginesFolder() + "/" + fileName,
              "engine.name=" + engineName + "\ngroup.id=" + group + "\nexternal.id=" + node + "\n");
}

void KivoInstallation::setState(const std::string& state) {
    platform::WriteIniValue(fServicesFile, fServiceName, "State", state);
}

}  // namespace testsupport
