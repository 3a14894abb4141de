// The Firebird classes behind ib::Connection and ib::Transaction, shared by the client and
// its statements, which need the raw handles.
#pragma once

#include <ibase.h>

#include "platform/InterBaseClient.h"

namespace ib::firebird {

// A detached connection has a zero handle, which is what connected() reads.
class FirebirdConnection final : public Connection {
public:
    // The resolver is kept so that the parameters are looked up at attach time.
    explicit FirebirdConnection(ParamsResolver resolver);
    ~FirebirdConnection() override;

    void open() override;
    bool connected() const override { return fHandle != 0; }
    // The read-only and lock-timeout settings apply only to transactions started afterwards.
    void setReadOnly(bool readOnly) override { fReadOnly = readOnly; }
    bool readOnly() const override { return fReadOnly; }
    void setLockTimeout(int seconds) override { fLockTimeout = seconds; }
    int lockTimeout() const { return fLockTimeout; }
    std::unique_ptr<Transaction> newTransaction() override;
    std::unique_ptr<Statement> newStatement() override;
    void executeImmediate(const std::string& sql) override;

    // The address is returned so that isc_* calls can fill in or clear the handle itself.
    isc_db_handle* handle() { return &fHandle; }

private:
    ParamsResolver fResolver;
    isc_db_handle fHandle = 0;
    bool fReadOnly = false;
    int fLockTimeout = 0;
};

// It holds a reference to its connection, which must outlive it. A zero handle means not started.
class FirebirdTransaction final : public Transaction {
public:
    explicit FirebirdTransaction(FirebirdConnection& connection) : fConnection(connection) {}
    ~FirebirdTransaction() override;

    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool active() const override { return fHandle != 0; }

    isc_tr_handle* handle() { return &fHandle; }
    FirebirdConnection& connection() { return fConnection; }

private:
    FirebirdConnection& fConnection;
    isc_tr_handle fHandle = 0;
};

// Statements use the connection's raw handle, so they are built from the concrete class.
std::unique_ptr<Statement> newFirebirdStatement(FirebirdConnection& connection);

}  // namespace ib::firebird
