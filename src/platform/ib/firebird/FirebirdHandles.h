// The Firebird classes behind ib::Connection and ib::Transaction, shared by the client and
// its statements, which need the raw handles.
#pragma once

#include <ibase.h>

#include <memory>
#include <string>

#include "platform/ib/InterBaseClient.h"

namespace ib::firebird {

class FirebirdTransaction;

// Owns one attachment handle, zero while not attached; open, statementTransaction and
// executeImmediate attach on demand and open does nothing once attached.
class FirebirdConnection final : public Connection {
public:
    explicit FirebirdConnection(ParamsResolver resolver);
    ~FirebirdConnection() override;

    void open() override;
    bool connected() const override { return fHandle != 0; }
    // Read-only and lock timeout only affect transactions started afterwards; statementTransaction
    // commits and restarts its shared transaction when these settings no longer match.
    void setReadOnly(bool readOnly) override { fReadOnly = readOnly; }
    bool readOnly() const override { return fReadOnly; }
    void setLockTimeout(int seconds) override { fLockTimeout = seconds; }
    int lockTimeout() const { return fLockTimeout; }
    std::unique_ptr<Transaction> newTransaction() override;
    std::shared_ptr<Transaction> statementTransaction() override;
    std::unique_ptr<Statement> newStatement() override;
    void executeImmediate(const std::string& sql) override;

    // A pointer, because the C API writes the handle through it.
    isc_db_handle* handle() { return &fHandle; }

private:
    void commitStatementTransaction();

    ParamsResolver fResolver;
    isc_db_handle fHandle = 0;
    bool fReadOnly = false;
    int fLockTimeout = 0;
    // Weak, so the shared transaction lives only while queries hold it, and the last release
    // commits it through its deleter.
    std::weak_ptr<FirebirdTransaction> fStatementTransaction;
};

// A handle of zero means no transaction is open; the destructor rolls back one still open.
class FirebirdTransaction final : public Transaction {
public:
    explicit FirebirdTransaction(FirebirdConnection& connection) : fConnection(connection) {}
    ~FirebirdTransaction() override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    void commitRetaining() override;
    void rollbackRetaining() override;
    bool active() const override { return fHandle != 0; }

    // Started with other settings than the connection's current ones.
    bool outdated() const;
    // Never throws, so the connection's destructor and the statement transaction's deleter can
    // call it.
    void commitOrRollBack() noexcept;

    isc_tr_handle* handle() { return &fHandle; }
    FirebirdConnection& connection() { return fConnection; }

private:
    std::string parameters() const;

    // The connection must outlive the transaction.
    FirebirdConnection& fConnection;
    isc_tr_handle fHandle = 0;
    std::string fStartedWith;  // the parameter block it was started with
};

std::unique_ptr<Statement> newFirebirdStatement(FirebirdConnection& connection);

}  // namespace ib::firebird
