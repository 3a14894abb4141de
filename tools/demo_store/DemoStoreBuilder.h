// Builds a demo store database following a plan, reporting each step as it starts.
#pragma once

#include <cstdint>
#include <string>

#include "DemoPlan.h"
#include "Progress.h"

namespace demostore {

struct BuildSummary {
    std::int64_t keys = 0;
    std::string ownIdent;
    std::string ownSender;
    std::string ownRange;
    std::int64_t generalId = 0;
    std::int64_t agrId = 0;
};

// `path` must not exist yet; the database is created there by the server.
BuildSummary buildDemoStore(const std::string& path, const DemoPlan& plan, std::int64_t keys,
                            const Progress& progress);

}  // namespace demostore
