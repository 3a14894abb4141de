/*
 * Adapts the Firebird DSQL C API to the Statement interface. Prepare allocates a handle once,
 * prepares the SQL and describes output columns and input parameters into SqlDescriptor buffers,
 * then reads the statement type. Execute binds values and runs the statement in the given
 * transaction: a procedure with outputs delivers its single row at once, and a SELECT opens a
 * cursor. Fetch converts each row's variables into FieldValues, decoding text without a character
 * set and reading blobs through the transaction of the last execute.
 */
#include <fmt/format.h>

#include <cstring>
#include <optional>

#include "platform/ib/firebird/FirebirdHandles.h"
#include "platform/ib/firebird/FirebirdStatus.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/Windows1252.h"

namespace ib::firebird {
namespace {

constexpr unsigned short SqlDialect = SQL_DIALECT_V6;
// Character set ids as they appear in the low byte of a text subtype.
constexpr short CharsetNone = 0;
constexpr short CharsetOctets = 1;
constexpr short CharsetUtf8 = 4;
constexpr short BlobSubtypeText = 1;
// The value isc_dsql_fetch returns once no row remains.
constexpr ISC_STATUS EndOfCursor = 100;
// ISC_DATE counts days from 17 November 1858; our dates count from 30 December 1899.
constexpr double DaysFrom1858To1899 = 15018;
// ISC_TIME counts ten-thousandths of a second, so noon is 432,000,000 units, giving 0.5 of a day.
constexpr double TimeUnitsPerDay = 86400.0 * ISC_TIME_SECONDS_PRECISION;

// An XSQLDA with the data and null-indicator buffers of its variables.
class SqlDescriptor {
public:
    explicit SqlDescriptor(short count) { resize(count); }

    void resize(short count) {
        // XSQLDA_LENGTH bytes rounded up to whole 64-bit words keep the area 8-byte aligned; sqln
        // tells the server how many variables fit.
        fArea.assign((XSQLDA_LENGTH(count) + 7) / 8, 0);
        da()->version = SQLDA_VERSION1;
        da()->sqln = count;
    }

    XSQLDA* da() { return reinterpret_cast<XSQLDA*>(fArea.data()); }
    // The count the server reported, which may exceed sqln when the area was too small.
    short described() { return da()->sqld; }
    XSQLVAR& var(short i) { return da()->sqlvar[i]; }

    // Points every variable at its own aligned slot and asks for null indicators throughout.
    void allocateBuffers() {
        std::size_t total = 0;
        std::vector<std::size_t> offsets;
        for (short i = 0; i < described(); ++i) {
            offsets.push_back(total);
            // Each slot is rounded up to a multiple of 8, e.g. a VARYING with sqllen 10 needs 12
            // bytes and gets 16.
            total += (dataSize(var(i)) + 7) / 8 * 8;
        }
        // One word more than needed, so the buffer is never empty even with no variables.
        fData.assign(total / 8 + 1, 0);
        fNulls.assign(std::size_t(described()), 0);
        for (short i = 0; i < described(); ++i) {
            XSQLVAR& v = var(i);
            v.sqldata = reinterpret_cast<char*>(fData.data()) + offsets[std::size_t(i)];
            v.sqlind = &fNulls[std::size_t(i)];
            // Marking every variable nullable makes the server fill the indicator in fNulls for
            // each one.
            v.sqltype = short(v.sqltype | 1);
        }
    }

private:
    static std::size_t dataSize(const XSQLVAR& v) {
        const int type = v.sqltype & ~1;
        // A VARYING value is preceded by its 2-byte length.
        return std::size_t(v.sqllen) + (type == SQL_VARYING ? sizeof(short) : 0);
    }

    // Stored as 64-bit words only for alignment.
    std::vector<std::int64_t> fArea;
    std::vector<std::int64_t> fData;
    std::vector<short> fNulls;
};

class FirebirdStatement final : public Statement {
public:
    explicit FirebirdStatement(FirebirdConnection& connection) : fConnection(connection) {}

    ~FirebirdStatement() override {
        if (fHandle == 0) return;
        ISC_STATUS_ARRAY status{};
        // DSQL_drop frees the handle; the status is ignored, since a destructor cannot throw.
        isc_dsql_free_statement(status, &fHandle, DSQL_drop);
    }

