/*
 * Rewrites named parameters into positional "?" markers in one left-to-right pass. At each index
 * it first copies any string literal, quoted identifier or comment whole. Otherwise a ":" followed
 * by a name start becomes "?" and the upper-cased name is recorded, and any other character is
 * copied alone. For example "WHERE ID = :id AND N = ':x'" becomes "WHERE ID = ? AND N = ':x'" with
 * names {"ID"}.
 */
#include "platform/ib/SqlParameters.h"

#include "platform/text/TextCase.h"

#include <cctype>

namespace ib {
namespace {

// A name must begin with a letter or underscore, so ":1" or "::" is copied unchanged.
bool isNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Index just past a literal or comment that starts at `i`, or `i` when none starts there.
std::size_t skipLiteralOrComment(std::string_view sql, std::size_t i) {
    const char c = sql[i];
    if (c == '\'' || c == '"') {
        // A doubled quote inside stands for one quote, so scanning on finds the real end.
        const std::size_t end = sql.find(c, i + 1);
        return end == std::string_view::npos ? sql.size() : end + 1;
    }
    if (sql.substr(i, 2) == "--") {
        const std::size_t end = sql.find('\n', i);
        // Returns the index of the newline itself, so the newline is then copied as an ordinary
        // character.
        return end == std::string_view::npos ? sql.size() : end;
    }
    if (sql.substr(i, 2) == "/*") {
        const std::size_t end = sql.find("*/", i + 2);
        return end == std::string_view::npos ? sql.size() : end + 2;
    }
    return i;
}

}  // namespace

PositionalSql toPositionalParameters(std::string_view sql) {
    PositionalSql result;
    result.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        if (const std::size_t end = skipLiteralOrComment(sql, i); end != i) {
            result.text.append(sql.substr(i, end - i));
            i = end;
            continue;
        }
        if (sql[i] == ':' && i + 1 < sql.size() && isNameStart(sql[i + 1])) {
            std::size_t end = i + 1;
            while (end < sql.size() && isNameChar(sql[end])) ++end;
            // Upper-casing makes ":id" and ":ID" the same parameter.
            result.paramNames.push_back(platform::UpperAscii(sql.substr(i + 1, end - i - 1)));
            result.text.push_back('?');
            i = end;
            continue;
        }
        // A literal "?" still takes a position, with an empty name, so names stay aligned with the
        // markers in the text.
        if (sql[i] == '?') result.paramNames.emplace_back();
        result.text.push_back(sql[i]);
        ++i;
    }
    return result;
}

}  // namespace ib
