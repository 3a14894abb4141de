#include "generators/ReadOnlyGuard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/text/TextCase.h"

namespace generators {
namespace {

// Functions that read and compute only: the text functions of the store database and
// built-ins that rules may reasonably use in a column or a condition.
constexpr std::array<std::string_view, 12> AllowedFunctions = {
    "MAX",   "MIN",   "CAST", "F_MID",     "F_BIGSTRINGLENGTH", "SUBSTR",
    "UPPER", "LOWER", "TRIM", "SUBSTRING", "CHAR_LENGTH",       "COALESCE"};

// Reserved words, which no routine can be named after, that may stand before a parenthesis.
constexpr std::array<std::string_view, 15> GroupingWords = {
    "AND",  "OR",   "NOT",     "WHERE", "IN",      "WHEN",    "THEN",   "ELSE",
    "LIKE", "WITH", "BETWEEN", "CHAR",  "VARCHAR", "NUMERIC", "DECIMAL"};

constexpr std::array<std::string_view, 2> ForbiddenWords = {"EXECUTE", "GEN_ID"};

enum class TokenKind { Word, QuotedName, Literal, Number, Symbol };

struct Token {
    TokenKind kind;
    std::string text;  // a word upper-cased
};

using Tokens = std::vector<Token>;

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& aList, std::string_view aWord) {
    return std::find(aList.begin(), aList.end(), aWord) != aList.end();
}

bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c));
}

// The index past the quote that closes the part opening at aStart; none when it stays open.
// A doubled quote inside stands for one and does not close.
std::optional<std::size_t> QuotedEnd(std::string_view aSql, std::size_t aStart) {
    const char quote = aSql[aStart];
    for (std::size_t pos = aStart + 1; (pos = aSql.find(quote, pos)) != std::string_view::npos;
         pos += 2)
        if (pos + 1 == aSql.size() || aSql[pos + 1] != quote) return pos + 1;
    return std::nullopt;
}

std::size_t SpanEnd(std::string_view aSql, std::size_t aPos, bool (*aInside)(char)) {
    while (aPos < aSql.size() && aInside(aSql[aPos])) ++aPos;
    return aPos;
}

bool IsNumberChar(char c) {
    return IsDigit(c) || c == '.';
}

bool RefusedCharacters(std::string_view aRest) {
    return aRest.front() == ';' || aRest.front() == ':' || aRest.front() == '?' ||
           aRest.starts_with("--") || aRest.starts_with("/*");
}

// The token that starts at aSql[aPos], aPos moved past it; none when it is refused: an
// unclosed literal or quoted name, a comment, a q'...' literal, or ";", ":" or "?".
std::optional<Token> TokenAt(std::string_view aSql, std::size_t& aPos) {
    if (RefusedCharacters(aSql.substr(aPos))) return std::nullopt;
    const std::size_t start = aPos;
    const char c = aSql[start];
    if (c == '\'' || c == '"') {
        const std::optional<std::size_t> close = QuotedEnd(aSql, start);
        if (!close) return std::nullopt;
        aPos = *close;
        const TokenKind kind = c == '"' ? TokenKind::QuotedName : TokenKind::Literal;
        return Token{kind, std::string(aSql.substr(start, aPos - start))};
    }
    if (IsNameStart(c)) {
        aPos = SpanEnd(aSql, start, IsNameChar);
        // q'{...}' quotes with a delimiter of its own choice; a q that ends a longer word is
        // refused too, rather than second-guessing how the server splits it.
        if (aPos < aSql.size() && aSql[aPos] == '\'' && (aSql[aPos - 1] | 0x20) == 'q')
            return std::nullopt;
        return Token{TokenKind::Word, platform::UpperAscii(aSql.substr(start, aPos - start))};
    }
    aPos = IsDigit(c) ? SpanEnd(aSql, start, IsNumberChar) : start + 1;
    const TokenKind kind = IsDigit(c) ? TokenKind::Number : TokenKind::Symbol;
    return Token{kind, std::string(aSql.substr(start, aPos - start))};
}

// The tokens of aSql; none when it holds a NUL or a refused token.
std::optional<Tokens> Lex(std::string_view aSql) {
    if (aSql.find('\0') != std::string_view::npos) return std::nullopt;
    Tokens tokens;
    std::size_t pos = 0;
    while (pos < aSql.size()) {
        if (static_cast<unsigned char>(aSql[pos]) <= ' ') {
            ++pos;
            continue;
        }
        std::optional<Token> token = TokenAt(aSql, pos);
        if (!token) return std::nullopt;
        tokens.push_back(std::move(*token));
    }
    return tokens;
}