    void prepare(const std::string& sql, Transaction& transaction) override {
        ISC_STATUS_ARRAY status{};
        // The handle is allocated once and reused when the query is prepared again.
        if (fHandle == 0) {
            isc_dsql_allocate_statement(status, fConnection.handle(), &fHandle);
            checkStatus(status);
        }
        // Preparing also describes the output into fOutput, as far as its sqln slots reach.
        isc_dsql_prepare(status, transactionHandle(transaction), &fHandle, 0, sql.c_str(),
                         SqlDialect, fOutput.da());
        checkStatus(status);
        // With one slot and five columns sqld is 5, so the area grows to 5 and is described again.
        if (fOutput.described() > fOutput.da()->sqln) {
            fOutput.resize(fOutput.described());
            isc_dsql_describe(status, &fHandle, SqlDialect, fOutput.da());
            checkStatus(status);
        }
        // Buffers can only be sized once the describe has filled in each sqllen.
        fOutput.allocateBuffers();
        describeInput();
        readStatementType();
        fColumns.clear();
        for (short i = 0; i < fOutput.described(); ++i) {
            const XSQLVAR& v = fOutput.var(i);
            // aliasname holds the alias, or the column name when there is none.
            fColumns.push_back({std::string(v.aliasname, std::size_t(v.aliasname_length))});
        }
    }

    const std::vector<ColumnInfo>& columns() const override { return fColumns; }

    bool returnsRows() const override {
        return fType == isc_info_sql_stmt_select || fType == isc_info_sql_stmt_select_for_upd ||
               (fType == isc_info_sql_stmt_exec_procedure && !fColumns.empty());
    }

    void execute(Transaction& transaction, const std::vector<ParamValue>& params) override {
        // Binding first makes a parameter count mismatch throw before anything runs.
        bindInput(params);
        // Remembered for readBlob during later fetches; a transaction of another kind throws
        // std::bad_cast.
        fTransaction = &dynamic_cast<FirebirdTransaction&>(transaction);
        ISC_STATUS_ARRAY status{};
        if (fType == isc_info_sql_stmt_exec_procedure && !fColumns.empty()) {
            // A procedure call returns its one row with the execution itself.
            isc_dsql_execute2(status, fTransaction->handle(), &fHandle, SqlDialect, fInput.da(),
                              fOutput.da());
            checkStatus(status);
            fSingletonRow = true;
            return;
        }
        isc_dsql_execute(status, fTransaction->handle(), &fHandle, SqlDialect, fInput.da());
        checkStatus(status);
        // A cursor is open only for statements that return rows.
        fCursorOpen = returnsRows();
    }

    bool fetch(Row& row) override {
        // A procedure's row, already received by execute, is handed out once before any cursor is
        // read.
        if (fSingletonRow) {
            fSingletonRow = false;
            readRow(row);
            return true;
        }
        if (!fCursorOpen) return false;
        ISC_STATUS_ARRAY status{};
        const ISC_STATUS result = isc_dsql_fetch(status, &fHandle, SqlDialect, fOutput.da());
        // The end of rows is signaled by the return value, not as an error in the status, so it is
        // checked before checkStatus; closing here lets the statement be executed again.
        if (result == EndOfCursor) {
            closeCursor();
            return false;
        }
        checkStatus(status);
        readRow(row);
        return true;
    }

    void closeCursor() override {
        // An unread procedure row is dropped too.
        fSingletonRow = false;
        if (!fCursorOpen) return;
        fCursorOpen = false;
        ISC_STATUS_ARRAY status{};
        // A failure here leaves nothing to undo: the cursor is gone with its transaction.
        isc_dsql_free_statement(status, &fHandle, DSQL_close);
    }

private:
    static isc_tr_handle* transactionHandle(Transaction& transaction) {
        return dynamic_cast<FirebirdTransaction&>(transaction).handle();
    }

    void describeInput() {
        ISC_STATUS_ARRAY status{};
        // Starts with one slot and grows after the first describe, as prepare does for the output.
        fInput.resize(1);
        isc_dsql_describe_bind(status, &fHandle, SqlDialect, fInput.da());
        checkStatus(status);
        if (fInput.described() > fInput.da()->sqln) {
            fInput.resize(fInput.described());
            isc_dsql_describe_bind(status, &fHandle, SqlDialect, fInput.da());
            checkStatus(status);
        }
        fInputCount = fInput.described();
        fInputInWindowsCodePage.clear();
        for (short i = 0; i < fInputCount; ++i)
            fInputInWindowsCodePage.push_back(isTextWithoutCharacterSet(fInput.var(i)));
        // Gives each parameter its null indicator; bindValue repoints sqldata to fInputTexts or
        // fInputIntegers.
        fInput.allocateBuffers();
    }

    // A parameter compared with or stored in a column without a character set gets its bytes
    // untranslated, so it is sent in the code page such columns are read in.
    static bool isTextWithoutCharacterSet(const XSQLVAR& v) {
        const int type = v.sqltype & ~1;
        return (type == SQL_TEXT || type == SQL_VARYING) &&
               characterSet(v.sqlsubtype) == CharsetNone;
    }

