// The background worker of the generator analysis: for one base of the store network it works
// out what every id generator of a store database should at least hold (GENERAL_ID from the key
// table, AGR_ID from the AGR tables, the others from the downloaded rules) and journals each
// finding. It only reads: its connections are read-only and every statement is a SELECT.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "database/KeySlices.h"
#include "database/uDataMod.h"
#include "platform/Clock.h"
#include "platform/PrivateProfile.h"
#include "platform/UiDispatcher.h"
#include "platform/WorkerThread.h"

namespace generators {

// "mm:ss", or "hh:mm:ss" from one hour on; whole days are dropped.
std::string SecondsToText(double aSeconds);

// The rules host's address followed by the rules file's path on it.
std::string RulesFileUrl(const std::string& aRulesHost);

// The rules host: ORVANTA_RULES_URL, or the maker's host built into the program.
std::string ConfiguredRulesHost();

}  // namespace generators

class TThreadRecupGENERATEUR final : public platform::WorkerThread {
public:
    // Created suspended; Start() runs it, and it frees itself after aEvent has returned.
    // aIDENT is the analysed base's ident in decimal; the rules are fetched from aRulesUrl.
    TThreadRecupGENERATEUR(std::string aDatabase, std::string aIDENT,
                           platform::TStatusMessageCall aStatusCallBack,
                           platform::TProgressMessageCall aProgressCallBack,
                           platform::WorkerCompletion aEvent, platform::UiDispatcher& aDispatcher,
                           TDataMod& aDataMod, platform::Clock& aClock, std::string aRulesUrl);

    // Read them from the completion callback, once the body has ended.
    const std::string& ErrorMessage() const { return FErrorMessage; }
    const nlohmann::ordered_json& JsonObj() const { return FJsonObj; }

protected:
    void Execute() override;

private:
    void Status(std::string aText);
    void SyncStatus();
    void FailStep(const std::exception& aFailure);
    std::string ConnectionKey() const { return "TESSARO@" + FDatabase; }

    void GetInfosDB();
    void ReadBaseIdentity(ib::Query& aQuery);
    void RecupGENERAL_ID();
    void RecupAGR_ID();
    std::int64_t SampleAgrMovements(ib::Query& aQuery);
    std::int64_t RaiseWithAgrMaxima(ib::Query& aQuery, std::int64_t aFrom);
    int RecupGenerateurs();
    void EstimateGenerators(const platform::PrivateProfile& aRules);

    platform::TStatusMessageCall FStatusProc;
    platform::TProgressMessageCall FProgressProc;  // kept, never called: no progress to show
    std::string FStatus;
    std::string FDatabase;
    std::string FPLAGE;
    std::string FSENDER;
    std::int64_t FDEBUTPLAGE = 0;  // the range's bounds in ids
    std::int64_t FFINPLAGE = 0;
    std::string FIDENT;
    std::string FErrorMessage;
    std::vector<Slice> FGENERAL_ID_Map;
    std::vector<Slice> FAGR_ID_Map;
    nlohmann::ordered_json FJsonObj = nlohmann::ordered_json::object();
    nlohmann::ordered_json FJsonGenerateurs = nlohmann::ordered_json::object();
    TDataMod& fDataMod;
    platform::Clock& fClock;
    std::string fRulesUrl;
};
