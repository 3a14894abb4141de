// The two generators that the store numbers by ranges: GENERAL_ID inside the base's own range
// of the key table, AGR_ID over the AGR tables.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "generators/uThreadRecupGENERATEUR.h"

namespace {

// A MAX over one slice: the highest id of the last slice in use, or none when it is empty.
std::optional<std::int64_t> MaximumInSlice(ib::Query& aQuery, const char* aSql,
                                           const Slice& aSlice) {
    aQuery.close();
    aQuery.setSqlLines({aSql});
    aQuery.setParam("A", aSlice.FMin);
    aQuery.setParam("B", aSlice.FMax);
    aQuery.open();
    std::optional<std::int64_t> maximum;
    if (!aQuery.field(0).isNull()) maximum = aQuery.field(0).asInt64();
    aQuery.close();
    return maximum;
}

// The last AGR slice ends at 2,148,000,000, past the 32-bit ids: its bound goes to the server as
// a 64-bit number, which a parameter typed after the INTEGER column could not hold.
constexpr const char* AgrProbeSql =
    "SELECT MVT_ID FROM AGRMOUVEMENT WHERE MVT_ID>=:A AND MVT_ID<CAST(:B AS BIGINT) ROWS 1";
constexpr const char* AgrMaximumInSliceSql =
    "SELECT MAX(MVT_ID) FROM AGRMOUVEMENT WHERE MVT_ID>=:A AND MVT_ID<CAST(:B AS BIGINT)";

// The other AGR tables draw their ids from the same generator; only ids from aFrom on can
// raise it.
constexpr std::array<const char*, 4> AgrMaximumQueries{
    "SELECT MAX(HST_ID) FROM AGRHISTOSTOCK WHERE HST_ID>=:A",
    "SELECT MAX(STC_ID) FROM AGRSTOCKCOUR WHERE STC_ID>=:A",
    "SELECT MAX(AVA_ID) FROM AGRVIEART WHERE AVA_ID>=:A",
    "SELECT MAX(AFS_ID) FROM AGRFOUSTAT WHERE AFS_ID>=:A",
};

}  // namespace

void TThreadRecupGENERATEUR::RecupGENERAL_ID() {
    if (FGENERAL_ID_Map.empty())
        throw std::runtime_error("La plage de la base ne contient aucune tranche");
    const auto connection = fDataMod.getNewReadOnlyConnexion(ConnectionKey());
    const auto query = fDataMod.getNewQuery(*connection);
    std::int64_t v = FGENERAL_ID_Map.front().FMin;
    try {
        ProbeSlices(*query, "SELECT K_ID FROM K WHERE K_ID>=:A AND K_ID<:B ROWS 1",
                    FGENERAL_ID_Map);
        const Slice& last = LastSliceInUse(FGENERAL_ID_Map);
        if (const auto maximum =
                MaximumInSlice(*query, "SELECT MAX(K_ID) FROM K WHERE K_ID>=:A AND K_ID<:B", last))
            v = *maximum;
        FJsonGenerateurs["GENERAL_ID"] = v;
        Status(fmt::format("Récupération des ID : GENERAL_ID : {}", v));
    } catch (const std::exception& e) {
        FailStep(e);
    }
}

void TThreadRecupGENERATEUR::RecupAGR_ID() {
    const auto connection = fDataMod.getNewReadOnlyConnexion(ConnectionKey());
    const auto query = fDataMod.getNewQuery(*connection);
    try {
        if (FAGR_ID_Map.empty()) throw std::runtime_error("Aucune tranche AGR à parcourir");
        const std::int64_t sample = SampleAgrMovements(*query);
        const auto first = std::min<std::size_t>(
            static_cast<std::size_t>(sample / IdsPerRangeUnit), FAGR_ID_Map.size());
        ProbeSlices(*query, AgrProbeSql, std::span(FAGR_ID_Map).subspan(first));
        const std::int64_t b =
            MaximumInSlice(*query, AgrMaximumInSliceSql, LastSliceInUse(FAGR_ID_Map)).value_or(0);
        const std::int64_t agrId = RaiseWithAgrMaxima(*query, b);
        FJsonGenerateurs["AGR_ID"] = agrId;
        Status(fmt::format("Récupération des ID : AGR_ID : {}", agrId));
    } catch (const std::exception& e) {
        FailStep(e);
    }
}

// The first AGR slice worth probing: movements are numbered upwards, so the highest of a few
// rows tells where the ids in use begin.
std::int64_t TThreadRecupGENERATEUR::SampleAgrMovements(ib::Query& aQuery) {
    aQuery.close();
    aQuery.setSqlLines({"SELECT MVT_ID FROM AGRMOUVEMENT ROWS 10"});
    aQuery.open();
    std::int64_t highest = 0;
    for (; !aQuery.eof(); aQuery.next()) highest = std::max(highest, aQuery.field(0).asInt64());
    aQuery.close();
    return highest;
}

std::int64_t TThreadRecupGENERATEUR::RaiseWithAgrMaxima(ib::Query& aQuery, std::int64_t aFrom) {
    std::int64_t b = aFrom;
    for (const char* sql : AgrMaximumQueries) {
        aQuery.close();
        aQuery.setSqlLines({sql});
        aQuery.setParam("A", b);
        aQuery.open();
        if (!aQuery.field(0).isNull()) b = std::max(b, aQuery.field(0).asInt64());
        aQuery.close();
    }
    return b;
}
