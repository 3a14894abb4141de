/*
 * Lays test files out on disk: WriteFile creates the missing parent folders through MakeFolder,
 * then replaces the file's whole contents.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

void WriteFile(const std::string& aPath, const std::string& aBytes) {
    MakeFolder(std::filesystem::path(aPath).parent_path().string());
    std::ofstream file(aPath, std::ios::binary | std::ios::trunc);
    file << aBytes;
    // A failed open or write leaves the stream failed, so this one check catches both.
    if (!file.flush()) throw std::runtime_error("cannot write " + aPath);
}

void MakeFolder(const std::string& aPath) {
    std::filesystem::create_directories(aPath);
}

}  // namespace testsupport
