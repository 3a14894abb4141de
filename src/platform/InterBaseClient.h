// Access to an InterBase-compatible database server: attachments, transactions and queries.
//
// The logic talks to `ib::Client`, `ib::Connection` and `ib::Query` only; the client library
// behind them (libfbclient through the isc_* API here) is chosen where the client is created.
// Every failure is an `ib::Error` whose text is the engine's complete message, one line per
// status entry, so callers can search it (for example for "Table unknown").
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ib {

inline constexpr int DefaultPort = 3050;

struct ConnectionParams {
    std::string server = "localhost";
    int port = DefaultPort;
    std::string database;
    std::string user;  // empty: no user name and no password are sent
    std::string password;
};

// Called at attach time, so a connection follows the definition it is bound to by name.
using ParamsResolver = std::function<ConnectionParams()>;

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::vector<std::intptr_t> engineCodes = {});

    // The engine's error codes (isc_* numbers), for callers that must tell one failure
    // from another without parsing the text.
    bool hasEngineCode(std::intptr_t code) const;
    const std::vector<std::intptr_t>& engineCodes() const { return fEngineCodes; }

private:
    std::vector<std::intptr_t> fEngineCodes;
};

// Days since 30 December 1899, the time of day as the fraction; 0 stands for no date.
using DateTime = double;

// One column value of a fetched row, converted on demand as the caller reads it.
class FieldValue {
public:
    enum class Kind { Null, Integer, Real, Text, Timestamp, Boolean };

    FieldValue() = default;
    static FieldValue null() { return {}; }
    static FieldValue integer(std::int64_t value, int scale = 0);
    static FieldValue real(double value);
    static FieldValue text(std::string value);
    static FieldValue timestamp(DateTime value);
    static FieldValue boolean(bool value);

    Kind kind() const { return fKind; }
    bool isNull() const { return fKind == Kind::Null; }
    std::string asString() const;  // null reads as empty text
    std::int32_t asInt32() const;  // null reads as 0; fails on text that is no whole number
    std::int64_t asInt64() const;
    DateTime asDateTime() const;  // null reads as 0

private:
    Kind fKind = Kind::Null;
    std::int64_t fInteger = 0;
    int fScale = 0;  // decimal digits after the point of a scaled integer
    double fReal = 0;
    std::string fText;
};

using Row = std::vector<FieldValue>;

struct ColumnInfo {
    std::string name;  // alias when given, else the column name
};

// A value bound to a positional parameter.
struct ParamValue {
    enum class Kind { Null, Text, Int32, Int64 };
    Kind kind = Kind::Null;
    std::string text;
    std::int64_t integer = 0;
};

class Transaction {
public:
    virtual ~Transaction() = default;
    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Commit or undo the work done so far and go on as the same transaction, without the
    // exchange that starting another one costs.
    virtual void commitRetaining() = 0;
    virtual void rollbackRetaining() = 0;
    virtual bool active() const = 0;
};

// A prepared statement of the client library; `Query` drives it.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void prepare(const std::string& sql, Transaction& transaction) = 0;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    virtual bool returnsRows() const = 0;
    // Runs the statement; a row-returning one leaves its cursor open for `fetch`.
    virtual void execute(Transaction& transaction, const std::vector<ParamValue>& params) = 0;
    // Reads the next row of the open cursor; false at the end, which also closes the cursor.
    virtual bool fetch(Row& row) = 0;
    // Never fails: a cursor that cannot be closed ends with its transaction anyway.
    virtual void closeCursor() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;  // detaches
    virtual void open() = 0;          // attaches now; queries attach by themselves otherwise
    virtual bool connected() const = 0;
    // Transactions started afterwards only read; the engine refuses their writes. The
    // statements of a read-only connection are not committed one by one: they have nothing to
    // commit, which spares an exchange each.
    virtual void setReadOnly(bool readOnly) = 0;
    virtual bool readOnly() const = 0;
    // Transactions started afterwards wait up to this many seconds for a lock held elsewhere;
    // 0, the default, fails at once. Dropping a table that the same attachment has just
    // emptied needs a wait: the engine hands the table over only to a waiting request.
    virtual void setLockTimeout(int seconds) = 0;
    virtual std::unique_ptr<Transaction> newTransaction() = 0;
    // The transaction of the statements run outside an explicit one, active and following the
    // current settings. It is shared while anyone holds it, and committed when the last holder
    // lets it go or the connection detaches: until then it keeps in use what its statements
    // used, and reads of the monitoring tables (MON$) see the state of their first read.
    virtual std::shared_ptr<Transaction> statementTransaction() = 0;
    virtual std::unique_ptr<Statement> newStatement() = 0;
    // Runs a text as it stands (no parameters), in a transaction of its own. The statement
    // transaction is committed first: what its statements used (a procedure just called, a
    // table just read) would otherwise stay in use and could not be dropped. A cursor still
    // open in it is closed by that commit.
    virtual void executeImmediate(const std::string& sql) = 0;
};

