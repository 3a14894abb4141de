// Records shared by the data module, the window and the workers: a store database's identity,
// the other bases of its store, and the latest movement found in a key range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DateTimeCodec.h"

struct TBase {
    std::string BAS_SENDER;
    std::string SYM_NODE;
    std::string BAS_CENTRALE;
    std::int32_t BAS_IDENT = -1;
    std::string BAS_GUID;
    std::string BAS_PLAGE;
};

using TBases = std::vector<TBase>;

struct TDossierInfos {
    std::string ServiceName;
    std::int32_t Http = 0;
    std::int32_t Https = 0;
    std::string SymDir;
    std::string PropertiesFile;
    std::string DatabaseFile;
    std::string BAS_SENDER;
    std::int32_t BAS_IDENT = -1;
    std::string BAS_GUID;
    std::string BAS_PLAGE;
    std::int64_t GENERAL_ID = 0;
    std::string ExternalID;
    std::string Version;
    std::string Nom;
    bool Isok = false;
    std::string RegistrationUrl;
    std::string NODE_GROUP_ID;
    TBases ListBases;

    void Init();
};

// The latest movement found in a key range; every field zero means none was found.
struct TMvtRozi {
    std::int32_t K_ID = 0;
    std::int32_t KRH_ID = 0;
    std::int32_t K_VERSION = 0;
    platform::DateTime K_INSERTED = 0;
    platform::DateTime K_UPDATED = 0;
    platform::DateTime K_DELETED = 0;

    bool operator==(const TMvtRozi&) const = default;
};

// Sender name of the store application to the replication node name (at most 30 characters).
std::string MakeNodeName(std::string_view aSender);

// A range text's two numbers, in millions of ids.
struct Plage {
    std::int32_t Debut = 0;
    std::int32_t Fin = 0;
};

inline constexpr std::int64_t IdsPerRangeUnit = 1'000'000;

// The first two runs of decimal digits of a range text; none when the text holds fewer than
// two runs or a run too large for a 32-bit integer.
std::optional<Plage> ParsePlage(std::string_view aPlage);

// Ids from Min (included) to Max (excluded).
struct IdBounds {
    std::int32_t Min = 0;
    std::int32_t Max = 0;
};

// The range in ids, computed in 64 bits: a bound outside the 32-bit range gives none, as a
// range text without two numbers does.
std::optional<IdBounds> PlageIdBounds(const Plage& aPlage);
