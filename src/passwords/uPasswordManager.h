// The password store: tells whether a typed password matches the digest stored for it in the
// file "Tespwd.ini" beside the executable. The store never writes that file; its entries are
// prepared elsewhere with the recipe of CryptPassword, and it is read anew at every
// comparison, so a changed file counts at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "passwords/PasswordDigest.h"

enum class TPasswordValidation : std::uint8_t {
    PassOk = 0,            // a stored digest was found and equals the typed password's
    PassWrong = 1,         // a stored digest was found and differs
    fileNotExist = 2,      // there is no file at PwdFile
    PasswordNotExist = 3,  // the file holds no non-empty digest for the section and entry
};

inline constexpr std::string_view PasswordFileName = "Tespwd.ini";

class TpasswordManager {
public:
    // The file beside the running executable; entries in the section named after its file name.
    TpasswordManager();
    // The file in aFolder (with or without its trailing path delimiter); entries in the section
    // aApplicationName.
    TpasswordManager(const std::string& aFolder, const std::string& aApplicationName);

    const std::string& PwdFile() const { return FpwdFile; }
    void SetPwdFile(const std::string& aValue) { FpwdFile = aValue; }
    const std::string& ApplicationName() const { return FApplicationName; }
    void SetApplicationName(const std::string& aValue) { FApplicationName = aValue; }
    const std::string& PasswordName() const { return FPasswordName; }
    void SetPasswordName(const std::string& aValue) { FPasswordName = aValue; }
    TCryptType CryptType() const { return FCryptType; }
    void SetCryptType(TCryptType aValue) { FCryptType = aValue; }

    // The digest text of aPassword (UTF-8) with the fixed suffix, in the single-byte code page.
    std::string CryptPassword(const std::string& aPassword) const;
    // Compares aPassword with the digest stored under ApplicationName and PasswordName, both
    // matched with their exact letter case; the digests' hexadecimal letters may differ in case.
    TPasswordValidation ComparePassword(const std::string& aPassword) const;

private:
    // The value of the first entry named PasswordName in a section named ApplicationName,
    // empty when there is none; no value at all when the file cannot be read.
    std::optional<std::string> ReadStoredPassword() const;

    std::string FpwdFile;
    std::string FApplicationName;
    std::string FPasswordName;
    TCryptType FCryptType = TCryptType::SHA256;
};

// The process's one store, alive between CreatePasswordManager and FreePasswordManager.
extern std::unique_ptr<TpasswordManager> PasswordManager;

void CreatePasswordManager();
void FreePasswordManager();
