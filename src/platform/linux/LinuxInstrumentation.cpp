/*
 * Connects WQL callers to two classes read from the local system. ConnectServer accepts only this
 * machine, the default namespace and no credentials. It then builds a LocalConnection holding the
 * operating-system class and a service class fed from the services file. Each query parses the
 * WQL, finds the class by name ignoring case and filters that class's freshly read instances. An
 * unknown class name raises InstrumentationError.
 */
#include "platform/linux/LinuxInstrumentation.h"

#include <algorithm>
#include <utility>

#include "platform/LocalMachine.h"
#include "platform/linux/LinuxInstrumentationOperatingSystem.h"
#include "platform/linux/LinuxInstrumentationQuery.h"
#include "platform/linux/LinuxInstrumentationService.h"
#include "platform/linux/LinuxInstrumentationWql.h"
#include "platform/text/TextCase.h"

namespace platform {
namespace {

// WMI writes namespaces with either slash; an empty one is the default, root\CIMV2.
bool isDefaultNamespace(std::string nameSpace) {
    // Example: "root/cimv2" becomes "root\cimv2", which matches when letter case is ignored.
    std::replace(nameSpace.begin(), nameSpace.end(), '/', '\\');
    return nameSpace.empty() || SameTextIgnoringCase(nameSpace, "root\\CIMV2");
}

class LocalConnection : public InstrumentationConnection {
public:
    explicit LocalConnection(const std::string& servicesFile)
        : fClasses{OperatingSystemClass(), ServiceClass(servicesFile)} {}

    CimObjectSet ExecQuery(const std::string& wql) override {
        const WqlQuery query = ParseWql(wql);
        return SelectInstances(classNamed(query.className), query);
    }

    CimObjectSet InstancesOf(const std::string& className) override {
        return classNamed(className).readInstances();
    }

private:
    const CimClass& classNamed(const std::string& name) const {
        for (const CimClass& candidate : fClasses)
            if (SameTextIgnoringCase(candidate.name, name)) return candidate;
        // ExecQuery has already parsed the WQL by this point, so a well-formed query on an unknown
        // class fails here, before any instance is read.
        throw InstrumentationError("Classe non valide : " + name);
    }

    const std::vector<CimClass> fClasses;
};

}  // namespace

LinuxInstrumentation::LinuxInstrumentation(std::string aServicesFile)
    : fServicesFile(std::move(aServicesFile)) {}

std::unique_ptr<InstrumentationConnection> LinuxInstrumentation::ConnectServer(
    const std::string& computer, const std::string& nameSpace, const std::string& user,
    const std::string& password) {
    if (!IsLocalMachine(computer))
        throw InstrumentationError("Le serveur RPC n'est pas disponible : " + computer);
    if (!isDefaultNamespace(nameSpace))
        throw InstrumentationError("Espace de noms non valide : " + nameSpace);
    // Both the user and the password must be empty; either one alone is refused.
    if (!user.empty() || !password.empty())
        throw InstrumentationError(
            "Les informations d'identification de l'utilisateur ne peuvent pas être utilisées "
            "pour les connexions locales");
    // Each connection builds its own class list from the services file path kept by the provider.
    return std::make_unique<LocalConnection>(fServicesFile);
}

}  // namespace platform
