#include "TempDir.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "orvanta-tests";
    std::filesystem::create_directories(root);
    ::chmod(root.c_str(), 0777);
    std::string pattern = (root / "XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    fPath = pattern;
    // The server runs as user firebird and must create and open files here.
    ::chmod(fPath.c_str(), 0777);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(fPath, ignored);
}

}  // namespace testsupport
