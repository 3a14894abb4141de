// Path rules of the platform the program runs on: the pieces of a path, taken apart and put
// together with this platform's delimiter.
#pragma once

#include <string>

namespace platform {

inline constexpr char PathDelimiter = '/';

// The part after the last path delimiter (the whole text when there is none).
std::string ExtractFileName(const std::string& path);

// The part after the last "/", "\\" or ":" (a drive letter), whatever platform the path was
// written for: a database path may name a file on a Windows server.
std::string ExtractFileNameOfAnyPlatform(const std::string& path);

// Up to and including the last path delimiter; empty when there is none.
std::string ExtractFilePath(const std::string& path);

// The folder with one delimiter at its end; an empty folder stays empty.
std::string IncludeTrailingPathDelimiter(const std::string& folder);

// The folder without delimiters at its end; the root keeps its one.
std::string ExcludeTrailingPathDelimiter(std::string folder);

// The folder holding a file or folder, without a trailing delimiter; empty when the path
// names no folder; the root is its own.
std::string ParentFolder(const std::string& path);

// The entry aName inside aFolder, with exactly one delimiter between them.
std::string ChildPath(const std::string& folder, const std::string& name);

// The running program's own executable, and its folder with a trailing delimiter; both empty
// when the system cannot tell.
std::string RunningExecutablePath();
std::string ExecutableFolder();

}  // namespace platform
