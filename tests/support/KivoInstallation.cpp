/*
 * Lays out a replication service installation under a test root. The constructor creates the KIVO
 * folder with conf and engines, writes two configuration files and appends a service section to
 * services.ini in the system folder. writeEngine then adds engine property files, and setState
 * rewrites the State value of that same section.
 */
#include "KivoInstallation.h"

#include <filesystem>
#include <fstream>

#include "TestFiles.h"
#include "platform/linux/IniFile.h"

namespace testsupport {
KivoInstallation::KivoInstallation(const std::string& root, const std::string& system,
                                   const std::string& serviceName, const std::string& state)
    : fDirectory(root + "/KIVO"),
      fServicesFile(system + "/services.ini"),
      fServiceName(serviceName) {
    // create_directories also creates any missing parents, ROOT and ROOT/KIVO included, and leaves
    // folders that exist untouched.
    std::filesystem::create_directories(fDirectory + "/conf");
    std::filesystem::create_directories(fDirectory + "/engines");
    std::filesystem::create_directories(system);
    WriteFile(fDirectory + "/conf/symmetric-server.properties", "http.port=31415\n");
    WriteFile(fDirectory + "/conf/sym_service.conf",
              "wrapper.java.additional.1=-Dcom.sun.management.jmxremote.port=31418\n");
    // The file is opened for appending, so several installations can share one services.ini; a
    // second installation with the same service name adds a second section with that name.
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
    WriteFile(enginesFolder() + "/" + fileName,
              "engine.name=" + engineName + "\ngroup.id=" + group + "\nexternal.id=" + node + "\n");
}

void KivoInstallation::setState(const std::string& state) {
    platform::WriteIniValue(fServicesFile, fServiceName, "State", state);
}

}  // namespace testsupport