bool IsWord(const Tokens& aTokens, std::size_t aIndex, std::string_view aWord) {
    return aIndex < aTokens.size() && aTokens[aIndex].kind == TokenKind::Word &&
           aTokens[aIndex].text == aWord;
}

bool IsSymbol(const Tokens& aTokens, std::size_t aIndex, char aSymbol) {
    return aIndex < aTokens.size() && aTokens[aIndex].kind == TokenKind::Symbol &&
           aTokens[aIndex].text.front() == aSymbol;
}

// A name followed by "(" calls a routine unless it is a reserved word that groups; only an
// unqualified call of a listed function is let through.
bool AllowedBeforeParenthesis(const Tokens& aTokens, std::size_t aIndex) {
    const Token& token = aTokens[aIndex];
    if (token.kind == TokenKind::QuotedName) return false;
    if (token.kind != TokenKind::Word) return true;
    if (aIndex > 0 && IsSymbol(aTokens, aIndex - 1, '.')) return false;
    return Contains(AllowedFunctions, token.text) || Contains(GroupingWords, token.text);
}

bool AllowedToken(const Tokens& aTokens, std::size_t aIndex) {
    const Token& token = aTokens[aIndex];
    if (token.kind == TokenKind::Word) {
        if (token.text == "SELECT" && aIndex > 0) return false;
        if (Contains(ForbiddenWords, token.text)) return false;
        if (token.text == "NEXT" && IsWord(aTokens, aIndex + 1, "VALUE")) return false;
    }
    return !IsSymbol(aTokens, aIndex + 1, '(') || AllowedBeforeParenthesis(aTokens, aIndex);
}

// The words that name tables: what follows each FROM outside parentheses. None when one of
// them is not a plain identifier followed by WHERE or the end (an alias, a join, a list, a
// procedure's arguments), or when the parentheses do not pair.
std::optional<std::vector<std::string>> TablesRead(const Tokens& aTokens) {
    std::vector<std::string> tables;
    int depth = 0;
    for (std::size_t i = 0; i < aTokens.size(); ++i) {
        if (IsSymbol(aTokens, i, '(')) ++depth;
        if (IsSymbol(aTokens, i, ')') && --depth < 0) return std::nullopt;
        if (depth > 0 || !IsWord(aTokens, i, "FROM")) continue;
        const bool plainTable = i + 1 < aTokens.size() && aTokens[i + 1].kind == TokenKind::Word;
        const bool thenWhere = i + 2 == aTokens.size() || IsWord(aTokens, i + 2, "WHERE");
        if (!plainTable || !thenWhere) return std::nullopt;
        tables.push_back(aTokens[i + 1].text);
    }
    if (depth != 0) return std::nullopt;
    return tables;
}

}  // namespace

ReadOnlyGuard::ReadOnlyGuard(ib::Connection& aConnection) : fTableQuery(aConnection) {
    fTableQuery.setSql(
        "select count(*) from rdb$relations where rdb$relation_name = :NAME "
        "and rdb$view_blr is null and coalesce(rdb$relation_type, 0) = 0");
}

bool ReadOnlyGuard::Allows(std::string_view aSql) {
    const std::optional<Tokens> tokens = Lex(aSql);
    if (!tokens || !IsWord(*tokens, 0, "SELECT")) return false;
    for (std::size_t i = 0; i < tokens->size(); ++i)
        if (!AllowedToken(*tokens, i)) return false;
    const std::optional<std::vector<std::string>> tables = TablesRead(*tokens);
    if (!tables) return false;
    return std::all_of(tables->begin(), tables->end(),
                       [this](const std::string& table) { return IsBaseTable(table); });
}

// The statement is prepared at its first run and kept for the later ones.
bool ReadOnlyGuard::IsBaseTable(const std::string& aName) {
    if (const auto known = fBaseTables.find(aName); known != fBaseTables.end())
        return known->second;
    try {
        fTableQuery.setParam("NAME", aName);
        fTableQuery.open();
        const bool baseTable = fTableQuery.field(0).asInt64() > 0;
        fTableQuery.close();
        fBaseTables.emplace(aName, baseTable);
        return baseTable;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace generators
