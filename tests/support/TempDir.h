// A fresh folder that the database server (running as its own user) can write, removed with
// everything in it when the object goes.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return fPath; }
    std::string file(const std::string& name) const { return fPath + "/" + name; }

private:
    std::string fPath;
};

}  // namespace testsupport
