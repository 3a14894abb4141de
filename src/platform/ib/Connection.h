// Attachments to an InterBase-compatible database server, their transactions and prepared
// statements. The logic talks to these interfaces and to ib::Query only; the client library
// behind them (libfbclient through the isc_* API here) is chosen where the client is created.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ib/Error.h"
#include "platform/ib/FieldValue.h"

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
