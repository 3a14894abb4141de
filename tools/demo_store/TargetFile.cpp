/*
 * Turns the target into an absolute path, frees it before a build only when replacing is allowed,
 * and deletes a leftover file after a failed build.
 */
#include "TargetFile.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace demostore {

namespace fs = std::filesystem;

std::string absoluteDatabasePath(const std::string& path) {
    return fs::absolute(path).lexically_normal().string();
}

void clearTarget(const std::string& path, bool replace) {
    // symlink_status sees a link itself, so a link at the path is removed rather than its target.
    const fs::file_status status = fs::symlink_status(path);
    if (!fs::exists(status)) return;
    if (fs::is_directory(status)) throw std::runtime_error(path + " is a folder");
    if (!replace) throw std::runtime_error(path + " already exists (--force replaces it)");
    fs::remove(path);
}

void discardPartialDatabase(const std::string& path) {
    std::error_code error;
    if (fs::remove(path, error)) std::cerr << "removed the incomplete database " << path << '\n';
}

}  // namespace demostore
