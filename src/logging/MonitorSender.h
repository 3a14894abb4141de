// Delivery of one batch to the log monitors: the first server, from the one that took the last
// batch on, that answers the POST with "HTTP/1.1 200 OK" takes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/LogSettings.h"
#include "platform/Clock.h"

namespace logging {

inline constexpr std::uint32_t MonitorConnectTimeoutMs = 5000;
inline constexpr std::uint32_t MonitorReplyTimeoutMs = 30000;

// Receives the text of each internal error met on the way.
using TReportInternalError = std::function<void(const std::string&)>;

// Posts aBatch (the closed array) to aServers, trying them in order from aCurrentServer (0 when
// it is out of range) to the last. True when one accepted it, aCurrentServer then naming that
// one, and when aServers is empty; false when none did, aCurrentServer then back to 0. A
// connection that fails is reported as "sendBufferToServer : Connect : " and its reason, a write
// or read that fails as "sendBufferToServer : Send : " and its reason; any other reply only
// moves on to the next server. Every wait is measured on aClock.
bool PostBatch(std::string_view aBatch, const std::vector<TLogServer>& aServers,
               std::int32_t& aCurrentServer, platform::Clock& aClock,
               const TReportInternalError& aReport);

}  // namespace logging
