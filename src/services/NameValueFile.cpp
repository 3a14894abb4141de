/*
 * Reads settings text as decoded lines and answers lookups by scanning them. The path is file
 * bytes, then DecodeTextFileBytes, then SplitTextLines, with read failures rethrown as
 * FileOpenError. Each lookup walks the lines from the top and compares the text before the first
 * "=" with the key in any case, so the first match wins and later duplicates are never seen. Two
 * converters turn a value text into a 32-bit integer or a boolean, falling back to a default.
 */
#include "services/NameValueFile.h"

#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "platform/FileReading.h"
#include "platform/text/TextCase.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextLines.h"

namespace {

// A folder opens like a file here but fails at the first read, which reports it.
std::string ReadWholeFile(const std::string& aPath) {
    try {
        return platform::ReadWholeFile(aPath);
    } catch (const platform::FileReadError& e) {
        // Rewrapping gives callers one error type whose message names the path.
        throw FileOpenError(aPath, e.reason());
    }
}

std::string_view WithoutSign(std::string_view aText) {
    // Only one sign goes: "--5" leaves "-5", which AllDigits then refuses.
    if (!aText.empty() && (aText.front() == '+' || aText.front() == '-')) aText.remove_prefix(1);
    return aText;
}

bool AllDigits(std::string_view aText) {
    return !aText.empty() && aText.find_first_not_of("0123456789") == std::string_view::npos;
}

// Digits with an optional sign and an optional fractional part after a ".".
bool IsNumber(std::string_view aText) {
    const std::string_view unsignedPart = WithoutSign(aText);
    const std::size_t dot = unsignedPart.find('.');
    if (dot == std::string_view::npos) return AllDigits(unsignedPart);
    // Both sides of the dot need digits: "1.5" passes, "1." and ".5" do not.
    return AllDigits(unsignedPart.substr(0, dot)) && AllDigits(unsignedPart.substr(dot + 1));
}

}  // namespace

FileOpenError::FileOpenError(const std::string& aPath, const std::string& aReason)
    : std::runtime_error(fmt::format("Impossible d'ouvrir le fichier \"{}\". {}", aPath, aReason)) {
}

const std::string* NameValueFile::FirstLineNamed(const std::string& aKey) const {
    for (const std::string& line : fLines) {
        const std::size_t equals = line.find('=');
        // A line without "=" has no name and is skipped, even one that reads exactly like the key.
        if (equals == std::string::npos) continue;
        if (platform::SameTextAnyCase(std::string_view(line).substr(0, equals), aKey)) return &line;
    }
    return nullptr;
}

std::string NameValueFile::Value(const std::string& aKey) const {
    const std::string* line = FirstLineNamed(aKey);
    // FirstLineNamed only returns lines holding "=", so find cannot miss; "a=b=c" gives "b=c".
    return line ? line->substr(line->find('=') + 1) : std::string();
}

bool NameValueFile::Has(const std::string& aKey) const {
    return FirstLineNamed(aKey) != nullptr;
}

NameValueFile ReadNameValueFile(const std::string& aPath) {
    return ParseNameValueBytes(ReadWholeFile(aPath));
}

NameValueFile ParseNameValueBytes(std::string_view aBytes) {
    return NameValueFile(platform::SplitTextLines(platform::DecodeTextFileBytes(aBytes)));
}

std::int32_t NameValueInteger(const std::string& aText, std::int32_t aDefault) {
    const std::string_view digits = WithoutSign(aText);
    // Blanks, a dot or an empty text fail here, so " 5" and "12.0" give aDefault.
    if (!AllDigits(digits)) return aDefault;
    std::int64_t magnitude = 0;
    // Parsing into 64 bits lets a value just past the 32-bit range be read and then refused;
    // digits too long even for 64 bits make from_chars fail, which also gives aDefault.
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc()) return aDefault;
    // aText is not empty here, since AllDigits passed. "-2147483648" reads as 2147483648 and
    // negates into range.
    const std::int64_t value = aText.front() == '-' ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return aDefault;
    return static_cast<std::int32_t>(value);
}

bool NameValueBoolean(const std::string& aText, bool aDefault) {
    // Any nonzero digit makes a number true: "0.0" and "-0" are false, "0.5" is true.
    if (IsNumber(aText)) return aText.find_first_of("123456789") != std::string::npos;
    if (platform::SameTextAnyCase(aText, "true")) return true;
    if (platform::SameTextAnyCase(aText, "false")) return false;
    return aDefault;
}
