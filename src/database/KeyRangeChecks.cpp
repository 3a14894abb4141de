/*
 * Answers two questions about table K through a read-only administrator connection: whether any
 * K_ID lies strictly between two bounds, and which movement was written last in a base's id range.
 * For the second, the base's range comes from genbases, slices of it are probed to find the last
 * one in use, and the highest K_ID there becomes a lower bound. The row with the highest K_VERSION
 * (base "0") or KRH_ID (any other base) from that bound up to the range's end is then read.
 */
#include "database/KeySlices.h"
#include "database/uDataMod.h"

namespace {

// Sets A from the single value of the query when there is one, as each step narrows the window.
void NarrowFromMaximum(ib::Query& aQuery, std::int32_t& aValue) {
    aQuery.open();
    // With no row, or a NULL from MAX over no rows, aValue keeps what it held.
    if (!aQuery.isEmpty() && !aQuery.field(0).isNull()) aValue = aQuery.field(0).asInt32();
    aQuery.close();
}

std::optional<IdBounds> RangeOfBase(ib::Query& aQuery, const std::string& aBasIdent) {
    aQuery.setSqlLines(
        {"select bas_plage from genbases join k on k_id = bas_id and k_enabled = "
         "1 where bas_ident=:IDENT "});
    aQuery.setParam("IDENT", aBasIdent);
    aQuery.open();
    // A plage that ParsePlage rejects gives no bounds, and the caller returns an empty result.
    const std::optional<Plage> plage = ParsePlage(aQuery.field("bas_plage").asString());
    aQuery.close();
    if (!plage) return std::nullopt;
    return PlageIdBounds(*plage);
}

// The central base numbers its movements with K_VERSION; a store base with KRH_ID.
struct MovementColumn {
    const char* MaxSql;
    const char* RowSql;
};

// Both row queries read the same six columns in the order ReadMovement maps them.
constexpr MovementColumn VersionColumn{
    "SELECT MAX(K_VERSION) FROM K WHERE K_VERSION>=:A AND K_VERSION<:B",
    "SELECT K_ID, KRH_ID, K_VERSION, K_INSERTED, K_UPDATED, K_DELETED FROM K WHERE K_VERSION=:A"};

constexpr MovementColumn KrhColumn{
    "SELECT MAX(KRH_ID) FROM K WHERE KRH_ID>=:A AND KRH_ID<:B",
    "SELECT K_ID, KRH_ID, K_VERSION, K_INSERTED, K_UPDATED, K_DELETED FROM K WHERE KRH_ID=:A"};

void ReadMovement(ib::Query& aQuery, const MovementColumn& aColumn, std::int32_t aFrom,
                  std::int32_t aFin, TMvtRozi& aResult) {
    aQuery.setSqlLines({aColumn.MaxSql});
    aQuery.setParam("A", aFrom);
    aQuery.setParam("B", aFin);
    // aFrom becomes the highest value in [aFrom, aFin); when that window holds none, it stays at
    // its start, the row query may find nothing and aResult is left untouched.
    NarrowFromMaximum(aQuery, aFrom);
    aQuery.setSqlLines({aColumn.RowSql});
    aQuery.setParam("A", aFrom);
    aQuery.open();
    if (!aQuery.isEmpty()) {
        aResult.K_ID = aQuery.field(0).asInt32();
        aResult.KRH_ID = aQuery.field(1).asInt32();
        aResult.K_VERSION = aQuery.field(2).asInt32();
        aResult.K_INSERTED = aQuery.field(3).asDateTime();
        aResult.K_UPDATED = aQuery.field(4).asDateTime();
        aResult.K_DELETED = aQuery.field(5).asDateTime();
    }
    aQuery.close();
}

}  // namespace

bool TDataMod::KivoCheck_K_FREE(const std::string& ABaseDonnees, std::int32_t vCurrent,
                                std::int32_t vFin) {
    const auto connection = getNewReadOnlyConnexion(SysdbaKey(ABaseDonnees));
    const auto query = getNewQuery(*connection);
    // Both bounds are exclusive: with vCurrent 10 and vFin 20, only ids 11 to 19 count.
    query->setSqlLines({"SELECT * FROM K WHERE K_ID>:CUR AND K_ID<:FIN"});
    query->setParam("CUR", vCurrent);
    query->setParam("FIN", vFin);
    query->open();
    const bool free = query->isEmpty();
    query->close();
    return free;
}

TMvtRozi TDataMod::KivoCheck_LAST_MVT(const std::string& ABaseDonnees,
                                      const std::string& aBAS_IDENT) {
    TMvtRozi result;
    try {
        const auto connection = getNewReadOnlyConnexion(SysdbaKey(ABaseDonnees));
        const auto query = getNewQuery(*connection);
        const std::optional<IdBounds> range = RangeOfBase(*query, aBAS_IDENT);
        if (!range) return result;
        std::vector<Slice> slices =
            MakeSlices(range->Min / IdsPerRangeUnit, range->Max / IdsPerRangeUnit);
        if (slices.empty()) return result;
        ProbeSlices(*query, "SELECT K_ID FROM K WHERE K_ID>=:A AND K_ID<:B ROWS 1", slices);

        const Slice& last = LastSliceInUse(slices);
        std::int32_t from = range->Min;
        query->setSqlLines({"SELECT MAX(K_ID) FROM K WHERE K_ID>=:A AND K_ID<:B"});
        query->setParam("A", last.FMin);
        query->setParam("B", last.FMax);
        // from starts at the range's minimum and becomes the highest K_ID of the last slice in use
        // when that slice holds one.
        NarrowFromMaximum(*query, from);

        ReadMovement(*query, aBAS_IDENT == "0" ? VersionColumn : KrhColumn, from, range->Max,
                     result);
    } catch (const std::exception&) {
        // The panel shows no movement rather than an error: the result keeps what was read.
    }
    return result;
}
