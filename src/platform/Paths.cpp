/*
 * Splits and joins paths with the platform delimiter by plain string searches, without touching
 * the file system.
 */
#include "platform/Paths.h"

#include <algorithm>

namespace platform {

std::string ExtractFileName(const std::string& path) {
    const std::size_t at = path.find_last_of(PathDelimiter);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFileNameOfAnyPlatform(const std::string& path) {
    // Example: C:\db\x.fdb and C:x.fdb both give "x.fdb".
    const std::size_t at = path.find_last_of("/\\:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string ExtractFilePath(const std::string& path) {
    const std::size_t at = path.find_last_of(PathDelimiter);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& folder) {
    if (folder.empty() || folder.back() == PathDelimiter) return folder;
    return folder + PathDelimiter;
}

std::string ExcludeTrailingPathDelimiter(std::string folder) {
    while (folder.size() > 1 && folder.back() == PathDelimiter) folder.pop_back();
    return folder;
}

std::string ParentFolder(const std::string& path) {
    const std::string entry = ExcludeTrailingPathDelimiter(path);
    const std::size_t last = entry.rfind(PathDelimiter);
    if (last == std::string::npos) return {};
    // Keeping at least one character keeps the root: "/usr/lib/" gives "/usr", "/usr" gives "/",
    // and "/" gives "/" itself.
    return ExcludeTrailingPathDelimiter(entry.substr(0, std::max<std::size_t>(last, 1)));
}

std::string ChildPath(const std::string& folder, const std::string& name) {
    return IncludeTrailingPathDelimiter(folder) + name;
}

std::string ExecutableFolder() {
    return ExtractFilePath(RunningExecutablePath());
}

}  // namespace platform
