// The generators that the store numbers by rules: every generator of the database but
// GENERAL_ID and AGR_ID, estimated from the downloaded rules file.
#include <fmt/format.h>

#include "generators/MaxIdQueries.h"
#include "generators/ReadOnlyGuard.h"
#include "generators/RulesDownload.h"
#include "generators/uThreadRecupGENERATEUR.h"
#include "platform/text/TextCase.h"
#include "platform/text/Trimming.h"

namespace {

// The codes returned by RecupGenerateurs keep a failed download apart from a failure while
// estimating.
enum RulesStepResult { Done = 0, DownloadFailed = 1, StepFailed = 4 };

std::vector<std::string> GeneratorNames(ib::Query& aQuery) {
    // A null or zero system flag leaves out the database's own system generators.
    aQuery.setSqlLines(
        {"select rdb$generator_name as name        ",
         "  from rdb$generators where rdb$system_flag is null or rdb$system_flag = 0"});
    aQuery.open();
    std::vector<std::string> names;
    for (; !aQuery.eof(); aQuery.next()) names.push_back(aQuery.field("name").asString());
    aQuery.close();
    return names;
}

// Those two have steps of their own.
bool EstimatedElsewhere(const std::string& aName) {
    // Trimming and upper-casing let a name padded by the fixed-width column still match.
    const std::string name = platform::UpperAscii(platform::TrimBlanks(aName));
    return name == "GENERAL_ID" || name == "AGR_ID";
}

std::string Outcome(std::int32_t aValue) {
    switch (aValue) {
        // The two marker values from GetGenerateurValue are shown as words. Any other value,
        // another negative one included, is printed as a number.
        case generators::NotSupported:
            return "Non pris en charge";
        case generators::NotToChange:
            return "Ne pas changer";
        default:
            return std::to_string(aValue);
    }
}

}  // namespace

int TThreadRecupGENERATEUR::RecupGenerateurs() {
    const std::optional<platform::PrivateProfile> rules = generators::DownloadRules(fRulesUrl);
    if (!rules) return DownloadFailed;
    try {
        EstimateGenerators(*rules);
        return Done;
    } catch (const std::exception&) {
        return StepFailed;
    }
}

void TThreadRecupGENERATEUR::EstimateGenerators(const platform::PrivateProfile& aRules) {
    // One read-only connection serves the list, the max queries and the guard's table lookups,
    // since the guard checks tables on the connection that the queries use.
    const auto connection = fDataMod.getNewReadOnlyConnexion(ConnectionKey());
    connection->open();
    const auto listQuery = fDataMod.getNewQuery(*connection);
    const auto maxQuery = fDataMod.getNewQuery(*connection);
    generators::ReadOnlyGuard guard(*connection);
    const generators::AnalysedBase base{FIDENT, static_cast<std::int32_t>(FDEBUTPLAGE),
                                        static_cast<std::int32_t>(FFINPLAGE)};
    // All the names are read and the list query is closed before any max query runs.
    for (const std::string& name : GeneratorNames(*listQuery)) {
        if (EstimatedElsewhere(name)) continue;
        Status("Récupération des ID : " + name);
        const std::int32_t v = generators::GetGenerateurValue(*maxQuery, guard, name, aRules, base);
        // Negative results are only reported, never stored, so the JSON holds estimated values
        // alone.
        if (v >= 0) FJsonGenerateurs[name] = v;
        Status(fmt::format("Récupération des ID : {} : {}", name, Outcome(v)));
    }
}
