// Path rules of the platform the program runs on.
#pragma once

#include <string>

namespace platform {

inline constexpr char PathDelimiter = '/';

// The part after the last path delimiter (the whole text when there is none).
std::string ExtractFileName(const std::string& path);

// The part after the last "/", "\\" or ":" (a drive letter), whatever platform the path was
// written for: a database path may name a file on a Windows server.
std::string ExtractFileNameOfAnyPlatform(const std::string& path);

// The running program's own executable.
std::string RunningExecutablePath();

}  // namespace platform
