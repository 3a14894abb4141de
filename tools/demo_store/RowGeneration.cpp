#include "RowGeneration.h"

#include <fmt/format.h>

#include <algorithm>

namespace demostore {
namespace {

// Values come from the row number I. Multiplying it by a prime before taking a remainder
// scatters them, so that neighbouring rows do not share a pattern. Seven keys in ten were
// edited after their creation (within six months, never after today), about one in a hundred
// was deleted, and a key's central version follows its last edit. Seconds are counted from
// the start of the history.
constexpr const char* KeyBlock = R"(EXECUTE BLOCK AS
  DECLARE I BIGINT = 0;
  DECLARE ID BIGINT;
  DECLARE INSERTED BIGINT;
  DECLARE UPDATED BIGINT;
  DECLARE DELETED BIGINT;
BEGIN
  WHILE (I < {count}) DO
  BEGIN
    ID = {first_id} + I * {step};
    INSERTED = {inserted_second};
    UPDATED = INSERTED;
    IF (MOD(I, 10) < 7) THEN
      UPDATED = INSERTED + MOD(I * 104729, MINVALUE({edit_window}, {end} - INSERTED + 1));
    DELETED = NULL;
    IF (MOD(I * 31, 97) = 0) THEN DELETED = UPDATED;
    INSERT INTO K (K_ID, KRH_ID, K_VERSION, K_ENABLED, K_INSERTED, K_UPDATED, K_DELETED)
    VALUES (:ID, :ID + 1, {version_floor} + :UPDATED * {version_span} / {end},
            IIF(:DELETED IS NULL, 1, 0), {inserted}, {updated}, {deleted});
    I = I + 1;
  END
END)";

constexpr std::int64_t EditWindowSeconds = 180 * 86'400;
constexpr std::int64_t AggregateWindowSeconds = 2 * 365 * 86'400;

struct AggregateTable {
    const char* name;
    const char* columns;  // the id column first
    const char* values;   // after the id; {article}, {supplier} and {date} are filled in
    std::int64_t rows;
};

// Stock movements are mostly sales (negative quantities), the statistics cover recent years.
constexpr AggregateTable AggregateTables[] = {
    {"AGRMOUVEMENT", "MVT_ID, MVT_ARTID, MVT_QTE, MVT_DATE",
     "{article}, MOD(:I * 13, 48) - 36, {date}", 1800},
    {"AGRHISTOSTOCK", "HST_ID, HST_ARTID, HST_QTE", "{article}, MOD(:I * 17, 400) * 0.25", 900},
    {"AGRSTOCKCOUR", "STC_ID, STC_ARTID, STC_QTE", "{article}, MOD(:I * 23, 120)", 600},
    {"AGRVIEART", "AVA_ID, AVA_ARTID, AVA_DATE", "{article}, {date}", 450},
    {"AGRFOUSTAT", "AFS_ID, AFS_FOUID, AFS_MONTANT", "{supplier}, MOD(:I * 7919, 2500000) * 0.01",
     250},
};

constexpr const char* AggregateBlock = R"(EXECUTE BLOCK AS
  DECLARE I BIGINT = 0;
BEGIN
  WHILE (I < {rows}) DO
  BEGIN
    INSERT INTO {table} ({columns}) VALUES ({first_id} + :I, {values});
    I = I + 1;
  END
END)";

// The second of row I when `count` rows are spread evenly over `span` seconds from `first`,
// each row moved by a scattered amount within its own share of the span.
std::string spreadSecond(std::int64_t first, std::int64_t span, std::int64_t count) {
    const std::int64_t share = std::max<std::int64_t>(1, span / count);
    return fmt::format("{} + :I * {} / {} + MOD(:I * 7919, {})", first, span, count, share);
}

// A timestamp expression from a number of seconds into the history.
std::string instantAt(const std::string& secondExpression, const Timeline& timeline) {
    return fmt::format("DATEADD(({}) SECOND TO TIMESTAMP '{}')", secondExpression,
                       timeline.timestampAt(0));
}

// One of the first `among` keys of the segment, picked by the row number.
std::string keyAmong(const KeySegment& keys, std::int64_t among, std::int64_t prime) {
    const std::int64_t choices = std::max<std::int64_t>(1, std::min(keys.count, among));
    return fmt::format("{} + {} * MOD(:I * {}, {})", keys.firstId, keys.step, prime, choices);
}

std::string aggregateInsertBlock(const AggregateTable& table, std::int64_t firstId,
                                 const KeySegment& referencedKeys, const Timeline& timeline) {
    const std::string recentSecond = spreadSecond(timeline.endSecond - AggregateWindowSeconds,
                                                  AggregateWindowSeconds, table.rows);
    const std::string values = fmt::format(fmt::runtime(table.values),
                                           fmt::arg("article", keyAmong(referencedKeys, 5000, 37)),
                                           fmt::arg("supplier", keyAmong(referencedKeys, 60, 11)),
                                           fmt::arg("date", instantAt(recentSecond, timeline)));
    return fmt::format(AggregateBlock, fmt::arg("rows", table.rows), fmt::arg("table", table.name),
                       fmt::arg("columns", table.columns), fmt::arg("first_id", firstId),
                       fmt::arg("values", values));
}

}  // namespace

std::string keyInsertBlock(const KeySegment& segment, const Timeline& timeline,
                           const VersionBand& versions) {
    return fmt::format(
        KeyBlock, fmt::arg("count", segment.count), fmt::arg("first_id", segment.firstId),
        fmt::arg("step", segment.step),
        fmt::arg("inserted_second",
                 spreadSecond(segment.firstSecond, segment.spanSeconds, segment.count)),
        fmt::arg("edit_window", EditWindowSeconds), fmt::arg("end", timeline.endSecond),
        fmt::arg("version_floor", versions.floor), fmt::arg("version_span", versions.span),
        fmt::arg("inserted", instantAt(":INSERTED", timeline)),
        fmt::arg("updated", instantAt(":UPDATED", timeline)),
        fmt::arg("deleted", instantAt(":DELETED", timeline)));
}

AggregateBlocks aggregateInsertBlocks(std::int64_t firstId, const KeySegment& referencedKeys,
                                      const Timeline& timeline) {
    AggregateBlocks blocks;
    std::int64_t nextId = firstId;
    for (const AggregateTable& table : AggregateTables) {
        blocks.statements.push_back(aggregateInsertBlock(table, nextId, referencedKeys, timeline));
        nextId += table.rows;
    }
    blocks.lastId = nextId - 1;
    return blocks;
}

}  // namespace demostore
