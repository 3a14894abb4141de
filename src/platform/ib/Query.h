#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ib/Connection.h"

namespace ib {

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

}  // namespace ib
