// The texts of the range steps are the bench's own copy of those in
// src/generators/uThreadRecupGENERATEUR*.cpp, in the order the analysis sends them; keep them in
// step when the analysis changes. The rules' queries come from the program's own builder.
#include "AnalysisStatements.h"

#include <fmt/format.h>

#include <algorithm>

#include "database/KeySlices.h"
#include "database/uKivo.Types.h"
#include "generators/MaxIdQueries.h"
#include "platform/text/TextCase.h"

namespace bench {
namespace {

// Debut and Fin of the base's parsed range. recordRules multiplies both by IdsPerRangeUnit to turn
// them into ids.
struct AnalysedRange {
    std::int64_t first = 0;  // in range units
    std::int64_t end = 0;
};

// Opens the first attachment, and every later step depends on the range read here. The ident is
// placed inside the quotes of the SQL text. An unreadable range throws, which ends the whole
// analysis.
AnalysedRange recordIdentity(StatementRecorder& recorder, const std::string& ident) {
    recorder.newAttachment();
    const std::string plage =
        recorder
            .run(fmt::format("SELECT BAS_PLAGE, BAS_SENDER FROM GENBASES JOIN K ON K_ID=BAS_ID "
                             "AND K_ENABLED=1 WHERE BAS_IDENT='{}'",
                             ident))
            .field("BAS_PLAGE")
            .asString();
    const std::optional<Plage> parsed = ParsePlage(plage);
    if (!parsed) throw std::runtime_error("the base " + ident + " has no readable range");
    return {parsed->Debut, parsed->Fin};
}

// An empty result and a NULL first field both give nullopt. This treats a probe that finds no row
// the same as a MAX over a slice with no rows.
std::optional<std::int64_t> firstValue(const ib::Query& query) {
    if (query.isEmpty() || query.field(0).isNull()) return std::nullopt;
    return query.field(0).asInt64();
}

// One probe per slice, then a maximum inside the last slice in use.
std::optional<std::int64_t> recordSlices(StatementRecorder& recorder, std::vector<Slice>& slices,
                                         std::size_t first, const char* probe,
                                         const char* maximum) {
    // Slices below first are not probed and keep the FValue that MakeSlices gave them. A slice
    // takes a value only when its probe finds a row, yet every probe is recorded either way.
    for (std::size_t i = first; i < slices.size(); ++i)
        if (const auto found =
                firstValue(recorder.run(fmt::format(fmt::runtime(probe), slices[i].FMin,
                                                    slices[i].FMax))))
            slices[i].FValue = *found;
    // The last slice is chosen only after the probes, because the choice reads the FValue fields
    // they set.
    const Slice& last = LastSliceInUse(slices);
    return firstValue(recorder.run(fmt::format(fmt::runtime(maximum), last.FMin, last.FMax)));
}

// The second attachment. The maximum it finds is dropped, because only the recorded statement
// texts matter here.
void recordGeneralId(StatementRecorder& recorder, const AnalysedRange& range) {
    recorder.newAttachment();
    std::vector<Slice> slices = MakeSlices(range.first, range.end);
    recordSlices(recorder, slices, 0, "SELECT K_ID FROM K WHERE K_ID>={} AND K_ID<{} ROWS 1",
                 "SELECT MAX(K_ID) FROM K WHERE K_ID>={} AND K_ID<{}");
}

void recordAgrId(StatementRecorder& recorder) {
    recorder.newAttachment();
    // A sample of at most ten ids. b starts at 0, so an empty table or only negative ids leave it
    // at 0.
    ib::Query& sample = recorder.run("SELECT MVT_ID FROM AGRMOUVEMENT ROWS 10");
    std::int64_t b = 0;
    for (; !sample.eof(); sample.next()) b = std::max(b, sample.field(0).asInt64());
    std::vector<Slice> slices = MakeSlices(0, 2148);
    // Probing starts at the slice that holds the largest sampled id. The start is clamped to the
    // slice count, so a sample beyond the last slice means no probes run.
    const auto first = std::min<std::size_t>(std::size_t(b / IdsPerRangeUnit), slices.size());
    // No maximum in the last slice falls back to 0.
    b = recordSlices(recorder, slices, first,
                     "SELECT MVT_ID FROM AGRMOUVEMENT WHERE MVT_ID>={} AND "
                     "MVT_ID<CAST({} AS BIGINT) ROWS 1",
                     "SELECT MAX(MVT_ID) FROM AGRMOUVEMENT WHERE MVT_ID>={} AND "
                     "MVT_ID<CAST({} AS BIGINT)")
            .value_or(0);
    // The four maxima form a chain, each bounded below by the largest id found so far. If
    // AGRMOUVEMENT's maximum is 500 and AGRHISTOSTOCK's is 800, the AGRSTOCKCOUR query binds 800.
    // A table with no rows at or above b leaves b unchanged.
    for (const char* maximum : {"SELECT MAX(HST_ID) FROM AGRHISTOSTOCK WHERE HST_ID>={}",
                                "SELECT MAX(STC_ID) FROM AGRSTOCKCOUR WHERE STC_ID>={}",
                                "SELECT MAX(AVA_ID) FROM AGRVIEART WHERE AVA_ID>={}",
                                "SELECT MAX(AFS_ID) FROM AGRFOUSTAT WHERE AFS_ID>={}"})
        b = std::max(b, firstValue(recorder.run(fmt::format(fmt::runtime(maximum), b))).value_or(0));
}

// The fourth attachment. It lists the user generators, those whose system flag is NULL or 0, and
// records each query the program's builder plans for them.
void recordRules(StatementRecorder& recorder, const std::string& ident, const AnalysedRange& range,
                 const platform::PrivateProfile& rules) {
    recorder.newAttachment();
    ib::Query& list = recorder.run(
        "select rdb$generator_name as name        \n"
        "  from rdb$generators where rdb$system_flag is null or rdb$system_flag = 0");
    // All names are collected before anything else runs, because run closes and reuses the single
    // query that list refers to.
    std::vector<std::string> names;
    for (; !list.eof(); list.next()) names.push_back(list.field(0).asString());
    // The range units become ids and are narrowed to 32 bits for the builder.
    const generators::AnalysedBase base{ident, std::int32_t(range.first * IdsPerRangeUnit),
                                        std::int32_t(range.end * IdsPerRangeUnit)};
    for (const std::string& name : names) {
        const std::string upper = platform::UpperAscii(name);
        // The comparison ignores case because the name is upper-cased first. These two generators
        // are skipped because the steps above already cover them.
        if (upper == "GENERAL_ID" || upper == "AGR_ID") continue;
        // Each planned query is run so that it gets recorded. Its result is not read.
        for (const generators::PlannedQuery& query :
             generators::PlanMaxIdQueries(name, rules, base).queries)
            recorder.run(query.sql);
    }
}

}  // namespace

// The order of the calls sets the order of the four attachments. recordIdentity must come first
// because the steps that follow use its range.
std::vector<AttachmentStatements> analysisStatements(const std::string& database,
                                                     const std::string& ident,
                                                     const platform::PrivateProfile& rules) {
    StatementRecorder recorder(database);
    const AnalysedRange range = recordIdentity(recorder, ident);
    recordGeneralId(recorder, range);
    recordAgrId(recorder);
    recordRules(recorder, ident, range, rules);
    return recorder.attachments();
}

}  // namespace bench
