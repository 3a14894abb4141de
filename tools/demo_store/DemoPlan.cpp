#include "DemoPlan.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "database/uKivo.Types.h"

namespace demostore {
namespace {

using namespace std::chrono;

constexpr int HistoryYears = 6;
constexpr std::int64_t SecondsPerDay = 86'400;

// Each key's movement id (KRH_ID) takes the id right after it, so keys are at least two ids
// apart; wider spacing leaves the holes that deleted and rolled-back rows leave in real stores.
// A slice's first id stays unused, so that no key sits on a range boundary.
constexpr std::int64_t MinStep = 2;
constexpr std::int64_t MaxStep = 7;
constexpr std::int64_t UsableIdsPerSlice = IdsPerRangeUnit - 2;
constexpr std::int64_t MaxKeysPerSlice = UsableIdsPerSlice / MinStep;

// The range is read from the base's row as the tool reads it, so the two cannot disagree.
DemoBase makeBase(testsupport::BaseRow row, std::vector<std::int32_t> slices, int keyPercent,
                  int openedAtPercent) {
    const Plage plage = ParsePlage(row.plage).value();
    return {
        std::move(row), {plage.Debut, plage.Fin}, std::move(slices), keyPercent, openedAtPercent};
}

// The central's keys stop well below its version band; the stores opened one after the other,
// and some of their slices are still unused.
std::vector<DemoBase> demoBases() {
    return {
        makeBase({.ident = "0",
                  .sender = "SERVEUR_SIEGE",
                  .plage = "0-150",
                  .nomPourNous = "DEMO",
                  .guid = "{3F2A8C41-7D1E-4B6A-9C05-12E4A7B9D0F3}",
                  .centrale = 1},
                 {0, 1, 2, 3, 4, 6, 7, 9, 12, 13}, 40, 0),
        makeBase({.ident = "1",
                  .sender = "SERVEUR_LYON",
                  .plage = "150-152",
                  .nomPourNous = "LYON",
                  .guid = "{A61C07E2-5B3F-4D8E-8F21-6C9A0B4E7D15}",
                  .centrale = 0},
                 {150, 151}, 30, 10),
        makeBase({.ident = "2",
                  .sender = "SERVEUR_GRENOBLE",
                  .plage = "152-154",
                  .nomPourNous = "GRENOBLE",
                  .guid = "{0D94B3F7-2E6A-41C8-B7D3-9A15E2C8F604}",
                  .centrale = 0},
                 {152}, 20, 40),
        makeBase({.ident = "3",
                  .sender = "PORTABLE2-SYNC",
                  .plage = "154-156",
                  .nomPourNous = "PORTABLE 2",
                  .guid = "{C27E5A90-8F14-4B3D-A6E2-5D07F1B93C48}",
                  .centrale = 0},
                 {154, 155}, 10, 70),
    };
}

std::vector<Release> demoReleases() {
    return {
        {"6.4.1.212", 3}, {"6.5.0.87", 27}, {"7.0.2.15", 52}, {"7.1.0.301", 76}, {"7.2.3.48", 95}};
}

Timeline historyUntil(sys_days today) {
    const year_month_day date{today};
    const sys_days origin{year_month_day{date.year() - years{HistoryYears}, date.month(), day{1}}};
    return {origin, (today - origin).count() * SecondsPerDay};
}

std::int64_t stepFor(std::int64_t keysInSlice) {
    if (keysInSlice > MaxKeysPerSlice)
        throw std::logic_error(fmt::format("{} keys do not fit in one slice", keysInSlice));
    return std::clamp(UsableIdsPerSlice / keysInSlice, MinStep, MaxStep);
}

}  // namespace

std::int64_t UnitRange::minId() const {
    return first * IdsPerRangeUnit;
}
std::int64_t UnitRange::endId() const {
    return end * IdsPerRangeUnit;
}

std::int64_t Timeline::secondAtPercent(int percent) const {
    return endSecond * percent / 100;
}

std::string Timeline::timestampAt(std::int64_t second) const {
    const sys_seconds instant = origin + seconds{second};
    const sys_days date = floor<days>(instant);
    const year_month_day ymd{date};
    const hh_mm_ss time{instant - date};
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", int(ymd.year()),
                       unsigned(ymd.month()), unsigned(ymd.day()), time.hours().count(),
                       time.minutes().count(), time.seconds().count());
}

DemoPlan demoPlan(sys_days today) {
    // Central versions run from 60 to 100 million, far above the central's last key slice.
    DemoPlan plan{historyUntil(today), {60'000'000, 40'000'000}, demoBases(), demoReleases(), ""};
    plan.registrationUrl = fmt::format("https://siege.demo.example:8443/sync/{}",
                                       MakeNodeName(centralBase(plan).row.sender));
    return plan;
}

const DemoBase& centralBase(const DemoPlan& plan) {
    return plan.bases.at(0);
}
const DemoBase& ownBase(const DemoPlan& plan) {
    return plan.bases.at(1);
}

std::int64_t maxKeys(const DemoPlan& plan) {
    std::int64_t most = std::numeric_limits<std::int64_t>::max();
    for (const DemoBase& base : plan.bases) {
        if (base.keyPercent == 0) continue;
        const std::int64_t capacity = std::ssize(base.slices) * MaxKeysPerSlice;
        // A few keys short of full: the central also takes the other shares' rounding remainder.
        const std::int64_t slack = std::ssize(plan.bases);
        most = std::min(most, (capacity - slack) * 100 / base.keyPercent);
    }
    return most;
}

// The central, first, takes what the other bases' rounded-down shares leave.
std::vector<std::int64_t> keyCounts(const DemoPlan& plan, std::int64_t totalKeys) {
    std::vector<std::int64_t> counts;
    std::int64_t placed = 0;
    for (std::size_t i = 1; i < plan.bases.size(); ++i) {
        counts.push_back(totalKeys * plan.bases[i].keyPercent / 100);
        placed += counts.back();
    }
    counts.insert(counts.begin(), totalKeys - placed);
    return counts;
}

// Slices fill evenly, in id order as in time: a base's later slices hold its later keys.
std::vector<KeySegment> keySegments(const DemoBase& base, std::int64_t count,
                                    const Timeline& timeline) {
    std::vector<KeySegment> segments;
    const std::int64_t opened = timeline.secondAtPercent(base.openedAtPercent);
    const std::int64_t period = timeline.endSecond - opened;
    const std::int64_t sliceCount = std::ssize(base.slices);
    std::int64_t placed = 0;
    for (std::int64_t i = 0; i < sliceCount; ++i) {
        const std::int64_t keys = count / sliceCount + (i < count % sliceCount ? 1 : 0);
        if (keys == 0) continue;
        segments.push_back({base.slices[i] * IdsPerRangeUnit + 1, stepFor(keys), keys,
                            opened + period * placed / count, period * keys / count});
        placed += keys;
    }
    return segments;
}

}  // namespace demostore
