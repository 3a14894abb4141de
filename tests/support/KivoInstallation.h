// A replication service installation laid out in a test folder: the service's entry in the
// system folder's services.ini, its configuration files and its engines folder.
#pragma once

#include <string>

namespace testsupport {

class KivoInstallation {
public:
    // Creates ROOT/KIVO with conf/ and engines/, and a services.ini entry for it in `system`.
    KivoInstallation(const std::string& root, const std::string& system,
                     const std::string& serviceName, const std::string& state);

    const std::string& directory() const { return fDirectory; }
    std::string enginesFolder() const { return fDirectory + "/engines"; }

    void writeEngine(const std::string& fileName, const std::string& engineName,
                     const std::string& group, const std::string& node);
    void setState(const std::string& state);

private:
    std::string fDirectory;
    std::string fServicesFile;
    std::string fServiceName;
};

}  // namespace testsupport
