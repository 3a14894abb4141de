// Named connection definitions: how a connection key ("USER@path") reaches its database.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ib/InterBaseClient.h"

struct ConnectionDef {
    std::string Name;
    std::string DriverName = "IB";
    std::vector<std::pair<std::string, std::string>> Params;  // in registration order

    std::string Param(const std::string& aName) const;  // empty when absent
};

// The pieces of aText between the separators; none for an empty text.
std::vector<std::string> SplitAt(const std::string& aText, char aSeparator);

// The definition for aUser working on aFile: server and path split at "/", credentials only
// for the two users the tool knows.
ConnectionDef MakeConnectionDef(const std::string& aUser, const std::string& aFile);

ib::ConnectionParams ConnectionParamsOf(const ConnectionDef& aDef);

// Shared by the window and the workers, so every operation takes the lock.
class ConnectionRegistry {
public:
    // Keeps the definition already registered under the same name: both derive from the name
    // alone, so two threads registering one key at once end with one definition.
    void Add(ConnectionDef aDef);
    std::optional<ConnectionDef> Find(const std::string& aName) const;  // first match
    void Remove(const std::string& aName);                              // last match only
    std::size_t Count() const;
    std::vector<std::string> Names() const;

private:
    mutable std::mutex fLock;
    std::vector<ConnectionDef> fDefs;
};
