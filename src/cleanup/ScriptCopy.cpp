/*
 * Builds the path of the script copy and rewrites a file whole, turning each failing C file call
 * into a std::system_error that carries errno and the path.
 */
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
    // fclose as deleter closes the file on any throw before the explicit close; release at the end
    // hands the FILE over so it is closed once and its result checked.
    FileHandle file(std::fopen(aPath.c_str(), aMode), &std::fclose);
    if (!file) ThrowFileError(aPath);
    return file;
}

}  // namespace

std::string ScriptCopyPath(const std::string& aFolder) {
    return platform::ChildPath(aFolder, std::string(ScriptCopyName));
}

void ReplaceFile(const std::string& aPath, const std::string& aBytes) {
    // A missing file is no error: remove failing with ENOENT only means there is nothing to
    // replace.
    if (std::remove(aPath.c_str()) != 0 && errno != ENOENT) ThrowFileError(aPath);
    FileHandle file = OpenFile(aPath, "wb");
    if (std::fwrite(aBytes.data(), 1, aBytes.size(), file.get()) != aBytes.size())
        ThrowFileError(aPath);
    // A full disk may only show when the last buffer goes out.
    if (std::fclose(file.release()) != 0) ThrowFileError(aPath);
}

}  // namespace cleanup
