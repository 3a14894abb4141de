// The texts below are the bench's own copy of those in src/database (StoreIdentity.cpp,
// KeyRangeChecks.cpp, KeySlices.cpp), in the order the panel refresh sends them; keep them
// in step when the refresh changes.
#include "RefreshStatements.h"

#include <fmt/format.h>

#include <optional>

#include "FirebirdServer.h"
#include "StatementRecorder.h"
#include "database/KeySlices.h"
#include "database/uKivo.Types.h"
#include "platform/ib/InterBaseClient.h"

namespace bench {
namespace {

// ident comes from GENPARAMBASE, generalId is GENERAL_ID's current value, and plage is the
// BAS_PLAGE text of the store's own GENBASES row.
struct OwnBase {
    std::int32_t ident = 0;
    std::int64_t generalId = 0;
    std::string plage;
};

// The first attachment, holding five reads.
OwnBase recordDossierReads(StatementRecorder& recorder) {
    OwnBase own;
    recorder.newAttachment();
    recorder.run("SELECT * FROM GENVERSION ORDER BY VER_DATE DESC ROWS 1");
    recorder.run(
        "SELECT * FROM GENPARAM JOIN K ON K_ID=PRM_ID AND K_ENABLED=1 \n"
        " WHERE PRM_TYPE=80 AND PRM_CODE=1                            ");
    // The text in PAR_STRING is read as a 32-bit integer.
    own.ident = recorder.run("SELECT * FROM GENPARAMBASE WHERE PAR_NOM='IDGENERATEUR'")
                    .field("PAR_STRING")
                    .asInt32();
    // A step of 0 reads the generator's value without moving it.
    own.generalId =
        recorder.run("SELECT GEN_ID(GENERAL_ID,0) FROM RDB$DATABASE ").field(0).asInt64();
    // Field 2 is BAS_PLAGE, picked by its position in the select list.
    own.plage = recorder
                    .run(fmt::format("SELECT BAS_GUID, BAS_SENDER, BAS_PLAGE \n"
                                     " FROM   GENBASES       \n"
                                     "  JOIN K ON (K_ID = BAS_ID AND K_ENABLED = 1)\n"
                                     "  WHERE BAS_IDENT='{}' ",
                                     own.ident))
                    .field(2)
                    .asString();
    // Only the text of this read is needed, so its rows are never looked at.
    recorder.run(
        "SELECT BAS_SENDER , BAS_IDENT, BAS_NOMPOURNOUS, BAS_CENTRALE, BAS_GUID, BAS_PLAGE \n"
        " FROM   GENBASES       \n"
        "  JOIN K ON (K_ID = BAS_ID AND K_ENABLED = 1)\n"
        "  WHERE BAS_IDENT<>'' ");
    return own;
}

// nullopt when the text cannot be parsed or when PlageIdBounds returns none.
std::optional<IdBounds> boundsOf(const std::string& plage) {
    const std::optional<Plage> parsed = ParsePlage(plage);
    return parsed ? PlageIdBounds(*parsed) : std::nullopt;
}

// The generator check runs only on a readable range, on its low 32 bits.
void recordKeyCheck(StatementRecorder& recorder, const OwnBase& own) {
    const std::optional<IdBounds> bounds = boundsOf(own.plage);
    // With no readable range the attachment is never opened, so the number of attachments can vary
    // between stores.
    if (!bounds) return;
    // Only the low 32 bits are kept, read as signed. 4,294,967,301 (2^32 + 5) becomes 5, and
    // 3,000,000,000 becomes -1,294,967,296.
    const auto current = static_cast<std::int32_t>(static_cast<std::uint32_t>(own.generalId));
    recorder.newAttachment();
    recorder.run(fmt::format("SELECT * FROM K WHERE K_ID>{} AND K_ID<{}", current, bounds->Max));
}

// Leaves value as it was when the result is empty or NULL, so an empty step keeps the previous
// bound.
void narrowFromMaximum(const ib::Query& query, std::int32_t& value) {
    if (!query.isEmpty() && !query.field(0).isNull()) value = query.field(0).asInt32();
}

// Each call has an attachment of its own and reads the range again, instead of reusing OwnBase.
void recordLastMovement(StatementRecorder& recorder, const std::string& basIdent) {
    recorder.newAttachment();
    const std::optional<IdBounds> range =
        boundsOf(recorder
                     .run(fmt::format("select bas_plage from genbases join k on k_id = bas_id and "
                                      "k_enabled = 1 where bas_ident='{}' ",
                                      basIdent))
                     .field("bas_plage")
                     .asString());
    // With an unreadable range, the attachment holds only the range read.
    if (!range) return;
    std::vector<Slice> slices =
        MakeSlices(range->Min / IdsPerRangeUnit, range->Max / IdsPerRangeUnit);
    if (slices.empty()) return;
    // Unlike the analysis, every slice is probed, and any returned row sets FValue.
    for (Slice& slice : slices) {
        const ib::Query& probe = recorder.run(fmt::format(
            "SELECT K_ID FROM K WHERE K_ID>={} AND K_ID<{} ROWS 1", slice.FMin, slice.FMax));
        if (!probe.isEmpty()) slice.FValue = probe.field(0).asInt64();
    }
    const Slice& last = LastSliceInUse(slices);
    // from starts at the range minimum. It is raised to the largest K_ID in the last slice in use,
    // then to the largest value of the chosen column from there up to the range maximum.
    std::int32_t from = range->Min;
    narrowFromMaximum(recorder.run(fmt::format("SELECT MAX(K_ID) FROM K WHERE K_ID>={} AND K_ID<{}",
                                               last.FMin, last.FMax)),
                      from);
    // Base "0" is followed by K_VERSION and every other base by KRH_ID. The {0} in the text below
    // puts that column name in all three places.
    const char* column = basIdent == "0" ? "K_VERSION" : "KRH_ID";
    narrowFromMaximum(recorder.run(fmt::format("SELECT MAX({0}) FROM K WHERE {0}>={1} AND {0}<{2}",
                                               column, from, range->Max)),
                      from);
    // Reads the row that holds the value the narrowing above settled on.
    recorder.run(fmt::format(
        "SELECT K_ID, KRH_ID, K_VERSION, K_INSERTED, K_UPDATED, K_DELETED FROM K WHERE {}={}",
        column, from));
}

// Each single quote is doubled: it's becomes 'it''s'.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (const char c : text) result += c == '\'' ? std::string("''") : std::string(1, c);
    return result + "'";
}

}  // namespace

