// The settings files of a replication installation (server settings, service configuration,
// engine files) and the update manifest, read as lines of name=value.
//
// Nothing in a line is interpreted but its first "=": blanks around it belong to the name or
// the value, and comment marks, backslashes and continuations are taken literally, because
// the program reads these files exactly as the installation's own tools wrote them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A file that cannot be opened or read; what() is the message the user sees.
class FileOpenError : public std::runtime_error {
public:
    FileOpenError(const std::string& aPath, const std::string& aReason);
};

class NameValueFile {
public:
    NameValueFile() = default;
    explicit NameValueFile(std::vector<std::string> aLines) : fLines(std::move(aLines)) {}

    const std::vector<std::string>& Lines() const { return fLines; }

    // The value of the first line, from the top, whose name is aKey in any letter case;
    // empty when no line has that name.
    std::string Value(const std::string& aKey) const;
    bool Has(const std::string& aKey) const;

private:
    const std::string* FirstLineNamed(const std::string& aKey) const;

    std::vector<std::string> fLines;
};

// Throws FileOpenError with the system's reason.
NameValueFile ReadNameValueFile(const std::string& aPath);

// The same reading of text that did not come from a file (a downloaded manifest).
NameValueFile ParseNameValueBytes(std::string_view aBytes);

// A whole number with an optional sign; aDefault for anything else, empty text included.
std::int32_t NameValueInteger(const std::string& aText, std::int32_t aDefault);

// A number is false when zero and true otherwise; "true" and "false" count in any letter
// case; aDefault for anything else.
bool NameValueBoolean(const std::string& aText, bool aDefault);
