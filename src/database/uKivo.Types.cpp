/*
 * Turns a sender name into a replication node name and a range text into id bounds. ParsePlage
 * reads two numbers with NextNumber, which moves a position shared between the calls.
 * PlageIdBounds scales them by a million and checks that both fit in 32 bits.
 */
#include "database/uKivo.Types.h"

#include <limits>

#include "platform/text/TextCase.h"
#include "platform/text/Utf8Text.h"

namespace {

// Only the first occurrence changes, so a second "serveur" stays.
void ReplaceFirst(std::string& aText, std::string_view aWhat, std::string_view aBy) {
    const std::size_t at = aText.find(aWhat);
    if (at != std::string::npos) aText.replace(at, aWhat.size(), aBy);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the run of digits that starts at or after aPos; none when there is none or it overflows.
std::optional<std::int32_t> NextNumber(std::string_view aText, std::size_t& aPos) {
    while (aPos < aText.size() && !IsDigit(aText[aPos])) ++aPos;
    if (aPos == aText.size()) return std::nullopt;
    std::int64_t value = 0;
    bool overflow = false;
    for (; aPos < aText.size() && IsDigit(aText[aPos]); ++aPos) {
        // The value grows in 64 bits. Past the 32-bit maximum it resets to zero, so later digits
        // cannot overflow it while the rest of the run is still consumed.
        value = value * 10 + (aText[aPos] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) {
            overflow = true;
            value = 0;
        }
    }
    if (overflow) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool FitsInt32(std::int64_t aValue) {
    return aValue >= std::numeric_limits<std::int32_t>::min() &&
           aValue <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

void TDossierInfos::Init() {
    *this = TDossierInfos{};
}

std::string MakeNodeName(std::string_view aSender) {
    std::string s = platform::LowerAscii(aSender);
    // For example, "Caisse-Serveur-SEC" lowers to "caisse-serveur-sec", loses "serveur" to become
    // "caisse--sec", then gets "sec" in front, giving "seccaisse--sec". The later "serveur"
    // replacement then finds nothing.
    if (s.size() >= 4 && s.compare(s.size() - 4, 4, "-sec") == 0) {
        ReplaceFirst(s, "serveur", "");
        s.insert(0, "sec");
    }
    ReplaceFirst(s, "serveur", "s");
    ReplaceFirst(s, "portable", "p");
    ReplaceFirst(s, "-sync", "-s");
    return platform::FirstUtf8Characters(s, 30);
}

std::optional<Plage> ParsePlage(std::string_view aPlage) {
    std::size_t pos = 0;
    const std::optional<std::int32_t> debut = NextNumber(aPlage, pos);
    if (!debut) return std::nullopt;
    // The second search starts where the first run ended, so "10-20" gives 10 and 20.
    const std::optional<std::int32_t> fin = NextNumber(aPlage, pos);
    if (!fin) return std::nullopt;
    return Plage{*debut, *fin};
}

std::optional<IdBounds> PlageIdBounds(const Plage& aPlage) {
    const std::int64_t min = std::int64_t(aPlage.Debut) * IdsPerRangeUnit;
    const std::int64_t max = std::int64_t(aPlage.Fin) * IdsPerRangeUnit;
    if (!FitsInt32(min) || !FitsInt32(max)) return std::nullopt;
    return IdBounds{static_cast<std::int32_t>(min), static_cast<std::int32_t>(max)};
}
