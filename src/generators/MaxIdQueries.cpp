#include "generators/MaxIdQueries.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "generators/RulesFile.h"
#include "platform/text/TextCase.h"
#include "platform/text/Utf8Text.h"

namespace generators {
namespace {

constexpr std::int32_t ZeroForm = 6;
constexpr std::int32_t NotToChangeForm = 7;

bool IsSupportedForm(std::int32_t aDef) {
    return aDef >= 1 && aDef <= 11;
}

// The queries of one table entry, in the order they run; form 4 runs its own.
std::vector<std::string> EntryQueries(std::int32_t aDef, const TableRule& aRule,
                                      const AnalysedBase& aBase, const SuffixRule& aSuffixes) {
    switch (aDef) {
        case 1:
            return {Form1Sql(aRule, aBase)};
        case 2:
            return {Form2aSql(aRule, aBase), Form2bSql(aRule, aBase)};
        case 3:
            return {Form3Sql(aRule)};
        case 5:
            return {Form5Sql(aRule, aBase)};
        case 8:
            return {Form8Sql(aRule, aBase)};
        case 9:
            return {Form9Sql(aRule, aBase)};
        case 10:
            return {Form10Sql(aRule, aBase, aSuffixes)};
        case 11:
            return {Form11Sql(aRule)};
        default:
            return {};
    }
}

// The number inside a form-4 code: the code less its first four characters and its last one.
std::string_view CodeNumberText(std::string_view aCode) {
    aCode.remove_prefix(platform::FirstUtf8Characters(aCode, 4).size());
    while (!aCode.empty() && platform::IsUtf8ContinuationByte(aCode.back())) aCode.remove_suffix(1);
    if (!aCode.empty()) aCode.remove_suffix(1);
    return aCode;
}

// The larger of aValue and what aRead makes of the first column of aSql's first row; aValue
// when that column is null, the text is refused, or anything fails.
template <typename ReadValue>
std::int32_t RaisedByQuery(ib::Query& aQuery, ReadOnlyGuard& aGuard, const std::string& aSql,
                           std::int32_t aValue, ReadValue aRead) {
    try {
        if (!aGuard.Allows(aSql)) return aValue;
        aQuery.setSql(aSql);
        aQuery.open();
        std::int32_t found = aValue;
        if (!aQuery.isEmpty() && !aQuery.field(0).isNull()) found = aRead(aQuery.field(0));
        aQuery.close();
        return std::max(aValue, found);
    } catch (...) {
        return aValue;
    }
}

// The entry numbers from 1 to aTableCount that the section holds, ascending. An entry that is
// missing would only run a query that fails, and a count from the rules file can be as high as
// 2^31 - 1: looking at the keys that exist keeps a hostile count from holding the analysis.
std::vector<std::int32_t> PresentEntries(const platform::PrivateProfile& aRules,
                                         const std::string& aSection, std::int32_t aTableCount) {
    std::vector<std::int32_t> numbers;
    constexpr std::string_view Prefix = "Table";
    for (const std::string& name : aRules.KeyNames(aSection)) {
        if (name.size() <= Prefix.size() ||
            !platform::SameTextIgnoringCase(name.substr(0, Prefix.size()), Prefix))
            continue;
        // Entries are looked up as "Table" and the number in decimal, without sign or zeros.
        const std::string digits = name.substr(Prefix.size());
        const std::optional<std::int32_t> n = DecimalInteger(digits);
        if (n && *n >= 1 && *n <= aTableCount && std::to_string(*n) == digits)
            numbers.push_back(*n);
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

std::int32_t RaisedByInteger(ib::Query& aQuery, ReadOnlyGuard& aGuard, const std::string& aSql,
                             std::int32_t aValue) {
    return RaisedByQuery(aQuery, aGuard, aSql, aValue,
                         [](const ib::FieldValue& aField) { return aField.asInt32(); });
}

std::int32_t RaisedByCodeNumber(ib::Query& aQuery, ReadOnlyGuard& aGuard,
                                const std::string& aSql, std::int32_t aValue) {
    return RaisedByQuery(aQuery, aGuard, aSql, aValue, [aValue](const ib::FieldValue& aField) {
        return DecimalInteger(CodeNumberText(aField.asString())).value_or(aValue);
    });
}

SuffixRule ReadSuffixRule(const platform::PrivateProfile& aRules, const std::string& aSection) {
    return {ReadDelimitedList(aRules.ReadString(aSection, "Sufixes", "")),
            aRules.ReadBool(aSection, "DoWithout", true)};
}

}  // namespace

std::int32_t RunMaxQuery(ib::Query& aQuery, ReadOnlyGuard& aGuard, const std::string& aSql,
                         const std::string& aCondition, std::int32_t aValue) {
    return RaisedByInteger(aQuery, aGuard, WithCondition(aSql, aCondition), aValue);
}

std::int32_t RunForm4Query(ib::Query& aQuery, ReadOnlyGuard& aGuard, const TableRule& aRule,
                           const AnalysedBase& aBase, std::int32_t aValue) {
    std::string sql;
    try {
        sql = Form4Sql(aRule, aBase);
    } catch (const std::invalid_argument&) {
        return aValue;  // an ident that is no number has no codes
    }
    return RaisedByCodeNumber(aQuery, aGuard, sql, aValue);
}

MaxIdPlan PlanMaxIdQueries(const std::string& aSection, const platform::PrivateProfile& aRules,
                           const AnalysedBase& aBase) {
    const std::int32_t def = aRules.ReadInteger(aSection, "Def", 0);
    const std::int32_t min = aRules.ReadInteger(aSection, "Min", -9999);
    const std::int32_t tableCount = aRules.ReadInteger(aSection, "NbTable", 0);
    if (def == ZeroForm) return {0, {}};
    if (def == NotToChangeForm) return {NotToChange, {}};
    if (!IsSupportedForm(def)) return {NotSupported, {}};

    MaxIdPlan plan{std::max(min, 0), {}};
    if (def == 1) plan.floor = std::max(plan.floor, aBase.rangeStart);
    const SuffixRule suffixes = def == 10 ? ReadSuffixRule(aRules, aSection) : SuffixRule{};
    for (const std::int32_t n : PresentEntries(aRules, aSection, tableCount)) {
        const TableRule rule =
            SplitTableRule(aRules.ReadString(aSection, "Table" + std::to_string(n), ""));
        if (def == 4) {
            try {
                plan.queries.push_back({Form4Sql(rule, aBase), true});
            } catch (const std::invalid_argument&) {
                // an ident that is no number has no codes
            }
            continue;
        }
        for (const std::string& sql : EntryQueries(def, rule, aBase, suffixes))
            plan.queries.push_back({WithCondition(sql, rule.condition), false});
    }
    return plan;
}

std::int32_t GetGenerateurValue(ib::Query& aQuery, ReadOnlyGuard& aGuard,
                                const std::string& aSection, const platform::PrivateProfile& aRules,
                                const AnalysedBase& aBase) {
    const MaxIdPlan plan = PlanMaxIdQueries(aSection, aRules, aBase);
    std::int32_t value = plan.floor;
    for (const PlannedQuery& query : plan.queries)
        value = query.codeNumber ? RaisedByCodeNumber(aQuery, aGuard, query.sql, value)
                                 : RaisedByInteger(aQuery, aGuard, query.sql, value);
    return value;
}

}  // namespace generators
