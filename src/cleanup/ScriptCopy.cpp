#include "cleanup/ScriptCopy.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "platform/Paths.h"

namespace cleanup {
namespace {

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

[[noreturn]] void ThrowFileError(const std::string& aPath) {
    throw std::system_error(errno, std::generic_category(), aPath);
}

FileHandle OpenFile(const std::string& aPath, const char* aMode) {
    FileHandle file(std::fopen(aPath.c_str(), aMode), &std::fclose);
    if (!file) ThrowFileError(aPath);
    return file;
}

}  // namespace

std::string ExecutableFolder() {
    const std::string executable = platform::RunningExecutablePath();
    const std::size_t slash = executable.rfind(platform::PathDelimiter);
    return slash == std::string::npos ? std::string() : executable.substr(0, slash);
}

std::string ScriptCopyPath(const std::string& aFolder) {
    return aFolder + platform::PathDelimiter + std::string(ScriptCopyName);
}

void ReplaceFile(const std::string& aPath, const std::string& aBytes) {
    if (std::remove(aPath.c_str()) != 0 && errno != ENOENT) ThrowFileError(aPath);
    FileHandle file = OpenFile(aPath, "wb");
    if (std::fwrite(aBytes.data(), 1, aBytes.size(), file.get()) != aBytes.size())
        ThrowFileError(aPath);
    // A full disk may only show when the last buffer goes out.
    if (std::fclose(file.release()) != 0) ThrowFileError(aPath);
}

std::string ReadFileBytes(const std::string& aPath) {
    const FileHandle file = OpenFile(aPath, "rb");
    std::string bytes;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
        bytes.append(chunk, got);
    if (std::ferror(file.get())) ThrowFileError(aPath);
    return bytes;
}

}  // namespace cleanup
