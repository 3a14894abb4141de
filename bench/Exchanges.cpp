/*
 * Times the client calls of the refresh's most frequent probe, one kind of call at a time. It
 * attaches seven times in a row and sends twenty probes per attachment, each probe with its own
 * start, prepare, execute, first fetch, free, commit retaining and commit. Every duration goes
 * into a list named after its call, and the medians of those lists are printed at the end.
 */
#include "Exchanges.h"

#include <fmt/format.h>

#include <chrono>
#include <map>
#include <vector>

#include "FirebirdServer.h"
#include "ProcessTiming.h"
#include "platform/ib/InterBaseClient.h"

namespace bench {
namespace {

constexpr int Attachments = 7;
constexpr int ProbesPerAttachment = 20;
// The statement the refresh sends most: one per million ids of a range.
const char* const ProbeSql = "SELECT K_ID FROM K WHERE K_ID>=? AND K_ID<? ROWS 1";

using Samples = std::map<std::string, std::vector<double>>;

// Uses the steady clock, in milliseconds. The map creates the list for a kind on its first sample.
template <typename Exchange>
void measure(Samples& samples, const std::string& kind, Exchange&& exchange) {
    const auto start = std::chrono::steady_clock::now();
    exchange();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    samples[kind].push_back(elapsed.count());
}

// The bounds are a half-open million-id slice: slice 3 binds 3,000,000 and 4,000,000. The multiply
// is done in 64 bits so high slices do not overflow int.
std::vector<ib::ParamValue> sliceBounds(int slice) {
    ib::ParamValue from{ib::ParamValue::Kind::Int64, {}, std::int64_t(slice) * 1'000'000};
    ib::ParamValue to{ib::ParamValue::Kind::Int64, {}, std::int64_t(slice + 1) * 1'000'000};
    return {from, to};
}

// One transaction object is reused. Each round starts it again, then ends it with commit retaining
// followed by commit, so both end calls get a sample every round. A new statement each round makes
// every prepare a real one.
void probeInTransactionsOfTheirOwn(ib::Connection& connection, Samples& samples) {
    const auto transaction = connection.newTransaction();
    for (int slice = 0; slice < ProbesPerAttachment; ++slice) {
        measure(samples, "start", [&] { transaction->startTransaction(); });
        auto statement = connection.newStatement();
        measure(samples, "prepare", [&] { statement->prepare(ProbeSql, *transaction); });
        measure(samples, "execute", [&] { statement->execute(*transaction, sliceBounds(slice)); });
        ib::Row row;
        measure(samples, "first fetch", [&] { statement->fetch(row); });
        // The remaining rows are drained without timing, so the free below always acts on an
        // exhausted cursor.
        while (statement->fetch(row)) {
        }
        measure(samples, "free statement", [&] { statement.reset(); });
        measure(samples, "commit retaining", [&] { transaction->commitRetaining(); });
        measure(samples, "commit", [&] { transaction->commit(); });
    }
}

// samples.at throws for a kind with no sample. Here every kind has samples: 7 each for attach and
// detach, and 7 × 20 = 140 for each of the others.
void printMedians(const Samples& samples, std::ostream& out) {
    for (const char* kind : {"attach", "detach", "start", "commit", "commit retaining", "prepare",
                             "execute", "first fetch", "free statement"}) {
        const std::vector<double>& values = samples.at(kind);
        out << fmt::format("  {:<17} {:8.3f} ms  ({} samples)\n", kind, median(values),
                           values.size());
    }
}

}  // namespace

void printExchangeTimes(const std::string& database, std::ostream& out) {
    Samples samples;
    for (int i = 0; i < Attachments; ++i) {
        auto connection = ib::firebirdClient().newConnection(testsupport::sysdbaParams(database));
        measure(samples, "attach", [&] { connection->open(); });
        probeInTransactionsOfTheirOwn(*connection, samples);
        // Detach is timed as the destruction of the connection.
        measure(samples, "detach", [&] { connection.reset(); });
    }
    out << "exchanges (median of each call; a call queued by the client costs no round trip)\n";
    printMedians(samples, out);
}

}  // namespace bench
