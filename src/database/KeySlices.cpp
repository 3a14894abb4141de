/*
 * Splits an id range into slices of one million ids, runs one prepared probe per slice to record
 * an id found in it, then picks the last slice that found one. ProbeSlices must run before
 * LastSliceInUse, since every slice starts at -1.
 */
#include "database/KeySlices.h"

#include "database/uKivo.Types.h"

// For example, aFirst 2 and aLast 4 give [2000000, 3000000) and [3000000, 4000000), and aLast at
// or below aFirst gives no slice.
std::vector<Slice> MakeSlices(std::int64_t aFirst, std::int64_t aLast) {
    std::vector<Slice> slices;
    for (std::int64_t m = aFirst; m < aLast; ++m)
        slices.push_back({m * IdsPerRangeUnit, (m + 1) * IdsPerRangeUnit, -1});
    return slices;
}

void ProbeSlices(ib::Query& aQuery, std::string_view aProbeSql, std::span<Slice> aSlices) {
    aQuery.close();
    aQuery.setSqlLines({aProbeSql});
    aQuery.prepare();
    for (Slice& slice : aSlices) {
        aQuery.close();
        aQuery.setParam("A", slice.FMin);
        aQuery.setParam("B", slice.FMax);
        aQuery.open();
        if (!aQuery.isEmpty()) slice.FValue = aQuery.field(0).asInt64();
    }
    aQuery.close();
}

const Slice& LastSliceInUse(const std::vector<Slice>& aSlices) {
    for (auto it = aSlices.rbegin(); it != aSlices.rend(); ++it)
        if (it->FValue != -1) return *it;
    return aSlices.front();
}
