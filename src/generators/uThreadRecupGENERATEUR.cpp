/*
 * Runs the generator analysis on a worker thread. Execute reads the base's identity and range,
 * estimates GENERAL_ID and AGR_ID, then estimates the generators driven by the rules, and moves
 * the collected results into FJsonObj. Failures caught inside a step go through FailStep and later
 * steps still run. Anything that reaches Execute ends the run without a message.
 */
#include "generators/uThreadRecupGENERATEUR.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

namespace generators {
namespace {

// The maker's rules host, for a program started without ORVANTA_RULES_URL.
constexpr const char* DefaultRulesHost = "http://maj.orvanta.invalid";
constexpr const char* RulesFilePath = "/maj/TESSARO/recupbase.ini";
// The AGR ids are looked for over the whole positive 32-bit space, one million at a time.
constexpr std::int64_t AgrSliceCount = 2148;

}  // namespace

std::string SecondsToText(double aSeconds) {
    // Wraps at a day. For example, 3725.4 seconds becomes 3725, which is 1 h 2 min 5 s, shown as
    // "01:02:05". Under an hour only minutes and seconds appear, e.g. "02:05".
    const auto whole = static_cast<std::int64_t>(aSeconds) % 86400;
    const std::int64_t hours = whole / 3600;
    const std::int64_t minutes = whole % 3600 / 60;
    const std::int64_t seconds = whole % 60;
    if (hours > 0) return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
    return fmt::format("{:02}:{:02}", minutes, seconds);
}

std::string RulesFileUrl(const std::string& aRulesHost) {
    std::string host = aRulesHost;
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host + RulesFilePath;
}

std::string ConfiguredRulesHost() {
    const char* configured = std::getenv("ORVANTA_RULES_URL");
    return configured && *configured ? configured : DefaultRulesHost;
}

}  // namespace generators

TThreadRecupGENERATEUR::TThreadRecupGENERATEUR(
    std::string aDatabase, std::string aIDENT, platform::TStatusMessageCall aStatusCallBack,
    platform::TProgressMessageCall aProgressCallBack, platform::WorkerCompletion aEvent,
    platform::UiDispatcher& aDispatcher, TDataMod& aDataMod, platform::Clock& aClock,
    std::string aRulesUrl)
    : WorkerThread(aDispatcher, std::move(aEvent)),
      FStatusProc(std::move(aStatusCallBack)),
      FProgressProc(std::move(aProgressCallBack)),
      FDatabase(std::move(aDatabase)),
      FIDENT(std::move(aIDENT)),
      fDataMod(aDataMod),
      fClock(aClock),
      fRulesUrl(std::move(aRulesUrl)) {}

void TThreadRecupGENERATEUR::Execute() {
    const std::uint64_t start = fClock.TickCount();
    try {
        GetInfosDB();
        Status("Récupération des ID : GENERAL_ID");
        RecupGENERAL_ID();
        Status("Récupération des ID : AGR_ID");
        RecupAGR_ID();
        // Its result code is discarded here. The generator results already collected are still
        // published below.
        RecupGenerateurs();
        FJsonObj["generateurs"] = std::move(FJsonGenerateurs);
        Status("Fin");
        const auto elapsed = static_cast<std::uint32_t>(fClock.TickCount() - start);
        // Ticks are divided by 1000 to give the seconds that SecondsToText expects.
        Status("Temp Total : " + generators::SecondsToText(elapsed / 1000.0));
    } catch (...) {
        // A run that cannot go on ends quietly: the steps have journaled what they could.
    }
}

void TThreadRecupGENERATEUR::Status(std::string aText) {
    FStatus = std::move(aText);
    Synchronize([this] { SyncStatus(); });
}

void TThreadRecupGENERATEUR::SyncStatus() {
    if (FStatusProc) FStatusProc(FStatus);
}

void TThreadRecupGENERATEUR::FailStep(const std::exception& aFailure) {
    Status(std::string("Error : ") + aFailure.what());
    // Every failing step records the same error marker, whichever step it was.
    FErrorMessage = "GetInfosDB";
}

void TThreadRecupGENERATEUR::GetInfosDB() {
    Status("GetInfosDB");
    try {
        const auto connection = fDataMod.getNewReadOnlyConnexion(ConnectionKey());
        const auto query = fDataMod.getNewQuery(*connection);
        FJsonObj["BAS_IDENT"] = FIDENT;
        Status("BAS_IDENT : " + FIDENT);
        ReadBaseIdentity(*query);
        const std::optional<Plage> plage = ParsePlage(FPLAGE);
        // Without a readable range the step fails before any slice map or range bound is set.
        if (!plage) throw std::runtime_error(fmt::format("Plage \"{}\" illisible", FPLAGE));
        FJsonObj["BAS_SENDER"] = FSENDER;
        FJsonObj["BAS_PLAGE"] = FPLAGE;
        Status("BAS_SENDER : " + FSENDER);
        Status("BAS_PLAGE : " + FPLAGE);
        FGENERAL_ID_Map = MakeSlices(plage->Debut, plage->Fin);
        // Range bounds are in units of IdsPerRangeUnit, so a range of 3 to 5 gives ids from 3 to 5
        // times that unit.
        FDEBUTPLAGE = plage->Debut * IdsPerRangeUnit;
        FFINPLAGE = plage->Fin * IdsPerRangeUnit;
        // The AGR slices cover units 0 to AgrSliceCount, whatever the base's own range.
        FAGR_ID_Map = MakeSlices(0, generators::AgrSliceCount);
    } catch (const std::exception& e) {
        FailStep(e);
    }
}

void TThreadRecupGENERATEUR::ReadBaseIdentity(ib::Query& aQuery) {
    aQuery.setSqlLines(
        {"SELECT BAS_PLAGE, BAS_SENDER FROM GENBASES JOIN K ON K_ID=BAS_ID AND K_ENABLED=1 "
         "WHERE BAS_IDENT=:IDENT"});
    aQuery.setParam("IDENT", FIDENT);
    aQuery.open();
    FPLAGE = aQuery.field("BAS_PLAGE").asString();
    FSENDER = aQuery.field("BAS_SENDER").asString();
    aQuery.close();
}
