// Id ranges are probed slice by slice (one million ids each) with single-row queries, so that
// a maximum is only ever asked inside the last slice in use, never over a whole range.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ib/InterBaseClient.h"

struct Slice {
    std::int64_t FMin = 0;     // first id of the slice
    std::int64_t FMax = 0;     // first id past the slice
    std::int64_t FValue = -1;  // an id found in the slice, -1 while none
};

// Slices aFirst, aFirst + 1, ..., aLast - 1, in range units of one million ids.
std::vector<Slice> MakeSlices(std::int64_t aFirst, std::int64_t aLast);

// Runs aProbeSql (one row at most, parameters A and B for the bounds), prepared once, for
// every slice in order, and records the first column of the row found.
void ProbeSlices(ib::Query& aQuery, std::string_view aProbeSql, std::span<Slice> aSlices);

// The last slice that holds an id, or the first slice when none does; aSlices is not empty.
const Slice& LastSliceInUse(const std::vector<Slice>& aSlices);