    void readStatementType() {
        const char items[] = {isc_info_sql_stmt_type};
        char buffer[16] = {};
        ISC_STATUS_ARRAY status{};
        isc_dsql_sql_info(status, &fHandle, sizeof items, items, sizeof buffer, buffer);
        checkStatus(status);
        if (buffer[0] != isc_info_sql_stmt_type) throw Error("Unknown statement type");
        // The reply is the item byte, a 2-byte little-endian length, then the value in that many
        // bytes, which isc_vax_integer decodes.
        const auto length = short(isc_vax_integer(buffer + 1, 2));
        fType = int(isc_vax_integer(buffer + 3, length));
    }

    // The server converts each value from the type we send to the type it expects, so texts
    // and integers can be bound to any parameter.
    void bindInput(const std::vector<ParamValue>& params) {
        // Counts positions, so a name used twice in the text needs two values, as positionalParams
        // supplies.
        if (params.size() != std::size_t(fInputCount))
            throw Error(fmt::format("The statement expects {} parameters, {} given", fInputCount,
                                    params.size()));
        // Sized before binding so no element moves: each sqldata points into these vectors until
        // execute reads them.
        fInputTexts.assign(params.size(), {});
        fInputIntegers.assign(params.size(), 0);
        for (short i = 0; i < fInputCount; ++i) bindValue(fInput.var(i), params[std::size_t(i)], i);
    }

    void bindValue(XSQLVAR& v, const ParamValue& p, short index) {
        *v.sqlind = 0;
        switch (p.kind) {
            case ParamValue::Kind::Null:
                *v.sqlind = -1;
                return;
            case ParamValue::Kind::Text:
                // sqllen is a short, which caps a sent text at 32767 bytes.
                if (p.text.size() > 32767) throw Error("Parameter text longer than 32767 bytes");
                fInputTexts[std::size_t(index)] = fInputInWindowsCodePage[std::size_t(index)]
                                                      ? platform::Utf8ToWindows1252(p.text)
                                                      : p.text;
                v.sqltype = SQL_TEXT | 1;
                // The subtype tells the server which character set the sent bytes are in.
                v.sqlsubtype =
                    fInputInWindowsCodePage[std::size_t(index)] ? CharsetNone : CharsetUtf8;
                v.sqlscale = 0;
                v.sqllen = short(fInputTexts[std::size_t(index)].size());
                v.sqldata = fInputTexts[std::size_t(index)].data();
                return;
            case ParamValue::Kind::Int32:
            case ParamValue::Kind::Int64:
                // Both integer kinds travel as a 64-bit value, and the server converts it to the
                // parameter's type.
                fInputIntegers[std::size_t(index)] = p.integer;
                v.sqltype = SQL_INT64 | 1;
                v.sqlsubtype = 0;
                v.sqlscale = 0;
                v.sqllen = sizeof(ISC_INT64);
                v.sqldata = reinterpret_cast<char*>(&fInputIntegers[std::size_t(index)]);
                return;
        }
    }

    void readRow(Row& row) {
        row.clear();
        row.reserve(fColumns.size());
        for (short i = 0; i < fOutput.described(); ++i) row.push_back(readValue(fOutput.var(i)));
    }

    FieldValue readValue(const XSQLVAR& v) {
        // Bit 1 of sqltype marks a nullable variable; a negative indicator means NULL.
        if ((v.sqltype & 1) && *v.sqlind < 0) return FieldValue::null();
        const char* data = v.sqldata;
        switch (v.sqltype & ~1) {
            case SQL_TEXT:
                return FieldValue::text(fixedLengthText(v));
            case SQL_VARYING: {
                short length = 0;
                std::memcpy(&length, data, sizeof length);
                return FieldValue::text(decodedText(
                    std::string(data + sizeof length, std::size_t(length)), v.sqlsubtype));
            }
            case SQL_SHORT:
                // The negative scale becomes a positive digit count: NUMERIC(9,2) has sqlscale -2
                // and passes 2.
                return FieldValue::integer(load<ISC_SHORT>(data), -v.sqlscale);
            case SQL_LONG:
                return FieldValue::integer(load<ISC_LONG>(data), -v.sqlscale);
            case SQL_INT64:
                return FieldValue::integer(load<ISC_INT64>(data), -v.sqlscale);
            case SQL_FLOAT:
                return FieldValue::real(load<float>(data));
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                return FieldValue::real(load<double>(data));
            case SQL_BOOLEAN:
                return FieldValue::boolean(load<FB_BOOLEAN>(data) != 0);
            case SQL_TIMESTAMP: {
                const auto ts = load<ISC_TIMESTAMP>(data);
                // Date 15019 with time 432,000,000 gives 1 + 0.5 = 1.5, noon on the day after the
                // base date.
                return FieldValue::timestamp(double(ts.timestamp_date) - DaysFrom1858To1899 +
                                             double(ts.timestamp_time) / TimeUnitsPerDay);
            }
            case SQL_TYPE_DATE:
                return FieldValue::timestamp(double(load<ISC_DATE>(data)) - DaysFrom1858To1899);
            case SQL_TYPE_TIME:
                return FieldValue::timestamp(double(load<ISC_TIME>(data)) / TimeUnitsPerDay);
            case SQL_BLOB: {
                // The column holds only the blob id; the contents are read separately through the
                // transaction of the last execute.
                std::string bytes = readBlob(load<ISC_QUAD>(data));
                // A text blob names its character set in the scale slot.
                if (v.sqlsubtype == BlobSubtypeText)
                    bytes = decodedText(std::move(bytes), v.sqlscale);
                return FieldValue::text(std::move(bytes));
            }
            default:
                break;
        }
        // Reached for any type not handled above.
        throw Error(fmt::format("Unsupported column type {} for {}", v.sqltype & ~1,
                                std::string(v.aliasname, std::size_t(v.aliasname_length))));
    }