// A SQL text with named parameters (":NAME") and, once opened, a current row.
//
// Unless bound to a transaction, statements run in the connection's statement transaction,
// which the query holds from its first statement until it is destroyed. Each statement is
// committed (retaining the transaction) when it completes: for a SELECT, once its last row is
// fetched or it is closed; a failed statement is rolled back, retaining too. A statement thus
// commits or fails on its own, as in a transaction of its own, without starting one (what a
// cursor of another query of the connection has done meanwhile goes with it). Opening fetches
// ahead a rowset, so `recordCount` right after `open` already tells one row from several.
class Query {
public:
    explicit Query(Connection& connection, Transaction* transaction = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // SQL text as lines, sent joined by line breaks. Changing it unprepares the query.
    void clearSql();
    void addSql(std::string_view line);
    void setSql(std::string_view text);
    void setSqlLines(std::initializer_list<std::string_view> lines);
    std::string sqlText() const;

    void prepare();
    bool prepared() const { return fPrepared; }
    void setParam(std::string_view name, std::string_view text);
    void setParam(std::string_view name, std::int32_t value);
    void setParam(std::string_view name, std::int64_t value);

    void open();
    void execute();  // a statement without rows; a trailing ";" is accepted
    void close();
    bool active() const { return fActive; }

    bool isEmpty() const;
    bool eof() const;
    std::size_t recordCount() const { return fFetchedCount; }  // rows fetched so far
    void next();

    const FieldValue& field(std::string_view name) const;
    const FieldValue& field(std::size_t position) const;
    std::size_t fieldCount() const;

    static constexpr std::size_t RowsetSize = 50;

private:
    struct ParsedSql;
    void unprepare();
    void parse();
    void ensurePrepared(Transaction& transaction);
    Transaction& runningTransaction();
    bool fetchRowset();
    void completeStatement();
    void failStatement();
    std::vector<ParamValue> positionalParams() const;
    ParamValue& namedParam(std::string_view name);
    std::size_t columnIndex(std::string_view name) const;

    Connection& fConnection;
    Transaction* fExternalTransaction;
    std::shared_ptr<Transaction> fShared;  // held from the first statement on
    std::unique_ptr<Statement> fStatement;
    std::vector<std::string> fLines;
    std::unique_ptr<ParsedSql> fParsed;
    std::vector<std::pair<std::string, ParamValue>> fParams;
    bool fPrepared = false;
    bool fUncommitted = false;  // the work of the statement run last awaits its commit or undo
    bool fActive = false;
    bool fCursorOpen = false;
    std::vector<Row> fRows;  // the rowset being read
    std::size_t fRowIndex = 0;
    std::size_t fFetchedCount = 0;
    bool fEof = true;
};

class Client {
public:
    virtual ~Client() = default;
    virtual std::unique_ptr<Connection> newConnection(ParamsResolver resolver) = 0;
    std::unique_ptr<Connection> newConnection(const ConnectionParams& params);
    // Creates a database file on the server; it is owned by the server's user.
    virtual void createDatabase(const ConnectionParams& params, int pageSize = 8192) = 0;
};

// The client over libfbclient's isc_* API. Shared by every thread; each connection belongs
// to the thread that uses it.
Client& firebirdClient();

}  // namespace ib
