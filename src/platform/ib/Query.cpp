#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "platform/ib/InterBaseClient.h"
#include "platform/ib/SqlParameters.h"
#include "platform/text/TextCase.h"

namespace ib {
namespace {

const FieldValue& nullValue() {
    static const FieldValue value;
    return value;
}

}  // namespace

struct Query::ParsedSql : PositionalSql {};

Query::Query(Connection& connection, Transaction* transaction)
    : fConnection(connection), fExternalTransaction(transaction) {}

Query::~Query() {
    try {
        close();
    } catch (...) {
        // A destructor cannot report; a statement whose commit failed has been undone.
    }
}

void Query::clearSql() {
    close();
    fLines.clear();
    unprepare();
}

void Query::addSql(std::string_view line) {
    close();
    fLines.emplace_back(line);
    unprepare();
}

void Query::setSql(std::string_view text) {
    clearSql();
    addSql(text);
}

void Query::setSqlLines(std::initializer_list<std::string_view> lines) {
    clearSql();
    for (const std::string_view line : lines) fLines.emplace_back(line);
}

std::string Query::sqlText() const {
    std::string text;
    for (std::size_t i = 0; i < fLines.size(); ++i) {
        if (i > 0) text += '\n';
        text += fLines[i];
    }
    return text;
}

void Query::unprepare() {
    fStatement.reset();
    fPrepared = false;
    fParsed.reset();
}

// Parameters come from the text itself, so they are known before the statement is prepared;
// a value set under a name that survives a change of text keeps its value.
void Query::parse() {
    if (fParsed) return;
    fParsed = std::make_unique<ParsedSql>(ParsedSql{toPositionalParameters(sqlText())});
    std::vector<std::pair<std::string, ParamValue>> params;
    for (const std::string& name : fParsed->paramNames) {
        const auto sameAs = [&](const auto& p) { return p.first == name; };
        if (name.empty() || std::any_of(params.begin(), params.end(), sameAs)) continue;
        auto old = std::find_if(fParams.begin(), fParams.end(), sameAs);
        params.emplace_back(name, old != fParams.end() ? old->second : ParamValue{});
    }
    fParams = std::move(params);
}

ParamValue& Query::namedParam(std::string_view name) {
    parse();
    for (auto& [paramName, value] : fParams)
        if (platform::SameTextIgnoringCase(paramName, name)) return value;
    throw Error(fmt::format("Parameter [{}] not found", name));
}

void Query::setParam(std::string_view name, std::string_view text) {
    ParamValue& p = namedParam(name);
    p.kind = ParamValue::Kind::Text;
    p.text = text;
}

void Query::setParam(std::string_view name, std::int32_t value) {
    ParamValue& p = namedParam(name);
    p.kind = ParamValue::Kind::Int32;
    p.integer = value;
}

void Query::setParam(std::string_view name, std::int64_t value) {
    ParamValue& p = namedParam(name);
    p.kind = ParamValue::Kind::Int64;
    p.integer = value;
}

std::vector<ParamValue> Query::positionalParams() const {
    std::vector<ParamValue> values;
    values.reserve(fParsed->paramNames.size());
    for (const std::string& name : fParsed->paramNames) {
        auto found = std::find_if(fParams.begin(), fParams.end(),
                                  [&](const auto& p) { return p.first == name; });
        values.push_back(found != fParams.end() ? found->second : ParamValue{});
    }
    return values;
}

Transaction& Query::runningTransaction() {
    if (!fExternalTransaction) {
        fShared = fConnection.statementTransaction();
        return *fShared;
    }
    if (!fConnection.connected()) fConnection.open();
    if (!fExternalTransaction->active()) fExternalTransaction->startTransaction();
    return *fExternalTransaction;
}

void Query::ensurePrepared(Transaction& transaction) {
    if (fPrepared) return;
    parse();
    if (!fStatement) fStatement = fConnection.newStatement();
    fStatement->prepare(fParsed->text, transaction);
    fPrepared = true;
}

void Query::prepare() {
    if (fPrepared) return;
    Transaction& transaction = runningTransaction();
    try {
        ensurePrepared(transaction);
    } catch (...) {
        failStatement();
        throw;
    }
}

void Query::open() {
    close();
    Transaction& transaction = runningTransaction();
    try {
        ensurePrepared(transaction);
        if (!fStatement->returnsRows()) throw Error("The statement returns no rows");
        fUncommitted = !fConnection.readOnly();
        fStatement->execute(transaction, positionalParams());
        fCursorOpen = true;
        fActive = true;
        fRows.clear();
        fRowIndex = 0;
        fFetchedCount = 0;
        fEof = !fetchRowset();
    } catch (...) {
        failStatement();
        throw;
    }
}

void Query::execute() {
    close();
    Transaction& transaction = runningTransaction();
    try {
        ensurePrepared(transaction);
        fUncommitted = !fConnection.readOnly();
        fStatement->execute(transaction, positionalParams());
        if (fStatement->returnsRows()) fStatement->closeCursor();
        completeStatement();
    } catch (...) {
        failStatement();
        throw;
    }
}

// Replaces the rowset with the next rows of the cursor; false when none came. Reaching the
// end of the cursor completes the statement, so its work is committed with its last row.
bool Query::fetchRowset() {
    std::vector<Row> rows;
    Row row;
    while (fCursorOpen && rows.size() < RowsetSize) {
        if (!fStatement->fetch(row)) {
            fCursorOpen = false;
            completeStatement();
            break;
        }
        rows.push_back(std::move(row));
    }
    if (rows.empty()) return false;
    fRows = std::move(rows);
    fRowIndex = 0;
    fFetchedCount += fRows.size();
    return true;
}

void Query::next() {
    if (fEof) return;
    if (fRowIndex + 1 < fRows.size()) {
        ++fRowIndex;
        return;
    }
    try {
        // Past the last row the current row stays the last one, as readers expect.
        fEof = !fetchRowset();
    } catch (...) {
        failStatement();
        throw;
    }
}

void Query::close() {
    fActive = false;
    fRows.clear();
    fRowIndex = 0;
    fFetchedCount = 0;
    fEof = true;
    if (fCursorOpen) {
        fCursorOpen = false;
        fStatement->closeCursor();
    }
    try {
        completeStatement();
    } catch (...) {
        failStatement();
        throw;
    }
}

// Retaining commits keep the transaction for the next statement: a statement costs no start
// of its own, and work done stays done however a later statement ends. A statement of a
// read-only connection has nothing to commit or undo, so it costs no exchange at all.
void Query::completeStatement() {
    if (!fUncommitted) return;
    if (!fExternalTransaction && fShared->active()) fShared->commitRetaining();
    fUncommitted = false;
}

void Query::failStatement() {
    fActive = false;
    fRows.clear();
    fFetchedCount = 0;
    fEof = true;
    if (fCursorOpen) {
        fCursorOpen = false;
        try {
            fStatement->closeCursor();
        } catch (...) {
            // The rollback below ends the cursor anyway.
        }
    }
    if (!fUncommitted) return;
    fUncommitted = false;
    if (!fExternalTransaction && fShared->active()) {
        try {
            fShared->rollbackRetaining();
        } catch (...) {
            // The original failure is the one worth reporting.
        }
    }
}

bool Query::isEmpty() const {
    return fFetchedCount == 0;
}

bool Query::eof() const {
    return fEof;
}

std::size_t Query::fieldCount() const {
    return fPrepared ? fStatement->columns().size() : 0;
}

std::size_t Query::columnIndex(std::string_view name) const {
    if (fPrepared) {
        const std::vector<ColumnInfo>& columns = fStatement->columns();
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (platform::SameTextIgnoringCase(columns[i].name, name)) return i;
    }
    throw Error(fmt::format("Field '{}' not found", name));
}

const FieldValue& Query::field(std::string_view name) const {
    return field(columnIndex(name));
}

const FieldValue& Query::field(std::size_t position) const {
    if (position >= fieldCount()) throw Error(fmt::format("Field index {} out of range", position));
    if (fRows.empty()) return nullValue();
    return fRows[fRowIndex][position];
}

}  // namespace ib
