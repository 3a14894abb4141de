// The shared Firebird server that the test command starts. Tests that need it down stop it
// through the same script and must run alone (RUN_SERIAL), since every other database test
// needs it up.
#pragma once

#include <string>

#include "platform/ib/InterBaseClient.h"

namespace testsupport {

inline const std::string SysdbaUser = "SYSDBA";
inline const std::string SysdbaPassword = "sesamedb1";
inline const std::string TessaroUser = "TESSARO";
inline const std::string TessaroPassword = "wib6lex";

ib::ConnectionParams sysdbaParams(const std::string& databasePath);

// Stops the server for the lifetime of the object and starts it again afterwards.
class ServerStopped {
public:
    ServerStopped();
    ~ServerStopped();
    ServerStopped(const ServerStopped&) = delete;
    ServerStopped& operator=(const ServerStopped&) = delete;
};

}  // namespace testsupport
