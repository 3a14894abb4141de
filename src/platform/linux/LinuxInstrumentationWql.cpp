/*
 * Turns WQL text into a WqlQuery with a hand-written scanner and a recursive-descent parser. The
 * parser keeps one token of look-ahead in fCurrent, pulled from the tokenizer by advance(). Each
 * parse step inspects that token, consumes it, and calls invalid() on anything unexpected, which
 * throws, so no partial query is returned. Keywords are ordinary Name tokens recognised by
 * case-insensitive comparison. Literals are normalised into text: numbers are re-rendered in
 * decimal and booleans upper-cased.
 */
#include "platform/linux/LinuxInstrumentationWql.h"

#include <charconv>
#include <cstdint>

#include "platform/Instrumentation.h"
#include "platform/text/TextCase.h"

namespace platform {
namespace {

// A default-constructed Token is End with empty text, which is what Next returns once the input is
// used up.
struct Token {
    enum class Kind { End, Name, String, Number, Symbol };
    Kind kind = Kind::End;
    std::string text;
};

// Declared noreturn so the token-returning scanner functions may end in a call to it.
[[noreturn]] void invalid(const std::string& reason) {
    throw InstrumentationError("Requête non valide : " + reason);
}

bool isNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool isNameChar(char c) {
    return isNameStart(c) || (c >= '0' && c <= '9');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Scans on demand: each Next call skips blanks and reads one token starting at fAt. It keeps only
// a reference to the text, so the text must outlive it.
class Tokenizer {
public:
    explicit Tokenizer(const std::string& text) : fText(text) {}

    Token Next() {
        while (fAt < fText.size() && isBlank(fText[fAt])) ++fAt;
        if (fAt >= fText.size()) return {};
        const char c = fText[fAt];
        if (isNameStart(c)) return name();
        if (c == '\'' || c == '"') return quoted(c);
        // A minus starts a number only when a digit follows at once, so "- 5" fails as an
        // unexpected character.
        if (isDigit(c) || (c == '-' && fAt + 1 < fText.size() && isDigit(fText[fAt + 1])))
            return number();
        // Checked before the single characters; a lone "<" or ">" is rejected.
        if (fText.compare(fAt, 2, "<>") == 0) return symbol(2);
        if (c == ',' || c == '*' || c == '=') return symbol(1);
        invalid("caractère inattendu « " + std::string(1, c) + " »");
    }

private:
    Token name() {
        const std::size_t start = fAt;
        while (fAt < fText.size() && isNameChar(fText[fAt])) ++fAt;
        return {Token::Kind::Name, fText.substr(start, fAt - start)};
    }

    // A backslash makes the next character literal, so 'it\'s' gives it's. A backslash as the last
    // character is kept as itself, and the string is then unterminated.
    Token quoted(char quote) {
        std::string content;
        for (++fAt; fAt < fText.size(); ++fAt) {
            const char c = fText[fAt];
            if (c == quote) {
                ++fAt;
                return {Token::Kind::String, content};
            }
            if (c == '\\' && fAt + 1 < fText.size()) ++fAt;
            content += fText[fAt];
        }
        invalid("chaîne non terminée");
    }

    // Consumes a leading minus or first digit and then the remaining digits. The value is
    // re-rendered in decimal so equal numbers give equal text: 007 becomes 7 and -0 becomes 0. A
    // value beyond int64 is rejected.
    Token number() {
        const std::size_t start = fAt;
        ++fAt;
        while (fAt < fText.size() && isDigit(fText[fAt])) ++fAt;
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(fText.data() + start, fText.data() + fAt, value);
        if (error != std::errc() || end != fText.data() + fAt)
            invalid("nombre hors limites " + fText.substr(start, fAt - start));
        return {Token::Kind::Number, std::to_string(value)};
    }

    Token symbol(std::size_t length) {
        Token token{Token::Kind::Symbol, fText.substr(fAt, length)};
        fAt += length;
        return token;
    }

    // Refers to the caller's text; the caller keeps it alive for as long as scanning goes on.
    const std::string& fText;
    std::size_t fAt = 0;
};

class WqlParser {
public:
    // Primes fCurrent with the first token, so every parse method starts with the token it must
    // inspect.
    explicit WqlParser(const std::string& text) : fTokens(text) { advance(); }

    WqlQuery Parse() {
        WqlQuery query;
        expectKeyword("SELECT");
        parseSelectList(query);
        expectKeyword("FROM");
        query.className = expectName("un nom de classe après FROM");
        if (isKeyword("WHERE")) {
            advance();
            parseConditions(query);
        }
        // Leftover text, as in "SELECT * FROM A B", is rejected rather than ignored.
        if (fCurrent.kind != Token::Kind::End) invalid("texte inattendu « " + fCurrent.text + " »");
        return query;
    }

private:
    void advance() { fCurrent = fTokens.Next(); }

    bool isKeyword(const char* keyword) const {
        return fCurrent.kind == Token::Kind::Name && SameTextIgnoringCase(fCurrent.text, keyword);
    }

    bool isSymbol(const char* symbol) const {
        return fCurrent.kind == Token::Kind::Symbol && fCurrent.text == symbol;
    }

    void expectKeyword(const char* keyword) {
        if (!isKeyword(keyword)) invalid(std::string(keyword) + " attendu" + found());
        advance();
    }

    std::string expectName(const std::string& what) {
        if (fCurrent.kind != Token::Kind::Name) invalid(what + " attendu" + found());
        std::string name = fCurrent.text;
        advance();
        return name;
    }

    // Completes error messages with the token actually met, or with the end of the text.
    std::string found() const {
        return fCurrent.kind == Token::Kind::End ? " en fin de texte"
                                                 : " au lieu de « " + fCurrent.text + " »";
    }

    void parseSelectList(WqlQuery& query) {
        // A star cannot be combined with names: in "SELECT *, Name" the comma fails where FROM is
        // expected.
        if (isSymbol("*")) {
            query.allProperties = true;
            advance();
            return;
        }
        query.select.push_back(expectName("un nom de propriété"));
        while (isSymbol(",")) {
            advance();
            query.select.push_back(expectName("un nom de propriété"));
        }
    }

    void parseConditions(WqlQuery& query) {
        query.conditions.push_back(parseCondition());
        while (isKeyword("AND")) {
            advance();
            query.conditions.push_back(parseCondition());
        }
    }

    WqlCondition parseCondition() {
        WqlCondition condition;
        condition.property = expectName("un nom de propriété");
        if (!isSymbol("=") && !isSymbol("<>")) invalid("opérateur = ou <> attendu" + found());
        // Only = or <> can reach this line, so anything other than = means <>.
        condition.equal = fCurrent.text == "=";
        advance();
        condition.literal = parseLiteral();
        return condition;
    }

    std::string parseLiteral() {
        // TRUE and FALSE arrive as Name tokens in any case and are stored upper-cased, the same
        // text comparableText gives booleans.
        const bool boolean = isKeyword("TRUE") || isKeyword("FALSE");
        if (fCurrent.kind != Token::Kind::String && fCurrent.kind != Token::Kind::Number &&
            !boolean)
            invalid("valeur attendue" + found());
        std::string literal = boolean ? (isKeyword("TRUE") ? "TRUE" : "FALSE") : fCurrent.text;
        advance();
        return literal;
    }

    Tokenizer fTokens;
    Token fCurrent;
};

}  // namespace

// A fresh parser is built for each call, and it refers to the text only while the call runs.
WqlQuery ParseWql(const std::string& text) {
    return WqlParser(text).Parse();
}

}  // namespace platform
