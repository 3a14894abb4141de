// The part of the WQL query language that this platform's instrumentation answers:
//   SELECT * | name [, name ...] FROM class [WHERE name op literal [AND ...]]
// with op "=" or "<>" and a literal that is a quoted string ('...' or "...", backslash
// escaping the next character), a whole number, TRUE or FALSE. Keywords are matched without
// regard to letter case, as WQL does.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct WqlCondition {
    std::string property;
    bool equal = true;    // "=" when true, "<>" otherwise
    std::string literal;  // the string's text, the number's decimal text, or TRUE / FALSE
};

struct WqlQuery {
    bool allProperties = false;       // SELECT *
    std::vector<std::string> select;  // as written, repeats included
    std::string className;
    std::vector<WqlCondition> conditions;  // all must hold
};

// Fails with an InstrumentationError for a text outside that subset.
WqlQuery ParseWql(const std::string& text);

}  // namespace platform