    // A CHAR(n) column arrives padded with blanks (to n times the widest character of its
    // character set); readers expect the value without them, as store access layers give it.
    static std::string fixedLengthText(const XSQLVAR& v) {
        std::string text(v.sqldata, std::size_t(v.sqllen));
        // OCTETS bytes keep their trailing spaces, as they are data. "AB   " becomes "AB", and an
        // all-blank value becomes empty, since npos + 1 is 0.
        if (characterSet(v.sqlsubtype) != CharsetOctets) text.erase(text.find_last_not_of(' ') + 1);
        return decodedText(std::move(text), v.sqlsubtype);
    }

    // Only the low byte is kept; higher bits of the subtype are masked off.
    static short characterSet(short subtype) { return short(subtype & 0xFF); }

    // The server passes text of a column without a character set through untranslated: old
    // stores hold it in the single-byte code page of the machines that wrote it.
    static std::string decodedText(std::string bytes, short charset) {
        // Other character sets arrive as UTF-8, since the connection attaches with lc_ctype UTF8.
        if (characterSet(charset) != CharsetNone) return bytes;
        return platform::Windows1252ToUtf8(bytes);
    }

    template <typename T>
    static T load(const char* data) {
        T value;
        // Copying avoids reading through a pointer that may be misaligned for T.
        std::memcpy(&value, data, sizeof value);
        return value;
    }

    std::string readBlob(ISC_QUAD id) {
        ISC_STATUS_ARRAY status{};
        isc_blob_handle blob = 0;
        // A null blob parameter buffer opens the blob with default settings.
        isc_open_blob2(status, fConnection.handle(), fTransaction->handle(), &blob, &id, 0,
                       nullptr);
        checkStatus(status);
        std::string text;
        char segment[8192];
        unsigned short length = 0;
        for (;;) {
            const ISC_STATUS result =
                isc_get_segment(status, &blob, &length, sizeof segment, segment);
            // isc_segment means the segment was larger than the buffer and only part of it was
            // read, so reading continues; any other nonzero result ends the loop.
            if (result != 0 && status[1] != isc_segment) break;
            text.append(segment, length);
        }
        // isc_segstr_eof is the normal end; any other failure is thrown, but only after the blob
        // is closed.
        const bool ended = status[1] == isc_segstr_eof;
        // A separate status keeps the close from overwriting the read's result.
        ISC_STATUS_ARRAY closeStatus{};
        isc_close_blob(closeStatus, &blob);
        if (!ended) checkStatus(status);
        return text;
    }

    FirebirdConnection& fConnection;
    // Null until the first execute; readBlob needs it.
    FirebirdTransaction* fTransaction = nullptr;
    isc_stmt_handle fHandle = 0;
    SqlDescriptor fOutput{1};
    SqlDescriptor fInput{1};
    short fInputCount = 0;
    std::vector<bool> fInputInWindowsCodePage;  // by parameter, as described at preparation
    int fType = 0;
    std::vector<ColumnInfo> fColumns;
    // Own the bound text and integer values that input sqldata points into.
    std::vector<std::string> fInputTexts;
    std::vector<ISC_INT64> fInputIntegers;
    bool fCursorOpen = false;
    bool fSingletonRow = false;
};

}  // namespace

std::unique_ptr<Statement> newFirebirdStatement(FirebirdConnection& connection) {
    return std::make_unique<FirebirdStatement>(connection);
}

}  // namespace ib::firebird
