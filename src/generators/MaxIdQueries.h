// The estimate of one id generator from its section of the rules file: the highest id that
// the analysed base already uses for it, as the section's rule form and table entries find
// it, or a fixed answer. Queries run on the analysis's read-only connection, each through the
// read-only guard first; a query that is refused or fails adds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "generators/MaxIdQueriesText.h"
#include "generators/ReadOnlyGuard.h"
#include "platform/PrivateProfile.h"
#include "platform/ib/InterBaseClient.h"

namespace generators {

// Answers of GetGenerateurValue that are not estimates.
inline constexpr std::int32_t NotToChange = -1;   // "Def" 7
inline constexpr std::int32_t NotSupported = -2;  // "Def" missing, 0 or outside 1 to 11

// The larger of aValue and the first column of aSql's first row (aCondition added as
// WithCondition does); aValue when the column is null, or when the text is refused or the
// query fails in any way.
std::int32_t RunMaxQuery(ib::Query& aQuery, ReadOnlyGuard& aGuard, const std::string& aSql,
                         const std::string& aCondition, std::int32_t aValue);

// Form 4 runs its own query: the highest code, less its first four characters and its last
// one, read as a decimal integer (aValue when the rest is none). aValue when the entry is
// refused or fails.
std::int32_t RunForm4Query(ib::Query& aQuery, ReadOnlyGuard& aGuard, const TableRule& aRule,
                           const AnalysedBase& aBase, std::int32_t aValue);

// The queries of a section, in the order they run, and the value they start from.
struct PlannedQuery {
    std::string sql;          // the complete text, the entry's condition included
    bool codeNumber = false;  // form 4: the number is read out of the code found
};
struct MaxIdPlan {
    std::int32_t floor = 0;  // also the answer when no query raises it, or a fixed answer
    std::vector<PlannedQuery> queries;
};
MaxIdPlan PlanMaxIdQueries(const std::string& aSection, const platform::PrivateProfile& aRules,
                           const AnalysedBase& aBase);

// The value that the generator of aSection should at least hold for aBase: the largest of
// the floor ("Min", 0 when below 1; also the range start for form 1) and every entry's
// maximum; 0 for form 6, NotToChange for form 7, NotSupported for any other "Def" outside
// 1 to 11 (no query runs for these three). Never fails.
std::int32_t GetGenerateurValue(ib::Query& aQuery, ReadOnlyGuard& aGuard,
                                const std::string& aSection, const platform::PrivateProfile& aRules,
                                const AnalysedBase& aBase);

}  // namespace generators
