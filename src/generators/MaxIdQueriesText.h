// The texts of the max-id queries, one builder per rule form (the "Def" of a generator's
// section in the rules file). Each text asks for the highest number that one table entry holds
// for the analysed base, written out exactly as the store's queries have always been: blanks,
// letter case and line breaks included, since the rules file was written against them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generators/RulesFile.h"

namespace generators {

// The base whose ids are estimated.
struct AnalysedBase {
    std::string ident;        // in decimal
    std::int32_t rangeStart;  // bounds of its id range, in ids
    std::int32_t rangeEnd;
};

// The "Sufixes" and "DoWithout" keys of form 10.
struct SuffixRule {
    std::vector<std::string> suffixes;  // in list order
    bool doWithout = true;              // ids without any suffix count too
};

// Line breaks of form 10: line feed, then carriage return.
inline constexpr std::string_view Form10LineBreak = "\n\r";

// Form 1: integer ids inside the base's range.
std::string Form1Sql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 2: ids "ident-...R" (2a), then ids "ident-..." ending in neither R nor F (2b).
std::string Form2aSql(const TableRule& aRule, const AnalysedBase& aBase);
std::string Form2bSql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 3: the whole column.
std::string Form3Sql(const TableRule& aRule);
// Form 4: codes "2" + the ident on at least three digits; the only form whose text carries
// the entry's condition itself, on a second line "AND condition" (CR LF between). Fails with
// std::invalid_argument when the ident is not a decimal integer.
std::string Form4Sql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 5: ids "ident-" + one character + the number.
std::string Form5Sql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 8: ids "ident-...F".
std::string Form8Sql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 9: ids "XXXX-ident-number".
std::string Form9Sql(const TableRule& aRule, const AnalysedBase& aBase);
// Form 10: ids "ident-number" followed by one of the suffixes.
std::string Form10Sql(const TableRule& aRule, const AnalysedBase& aBase,
                      const SuffixRule& aSuffixes);
// Form 11: codes starting with "AC :".
std::string Form11Sql(const TableRule& aRule);

// aSql with an entry's condition added (every form but 4): unchanged when the condition is
// blank; otherwise aSql, CR LF, then " and " when the upper-cased text holds "WHERE" anywhere
// (a table or column name holding those letters counts) or " where ", then the condition as
// written.
std::string WithCondition(const std::string& aSql, const std::string& aCondition);

// A decimal integer, optionally signed, nothing around it; none when the text is no such
// 32-bit number.
std::optional<std::int32_t> DecimalInteger(std::string_view aText);

}  // namespace generators
