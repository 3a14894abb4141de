// The engine files of every installed replication service: which engine replicates which
// database. The list is rebuilt whole by each load and kept until the next.
#pragma once

#include <string>
#include <vector>

#include "database/uKivo.Types.h"

// Services in inventory order, each one's engine files sorted by name. An entry sets
// ServiceName, PropertiesFile, Nom (the engine's name) and DatabaseFile, nothing else.
extern std::vector<TDossierInfos> ListDossierInfos;

// Rebuilds ListDossierInfos from ListSYMDSInfos as the last inventory load left it. An engine
// file that cannot be read raises FileOpenError; the entries before it stay, and its own
// entry holds ServiceName and PropertiesFile only.
void LoadDossierInfos();

// The database path of an engine's JDBC URL "jdbc:interbase://host:port/path", in which the
// engine file may escape every colon with a backslash: the text after the first "/" that
// follows host and port, so that "//srv/a.fdb" gives the absolute "/srv/a.fdb". Empty for
// another scheme, a missing host or an empty path.
std::string JdbcUrlToPath(const std::string& aUrl);
