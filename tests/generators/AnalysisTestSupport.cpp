/*
 * Helpers for the generator analysis tests: a snapshot of a store's user generators and table row
 * counts, and a runner that starts TThreadRecupGENERATEUR workers and collects what each reports.
 * The runner gives every worker callbacks that write into that worker's own AnalysisOutcome slot
 * and starts them all. It then serves the dispatcher on the test thread until every worker has
 * ended, so the outcomes are complete when returned.
 */
#include "AnalysisTestSupport.h"

#include "FirebirdServer.h"
#include "WorkerTestSupport.h"
#include "generators/uThreadRecupGENERATEUR.h"

namespace analysistest {

StoreState ReadStoreState(testsupport::StoreDatabase& aDb) {
    StoreState state;
    auto connection = ib::firebirdClient().newConnection(testsupport::sysdbaParams(aDb.path()));
    ib::Query names(*connection);
    names.setSql(
        "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    names.open();
    std::vector<std::string> generators;
    for (; !names.eof(); names.next()) generators.push_back(names.field(0).asString());
    names.close();
    for (const std::string& name : generators)
        state.generators[name] = aDb.scalar("SELECT GEN_ID(" + name + ", 0) FROM RDB$DATABASE");
    names.setSql(
        "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
        "AND RDB$VIEW_BLR IS NULL");
    names.open();
    std::vector<std::string> tables;
    for (; !names.eof(); names.next()) tables.push_back(names.field(0).asString());
    names.close();
    for (const std::string& table : tables)
        state.rowCounts[table] = aDb.scalar("SELECT COUNT(*) FROM \"" + table + "\"");
    return state;
}

std::vector<AnalysisOutcome> RunAnalyses(TDataMod& aDataMod, const std::string& aDatabase,
                                         const std::vector<std::string>& aIdents,
                                         const std::string& aRulesUrl) {
    testsupport::QueueDispatcher dispatcher;
    testsupport::RecordingClock clock;
    // Sized up front so that each lambda can hold a reference to its own slot; growing the vector
    // later would leave those references dangling.
    std::vector<AnalysisOutcome> outcomes(aIdents.size());
    for (std::size_t i = 0; i < aIdents.size(); ++i) {
        AnalysisOutcome& outcome = outcomes[i];
        // Journal lines append to the outcome. The completion callback copies the error message
        // and compact JSON from the finished worker and counts completions, so a test can check
        // that it fired exactly once.
        auto* worker = new TThreadRecupGENERATEUR(
            aDatabase, aIdents[i],
            [&outcome](const std::string& line) { outcome.journal.push_back(line); }, {},
            [&outcome](platform::WorkerThread& finished) {
                const auto& analysis = static_cast<const TThreadRecupGENERATEUR&>(finished);
                outcome.errorMessage = analysis.ErrorMessage();
                outcome.json = analysis.JsonObj().dump();
                ++outcome.completions;
            },
            dispatcher, aDataMod, clock, aRulesUrl);
        worker->Start();
    }
    // Blocks until every started worker has ended, running their hand-overs on this thread.
    dispatcher.serveUntilWorkersEnd();
    return outcomes;
}

AnalysisOutcome RunAnalysis(TDataMod& aDataMod, const std::string& aDatabase,
                            const std::string& aIdent, const std::string& aRulesUrl) {
    return RunAnalyses(aDataMod, aDatabase, {aIdent}, aRulesUrl).front();
}

std::vector<std::string> GeneratorLines(const std::string& aName, const std::string& aOutcome) {
    return {"Récupération des ID : " + aName, "Récupération des ID : " + aName + " : " + aOutcome};
}

}  // namespace analysistest
