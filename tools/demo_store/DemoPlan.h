// What a demo store database holds: its bases and their id ranges, its release history, and
// how many keys each base owns, where they lie and when they were written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "StoreDatabase.h"

namespace demostore {

// Range units of one million ids, as GENBASES.BAS_PLAGE counts them.
struct UnitRange {
    std::int32_t first = 0;
    std::int32_t end = 0;  // first unit past the range

    std::int64_t minId() const;
    std::int64_t endId() const;
};

struct DemoBase {
    testsupport::BaseRow row;
    UnitRange range;
    std::vector<std::int32_t> slices;  // units holding keys, ascending; the others stay empty
    int keyPercent = 0;                // share of all keys
    int openedAtPercent = 0;           // when the base started writing, as a share of the history
};

// Seconds are counted from the start of the history, which ends today at midnight.
struct Timeline {
    std::chrono::sys_days origin;
    std::int64_t endSecond = 0;

    std::int64_t secondAtPercent(int percent) const;
    std::string timestampAt(std::int64_t second) const;  // 'YYYY-MM-DD HH:MM:SS' without quotes
};

// The central numbers every movement with a version drawn from its own range, above its ids.
struct VersionBand {
    std::int64_t floor = 0;
    std::int64_t span = 0;
};

struct Release {
    std::string version;
    int atPercent = 0;
};

struct DemoPlan {
    Timeline timeline;
    VersionBand versions;
    std::vector<DemoBase> bases;    // the central first, then the store owning the database
    std::vector<Release> releases;  // oldest first
    std::string registrationUrl;
};

DemoPlan demoPlan(std::chrono::sys_days today);
const DemoBase& centralBase(const DemoPlan& plan);
const DemoBase& ownBase(const DemoPlan& plan);

// Keys of one base inside one slice: ids evenly spaced, written over a period of the history.
struct KeySegment {
    std::int64_t firstId = 0;
    std::int64_t step = 0;
    std::int64_t count = 0;
    std::int64_t firstSecond = 0;
    std::int64_t spanSeconds = 0;
};

// The most keys the bases' slices can take.
std::int64_t maxKeys(const DemoPlan& plan);
// Keys per base, in the order of plan.bases, adding up to totalKeys.
std::vector<std::int64_t> keyCounts(const DemoPlan& plan, std::int64_t totalKeys);
std::vector<KeySegment> keySegments(const DemoBase& base, std::int64_t count,
                                    const Timeline& timeline);

}  // namespace demostore
