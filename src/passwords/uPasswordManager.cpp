/*
 * Checks a typed password against a digest held in a profile file. CryptPassword appends a fixed
 * suffix, converts the text to Windows-1252 and hashes it with the configured type.
 * ComparePassword reads the file afresh, looks up the entry and compares the two hexadecimal texts
 * without regard to letter case. A global PasswordManager instance is created by
 * CreatePasswordManager and freed by FreePasswordManager.
 */
#include "passwords/uPasswordManager.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "platform/PrivateProfile.h"
#include "platform/text/TextCase.h"
#include "platform/text/Windows1252.h"

std::unique_ptr<TpasswordManager> PasswordManager;

namespace {

// Entries are prepared with this suffix too, so a bare dictionary digest never matches.
constexpr std::string_view PasswordSuffix = "_tw3nty!k";

bool IsFile(const std::string& aPath) {
    std::error_code error;
    // The error_code overload makes a missing or unreachable path count as no file instead of
    // throwing.
    return std::filesystem::is_regular_file(aPath, error);
}

const platform::ProfileEntry* FirstEntryNamed(const platform::ProfileSection& aSection,
                                              const std::string& aName) {
    for (const platform::ProfileEntry& entry : aSection.entries)
        if (entry.name == aName) return &entry;
    return nullptr;
}

}  // namespace

TpasswordManager::TpasswordManager()
    : TpasswordManager(platform::ExecutableFolder(),
                       platform::ExtractFileName(platform::RunningExecutablePath())) {}

TpasswordManager::TpasswordManager(const std::string& aFolder, const std::string& aApplicationName)
    : FpwdFile(platform::ChildPath(aFolder, std::string(PasswordFileName))),
      FApplicationName(aApplicationName) {}

std::string TpasswordManager::CryptPassword(const std::string& aPassword) const {
    return DigestHex(FCryptType,
                     platform::Utf8ToWindows1252(aPassword + std::string(PasswordSuffix)));
}

TPasswordValidation TpasswordManager::ComparePassword(const std::string& aPassword) const {
    if (!IsFile(FpwdFile)) return TPasswordValidation::fileNotExist;
    const std::optional<std::string> stored = ReadStoredPassword();
    // A file that is there but cannot be read may hold the entry: answering "no entry" would
    // let the caller's fallback password through a gate that was set up.
    if (!stored) return TPasswordValidation::PassWrong;
    // An entry with an empty value counts the same as no entry, because ReadStoredPassword returns
    // an empty string for both.
    if (stored->empty()) return TPasswordValidation::PasswordNotExist;
    return platform::SameTextIgnoringCase(CryptPassword(aPassword), *stored)
               ? TPasswordValidation::PassOk
               : TPasswordValidation::PassWrong;
}

std::optional<std::string> TpasswordManager::ReadStoredPassword() const {
    const std::optional<std::vector<platform::ProfileSection>> sections =
        platform::LoadPrivateProfile(FpwdFile);
    if (!sections) return std::nullopt;
    for (const platform::ProfileSection& section : *sections) {
        // Section names are compared exactly. When several sections share the name, the first one
        // holding the entry wins.
        if (section.name != FApplicationName) continue;
        if (const platform::ProfileEntry* entry = FirstEntryNamed(section, FPasswordName))
            return entry->value;
    }
    return std::string();
}

void CreatePasswordManager() {
    PasswordManager = std::make_unique<TpasswordManager>();
}

void FreePasswordManager() {
    PasswordManager.reset();
}
