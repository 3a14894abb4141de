// A store database, a rules host and a run of the analysis worker, for the analysis tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LocalHttpServer.h"
#include "StoreDatabase.h"
#include "TempDir.h"
#include "database/uDataMod.h"

namespace analysistest {

struct AnalysisOutcome {
    std::vector<std::string> journal;
    std::string errorMessage;
    std::string json;  // compact, members in the order added
    int completions = 0;
};

// What the analysis must never change: every generator's value and every table's row count.
struct StoreState {
    std::map<std::string, std::int64_t> generators;
    std::map<std::string, std::int64_t> rowCounts;
    bool operator==(const StoreState&) const = default;
};
StoreState ReadStoreState(testsupport::StoreDatabase& aDb);

// Runs one worker per ident, all at once, to their completion, the test thread serving their
// hand-overs; the outcomes in the order of aIdents.
std::vector<AnalysisOutcome> RunAnalyses(TDataMod& aDataMod, const std::string& aDatabase,
                                         const std::vector<std::string>& aIdents,
                                         const std::string& aRulesUrl);
AnalysisOutcome RunAnalysis(TDataMod& aDataMod, const std::string& aDatabase,
                            const std::string& aIdent, const std::string& aRulesUrl);

// The journal lines of a generator that a run handles: its name, then its outcome.
std::vector<std::string> GeneratorLines(const std::string& aName, const std::string& aOutcome);

}  // namespace analysistest
