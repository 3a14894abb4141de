/*
 * Builds the SQL text of each rule form from a table rule and the analysed base, along with the
 * integer parsing and condition joining those texts need. Every form selects a maximum over
 * aRule.column of aRule.table. Most forms cut the number out of codes that start with the base
 * ident and a dash, at positions counted from the ident's length in characters. PaddedIdent throws
 * std::invalid_argument for an ident that is not an integer, and that error reaches Form4Sql's
 * caller.
 */
#include "generators/MaxIdQueriesText.h"

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "platform/text/TextCase.h"
#include "platform/text/Trimming.h"
#include "platform/text/Utf8Text.h"

namespace generators {
namespace {

// Counts every byte that is not a UTF-8 continuation byte, so "é" counts once and the positions
// written into the SQL are in characters.
std::size_t CharacterCount(std::string_view aText) {
    std::size_t count = 0;
    for (const char c : aText)
        if (!platform::IsUtf8ContinuationByte(c)) ++count;
    return count;
}

// The ident's length plus aOffset, as the templates write it.
std::string IdentLengthPlus(const AnalysedBase& aBase, std::size_t aOffset) {
    // For example, ident "12" with aOffset 2 gives "4".
    return std::to_string(CharacterCount(aBase.ident) + aOffset);
}

// The ident as an integer written with at least three digits ("7" gives "007").
std::string PaddedIdent(const std::string& aIdent) {
    const std::optional<std::int32_t> ident = DecimalInteger(aIdent);
    if (!ident) throw std::invalid_argument("The base ident '" + aIdent + "' is not an integer");
    // The value is widened to 64 bits before abs so the smallest 32-bit value cannot overflow. The
    // sign goes back in front of the padded digits, so -5 gives "-005".
    std::string digits = std::to_string(std::abs(static_cast<std::int64_t>(*ident)));
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    return (*ident < 0 ? "-" : "") + digits;
}

// One "when" line of form 10, opened by aLead.
std::string SuffixCase(const std::string& aLead, const TableRule& aRule, const AnalysedBase& aBase,
                       const std::string& aSuffix) {
    const std::string& c = aRule.column;
    // The text taken starts at the ident length plus 2 and spans the column's length less the
    // suffix's length in characters.
    return aLead + c + " like '%" + aSuffix + "' then SubStr(" + c + ", " +
           IdentLengthPlus(aBase, 2) + ", f_bigstringlength(" + c + ") - " +
           std::to_string(CharacterCount(aSuffix)) + ")" + std::string(Form10LineBreak);
}

std::string SuffixWhere(const TableRule& aRule, const AnalysedBase& aBase,
                        const std::vector<std::string>& aSuffixes) {
    const std::string& c = aRule.column;
    std::string sql;
    for (std::size_t k = 0; k < aSuffixes.size(); ++k)
        sql += (k == 0 ? "where (" : "       or ") + c + " like '" + aBase.ident + "-%" +
               aSuffixes[k] + "'" + std::string(Form10LineBreak);
    return sql + "  )";
}

}  // namespace

std::optional<std::int32_t> DecimalInteger(std::string_view aText) {
    // A leading plus is dropped because from_chars refuses it. "+-5" is refused rather than read
    // as -5, and "" and "+" give none.
    const bool plus = aText.starts_with('+');
    if (plus) aText.remove_prefix(1);
    if (aText.empty() || (plus && aText.starts_with('-'))) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(aText.data(), aText.data() + aText.size(), value);
    // Anything left after the digits, such as a blank, or a value outside 32 bits refuses the
    // whole text.
    if (error != std::errc() || end != aText.data() + aText.size()) return std::nullopt;
    return value;
}

std::string Form1Sql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    // The between test includes both range ends.
    return "Select Max(" + c + ") from " + aRule.table + " where " + c + " between " +
           std::to_string(aBase.rangeStart) + " and " + std::to_string(aBase.rangeEnd);
}

std::string Form2aSql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    return "Select Max( Cast(f_mid (" + c + "," + IdentLengthPlus(aBase, 1) +
           ",f_bigstringlength(" + c + ")-" + IdentLengthPlus(aBase, 3) + " ) as integer))" +
           " from " + aRule.table + " where " + c + " Like '" + aBase.ident + "-%'" + " and " + c +
           " like '%R' ";
}

