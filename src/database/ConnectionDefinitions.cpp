/*
 * Builds connection definitions from a user and a database path, turns them into client
 * parameters, and keeps them in a list guarded by a mutex. A definition stores its settings as
 * ordered name/value pairs: Param returns the first value with a given name, and
 * ConnectionParamsOf reads the settings back by name. The registry looks names up from the front
 * and removes from the back.
 */
#include "database/ConnectionDefinitions.h"

#include <algorithm>

// Each separator starts a new piece: "a/b" gives "a" and "b", "a/" gives "a" and "", "/b" gives ""
// and "b"; when find returns npos, substr takes the rest of the text.
std::vector<std::string> SplitAt(const std::string& aText, char aSeparator) {
    std::vector<std::string> pieces;
    if (aText.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = aText.find(aSeparator, start);
        pieces.push_back(aText.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

namespace {

// Any other user gets an empty password, which makes MakeConnectionDef leave out both credentials.
std::string PasswordOf(const std::string& aUser) {
    if (aUser == "SYSDBA") return "sesamedb1";
    if (aUser == "TESSARO") return "wib6lex";
    return {};
}

}  // namespace

std::string ConnectionDef::Param(const std::string& aName) const {
    for (const auto& [name, value] : Params)
        if (name == aName) return value;
    return {};
}

ConnectionDef MakeConnectionDef(const std::string& aUser, const std::string& aFile) {
    std::string server = "localhost";
    std::string database = aFile;
    // "host/path" names a server; a path that starts with "/" is local, although the split
    // would also give two pieces for "/file.fdb".
    const std::vector<std::string> pieces = SplitAt(aFile, '/');
    // "srv/x.fdb" gives server srv and database x.fdb, while "srv/data/x.fdb" splits into three
    // pieces and stays a local path on localhost.
    if (pieces.size() == 2 && !pieces[0].empty()) {
        server = pieces[0];
        database = pieces[1];
    }
    ConnectionDef def;
    // The name keeps the whole aFile, server part included, so it equals the key the definition
    // was built for.
    def.Name = aUser + "@" + aFile;
    def.Params = {{"DriverID", "IB"},
                  {"Server", server},
                  {"Protocol", "TCPIP"},
                  {"Port", std::to_string(ib::DefaultPort)},
                  {"Database", database}};
    if (const std::string password = PasswordOf(aUser); !password.empty()) {
        def.Params.emplace_back("User_Name", aUser);
        def.Params.emplace_back("Password", password);
    }
    return def;
}

ib::ConnectionParams ConnectionParamsOf(const ConnectionDef& aDef) {
    ib::ConnectionParams params;
    params.server = aDef.Param("Server");
    // std::stoi throws when Port is absent or not a number; MakeConnectionDef always sets it.
    // Missing credentials come through as empty strings.
    params.port = std::stoi(aDef.Param("Port"));
    params.database = aDef.Param("Database");
    params.user = aDef.Param("User_Name");
    params.password = aDef.Param("Password");
    return params;
}

void ConnectionRegistry::Add(ConnectionDef aDef) {
    const std::lock_guard lock(fLock);
    const bool known = std::any_of(fDefs.begin(), fDefs.end(),
                                   [&](const ConnectionDef& d) { return d.Name == aDef.Name; });
    // A second definition under a known name is dropped without notice.
    if (!known) fDefs.push_back(std::move(aDef));
}

std::optional<ConnectionDef> ConnectionRegistry::Find(const std::string& aName) const {
    const std::lock_guard lock(fLock);
    for (const ConnectionDef& def : fDefs)
        if (def.Name == aName) return def;
    return std::nullopt;
}

void ConnectionRegistry::Remove(const std::string& aName) {
    const std::lock_guard lock(fLock);
    for (auto it = fDefs.rbegin(); it != fDefs.rend(); ++it) {
        if (it->Name == aName) {
            // std::next(it).base() is the forward iterator to the element it points at, so this
            // erases the last definition with that name; nothing changes when none matches.
            fDefs.erase(std::next(it).base());
            return;
        }
    }
}

std::size_t ConnectionRegistry::Count() const {
    const std::lock_guard lock(fLock);
    return fDefs.size();
}

std::vector<std::string> ConnectionRegistry::Names() const {
    const std::lock_guard lock(fLock);
    std::vector<std::string> names;
    for (const ConnectionDef& def : fDefs) names.push_back(def.Name);
    return names;
}