// Order: the store's own reads, a separate attachment for the node identity, the key check, base
// "0", then the store's own base.
std::vector<AttachmentStatements> refreshStatements(const std::string& database) {
    StatementRecorder recorder(database);
    const OwnBase own = recordDossierReads(recorder);
    recorder.newAttachment();
    recorder.run("SELECT NODE_ID FROM SYM_NODE_IDENTITY ");
    recordKeyCheck(recorder, own);
    recordLastMovement(recorder, "0");
    recordLastMovement(recorder, std::to_string(own.ident));
    return recorder.attachments();
}

// The same CONNECT line is repeated for each attachment, with server/port:database, user and
// password each in quotes. An empty list gives a script with only SET NAMES and EXIT.
std::string isqlScript(const std::string& database,
                       const std::vector<AttachmentStatements>& attachments) {
    const ib::ConnectionParams params = testsupport::sysdbaParams(database);
    const std::string connect =
        fmt::format("CONNECT {} USER {} PASSWORD {};\n",
                    quoted(fmt::format("{}/{}:{}", params.server, params.port, params.database)),
                    quoted(params.user), quoted(params.password));
    std::string script = "SET NAMES UTF8;\n";
    for (const AttachmentStatements& statements : attachments) {
        script += connect;
        for (const std::string& sql : statements) script += sql + ";\n";
        script += "COMMIT;\n";
    }
    return script + "EXIT;\n";
}

}  // namespace bench