std::string Form2bSql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    // Form 2b takes twelve characters from just after the ident and skips codes ending in R or F,
    // which form 2a and form 8 read instead.
    return "select Max( Cast(f_mid (" + c + "," + IdentLengthPlus(aBase, 1) + ",12) as integer)) " +
           "from " + aRule.table + " where " + c + " Like '" + aBase.ident + "-%' " + "and not (" +
           c + " like '%R') and not (" + c + " like '%F') ";
}

std::string Form3Sql(const TableRule& aRule) {
    return "Select Max(" + aRule.column + ") from " + aRule.table;
}

std::string Form4Sql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    // The literal 2 comes before the padded ident, so ident "7" matches codes starting with
    // "2007".
    std::string sql = "Select Max(" + c + ") from " + aRule.table + " Where (" + c + " like '2" +
                      PaddedIdent(aBase.ident) + "%') ";
    // The condition joins with AND because this text always has a Where. PlanMaxIdQueries adds the
    // form-4 text without WithCondition.
    if (!aRule.condition.empty()) sql += "\r\nAND " + aRule.condition;
    return sql;
}

std::string Form5Sql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    return "select Max(Cast(f_mid (" + c + "," + IdentLengthPlus(aBase, 2) + ",12) as integer)) " +
           "from " + aRule.table + " where " + c + " Like '" + aBase.ident + "-%'";
}

std::string Form8Sql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    return " Select Max( Cast(f_mid (" + c + "," + IdentLengthPlus(aBase, 1) +
           ",f_bigstringlength(" + c + ")-" + IdentLengthPlus(aBase, 3) + ") as integer))" +
           " from " + aRule.table + " where " + c + " Like '" + aBase.ident + "-%'" + " and " + c +
           " like '%F' ";
}

std::string Form9Sql(const TableRule& aRule, const AnalysedBase& aBase) {
    const std::string& c = aRule.column;
    // Form 9 expects four characters and a dash before the ident, hence the four underscores in
    // the pattern and the offset of seven.
    return "select max(cast(substr(" + c + ", " + IdentLengthPlus(aBase, 7) +
           ", f_bigstringlength(" + c + ")) as integer)) " + "from " + aRule.table + " " +
           "where " + c + " like '____-" + aBase.ident + "-%' ";
}

std::string Form10Sql(const TableRule& aRule, const AnalysedBase& aBase,
                      const SuffixRule& aSuffixes) {
    const std::string& c = aRule.column;
    const std::string lineBreak(Form10LineBreak);
    std::string sql = "select Max(Cast(" + lineBreak;
    for (std::size_t k = 0; k < aSuffixes.suffixes.size(); ++k)
        sql += SuffixCase(k == 0 ? "  case when " : "       when ", aRule, aBase,
                          aSuffixes.suffixes[k]);
    // With doWithout, the else branch reads codes that have no listed suffix, and the where clause
    // takes every code prefixed by the ident. Without it, only codes ending in a listed suffix are
    // selected.
    if (aSuffixes.doWithout)
        sql += "       else SubStr(" + c + ", " + IdentLengthPlus(aBase, 2) +
               ", f_bigstringlength(" + c + "))" + lineBreak;
    sql += "  end as integer))" + lineBreak + "from " + aRule.table + lineBreak;
    if (aSuffixes.doWithout) return sql + "where " + c + " like '" + aBase.ident + "-%'";
    return sql + SuffixWhere(aRule, aBase, aSuffixes.suffixes);
}

std::string Form11Sql(const TableRule& aRule) {
    const std::string& c = aRule.column;
    return "select max(cast(f_mid(" + c + " ,10,7) as integer)) from " + aRule.table + " where " +
           c + " starting with " + "'AC :'";
}

std::string WithCondition(const std::string& aSql, const std::string& aCondition) {
    // A condition made only of blanks or control characters leaves the text unchanged.
    if (platform::TrimBlanksAndControls(aCondition).empty()) return aSql;
    const std::string lines = aSql + "\r\n";
    // The upper-cased copy makes the search case-blind, and the condition follows on a new line.
    const bool hasWhere = platform::UpperAscii(lines).find("WHERE") != std::string::npos;
    return lines + (hasWhere ? " and " : " where ") + aCondition;
}

}  // namespace generators
