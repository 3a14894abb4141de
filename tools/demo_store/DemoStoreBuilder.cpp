#include "DemoStoreBuilder.h"

#include <fmt/format.h>

#include "RowGeneration.h"
#include "RuledGenerators.h"
#include "database/uKivo.Types.h"

namespace demostore {
namespace {

using testsupport::StoreDatabase;

// A live store's generators stand a little past its last row: transactions that drew a value
// and then rolled back leave them so.
constexpr std::int64_t RolledBackDraws = 3;

void describeStore(StoreDatabase& db, const DemoPlan& plan) {
    for (const DemoBase& base : plan.bases) db.addBase(base.row);
    db.setBaseIdent(ownBase(plan).row.ident);
    for (const Release& release : plan.releases)
        db.addVersion(release.version,
                      plan.timeline.timestampAt(plan.timeline.secondAtPercent(release.atPercent)));
    db.addRegistrationUrl(plan.registrationUrl);
}

// Runs a statement for every index that `condition` picks in RDB$INDICES (aliased I), the
// index name quoted between `before` and `after`.
void runForEachIndex(StoreDatabase& db, const std::string& condition, const std::string& before,
                     const std::string& after) {
    db.exec(
        fmt::format("EXECUTE BLOCK AS\n"
                    "  DECLARE NAME VARCHAR(63);\n"
                    "BEGIN\n"
                    "  FOR SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE {}\n"
                    "    INTO :NAME DO\n"
                    "    EXECUTE STATEMENT '{}\"' || NAME || '\"{}';\n"
                    "END",
                    condition, before, after));
}

// Indexes behind constraints cannot be switched off; the others can.
void setSecondaryKeyIndexesActive(StoreDatabase& db, bool active) {
    runForEachIndex(db,
                    "I.RDB$RELATION_NAME = 'K' AND NOT EXISTS (SELECT 1 FROM "
                    "RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)",
                    "ALTER INDEX ", active ? " ACTIVE" : " INACTIVE");
}

// Indexes created on empty tables keep a selectivity of zero until told otherwise, which
// would mislead the optimizer on every query the tool runs against K.
void recomputeIndexStatistics(StoreDatabase& db) {
    runForEachIndex(db, "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0", "SET STATISTICS INDEX ", "");
}

void loadBaseKeys(StoreDatabase& db, const DemoPlan& plan, const DemoBase& base, std::int64_t count,
                  const Progress& progress) {
    progress.report(fmt::format("{} keys of base {} ({}, range {})", count, base.row.ident,
                                base.row.sender, base.row.plage));
    for (const KeySegment& segment : keySegments(base, count, plan.timeline))
        db.exec(keyInsertBlock(segment, plan.timeline, plan.versions));
}

// Rebuilding the secondary indexes once after the load is about twice as fast as maintaining
// them row by row.
void loadKeys(StoreDatabase& db, const DemoPlan& plan, const std::vector<std::int64_t>& counts,
              const Progress& progress) {
    setSecondaryKeyIndexesActive(db, false);
    for (std::size_t i = 0; i < plan.bases.size(); ++i)
        loadBaseKeys(db, plan, plan.bases[i], counts[i], progress);
    progress.report("rebuilding the key indexes");
    setSecondaryKeyIndexesActive(db, true);
}

// The aggregates refer to the central's oldest keys, standing for its articles and suppliers.
KeySegment referencedKeys(const DemoPlan& plan, std::int64_t centralKeys) {
    const std::vector<KeySegment> segments =
        keySegments(centralBase(plan), centralKeys, plan.timeline);
    return segments.empty() ? KeySegment{} : segments.front();
}

std::int64_t loadAggregates(StoreDatabase& db, const DemoPlan& plan, std::int64_t centralKeys) {
    const AggregateBlocks blocks = aggregateInsertBlocks(
        ownBase(plan).range.minId() + 1, referencedKeys(plan, centralKeys), plan.timeline);
    for (const std::string& statement : blocks.statements) db.exec(statement);
    return blocks.lastId;
}

// The highest id the base has handed out: a key's movement id comes right after the key's own
// id.
std::int64_t highestUsedId(StoreDatabase& db, const DemoBase& base) {
    return db.scalar(
        fmt::format("SELECT COALESCE(MAXVALUE(MAX(K_ID), MAX(KRH_ID)), {0}) FROM K "
                    "WHERE K_ID >= {0} AND K_ID < {1}",
                    base.range.minId(), base.range.endId()));
}

}  // namespace

BuildSummary buildDemoStore(const std::string& path, const DemoPlan& plan, std::int64_t keys,
                            const Progress& progress) {
    const DemoBase& own = ownBase(plan);
    const std::vector<std::int64_t> counts = keyCounts(plan, keys);

    progress.report("creating " + path);
    StoreDatabase db = StoreDatabase::create(path);
    progress.report("bases, releases and registration URL");
    describeStore(db, plan);
    loadKeys(db, plan, counts, progress);
    progress.report("aggregate tables");
    const std::int64_t agrId = loadAggregates(db, plan, counts.front()) + RolledBackDraws;

    const std::int64_t generalId = highestUsedId(db, own) + RolledBackDraws;
    db.setGenerator("GENERAL_ID", generalId);
    db.setGenerator("AGR_ID", agrId);
    progress.report("tables of the other generators");
    addRuledGenerators(db, own.row.ident, own.range.minId());
    progress.report("index statistics");
    recomputeIndexStatistics(db);

    // Created last: their triggers on K would log every generated key into SYM_DATA.
    const std::string node = MakeNodeName(own.row.sender);
    progress.report("replication objects of node " + node);
    db.addReplicationObjects(node);
    return {keys, own.row.ident, own.row.sender, own.row.plage, generalId, agrId};
}

}  // namespace demostore
