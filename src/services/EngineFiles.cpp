/*
 * Builds the global engine list from ListSYMDSInfos, so LoadDossierInfos must run after the
 * inventory load. Each service with an installation folder contributes one entry per *.properties
 * file in its "engines" folder. Each file is read as name=value lines for the engine name and the
 * db.url value. JdbcUrlToPath turns that URL into a database path.
 */
#include "services/EngineFiles.h"

#include <algorithm>
#include <string_view>

#include "platform/DirectorySearch.h"
#include "platform/Paths.h"
#include "services/NameValueFile.h"
#include "services/SymdsInventory.h"

std::vector<TDossierInfos> ListDossierInfos;

namespace {

constexpr std::string_view JdbcPrefix = "jdbc:interbase://";

// An entry carries no base identity at all: its numbers stay 0 like its texts stay empty.
TDossierInfos EngineEntry(const std::string& aServiceName, const std::string& aPropertiesFile) {
    TDossierInfos entry;
    entry.BAS_IDENT = 0;
    entry.ServiceName = aServiceName;
    entry.PropertiesFile = aPropertiesFile;
    return entry;
}

void LoadEnginesOf(const TSYMDSInfos& aService) {
    // Without an installation folder "engines" would name a folder of the working directory.
    if (aService.Directory.empty()) return;
    const std::string engines = platform::ChildPath(aService.Directory, "engines");
    for (const platform::DirectoryEntry& match :
         platform::FindDirectoryEntries(engines, "*.properties")) {
        // The entry is pushed before its file is read, and the reference taken next is filled in
        // place.
        ListDossierInfos.push_back(
            EngineEntry(aService.ServiceName, platform::ChildPath(engines, match.name)));
        TDossierInfos& entry = ListDossierInfos.back();
        const NameValueFile engine = ReadNameValueFile(entry.PropertiesFile);
        entry.Nom = engine.Value("engine.name");
        entry.DatabaseFile = JdbcUrlToPath(engine.Value("db.url"));
    }
}

}  // namespace

void LoadDossierInfos() {
    // Cleared first, so a reload never keeps entries of an earlier one, even when the inventory is
    // now empty.
    ListDossierInfos.clear();
    for (const TSYMDSInfos& service : ListSYMDSInfos) LoadEnginesOf(service);
}

std::string JdbcUrlToPath(const std::string& aUrl) {
    std::string url = aUrl;
    std::erase(url, '\\');
    if (!url.starts_with(JdbcPrefix)) return {};
    const std::string_view hostAndPath = std::string_view(url).substr(JdbcPrefix.size());
    const std::size_t slash = hostAndPath.find('/');
    // For "h:3050/d.fdb" slash is 6 and the result "d.fdb"; for "/d.fdb" slash is 0, no host, so
    // empty; "h:3050/" gives empty text as the path.
    if (slash == std::string_view::npos || slash == 0) return {};
    return std::string(hostAndPath.substr(slash + 1));
}
