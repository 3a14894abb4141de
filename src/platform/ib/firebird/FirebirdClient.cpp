#include <fmt/format.h>

#include <cstdint>
#include <string>

#include "platform/ib/firebird/FirebirdHandles.h"
#include "platform/ib/firebird/FirebirdStatus.h"
#include "platform/text/Quotes.h"

namespace ib::firebird {
namespace {

constexpr unsigned short SqlDialect = SQL_DIALECT_V6;
// A stopped or unreachable server must not keep the caller waiting long.
constexpr char ConnectTimeoutSeconds = 15;

class ParameterBlock {
public:
    explicit ParameterBlock(char version) { fBytes.push_back(version); }

    void addText(char item, const std::string& value) {
        if (value.size() > 255)
            throw Error(fmt::format("Connection parameter too long: {}", value));
        fBytes.push_back(item);
        fBytes.push_back(static_cast<char>(value.size()));
        fBytes.append(value);
    }

    void addByte(char item, char value) {
        fBytes.push_back(item);
        fBytes.push_back(1);
        fBytes.push_back(value);
    }

    const char* data() const { return fBytes.data(); }
    short size() const { return static_cast<short>(fBytes.size()); }

private:
    std::string fBytes;
};

ParameterBlock attachParameters(const ConnectionParams& params) {
    ParameterBlock dpb(isc_dpb_version1);
    if (!params.user.empty()) {
        dpb.addText(isc_dpb_user_name, params.user);
        dpb.addText(isc_dpb_password, params.password);
    }
    dpb.addText(isc_dpb_lc_ctype, "UTF8");
    // Paths are UTF-8 text; without this the server would read them in its own code page.
    dpb.addByte(isc_dpb_utf8_filename, 0);
    dpb.addByte(isc_dpb_connect_timeout, ConnectTimeoutSeconds);
    return dpb;
}

std::string connectionString(const ConnectionParams& params) {
    return fmt::format("{}/{}:{}", params.server, params.port, params.database);
}

std::string quoted(const std::string& text) {
    return platform::Quoted(text, '\'');
}

class FirebirdClient final : public Client {
public:
    using Client::newConnection;

    std::unique_ptr<Connection> newConnection(ParamsResolver resolver) override {
        return std::make_unique<FirebirdConnection>(std::move(resolver));
    }

    void createDatabase(const ConnectionParams& params, int pageSize) override {
        const std::string sql = fmt::format(
            "CREATE DATABASE {} USER {} PASSWORD {} PAGE_SIZE {} DEFAULT CHARACTER SET UTF8",
            quoted(connectionString(params)), quoted(params.user), quoted(params.password),
            pageSize);
        ISC_STATUS_ARRAY status{};
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), SqlDialect, nullptr);
        checkStatus(status);
        isc_detach_database(status, &db);
        checkStatus(status);
    }
};

}  // namespace

FirebirdConnection::FirebirdConnection(ParamsResolver resolver) : fResolver(std::move(resolver)) {}

FirebirdConnection::~FirebirdConnection() {
    if (fHandle == 0) return;
    // The engine refuses to detach while a transaction is open.
    if (const auto transaction = fStatementTransaction.lock()) transaction->commitOrRollBack();
    ISC_STATUS_ARRAY status{};
    isc_detach_database(status, &fHandle);
}

void FirebirdConnection::open() {
    if (fHandle != 0) return;
    const ConnectionParams params = fResolver();
    const ParameterBlock dpb = attachParameters(params);
    const std::string target = connectionString(params);
    ISC_STATUS_ARRAY status{};
    isc_attach_database(status, 0, target.c_str(), &fHandle, dpb.size(), dpb.data());
    if (status[0] == 1 && status[1] != 0) {
        fHandle = 0;
        throwStatus(status);
    }
}

std::unique_ptr<Transaction> FirebirdConnection::newTransaction() {
    return std::make_unique<FirebirdTransaction>(*this);
}

// The last holder's release commits it, so a connection that outlives its queries holds no
// table or procedure in use in the meantime.
std::shared_ptr<Transaction> FirebirdConnection::statementTransaction() {
    open();
    std::shared_ptr<FirebirdTransaction> transaction = fStatementTransaction.lock();
    if (!transaction) {
        transaction.reset(new FirebirdTransaction(*this), [](FirebirdTransaction* released) {
            released->commitOrRollBack();
            delete released;
        });
        fStatementTransaction = transaction;
    }
    if (transaction->active() && transaction->outdated()) transaction->commit();
    if (!transaction->active()) transaction->startTransaction();
    return transaction;
}

void FirebirdConnection::commitStatementTransaction() {
    const std::shared_ptr<FirebirdTransaction> transaction = fStatementTransaction.lock();
    if (transaction && transaction->active()) transaction->commit();
}

std::unique_ptr<Statement> FirebirdConnection::newStatement() {
    return newFirebirdStatement(*this);
}

void FirebirdConnection::executeImmediate(const std::string& sql) {
    open();
    commitStatementTransaction();
    FirebirdTransaction transaction(*this);
    transaction.startTransaction();
    ISC_STATUS_ARRAY status{};
    isc_dsql_execute_immediate(status, &fHandle, transaction.handle(), 0, sql.c_str(), SqlDialect,
                               nullptr);
    checkStatus(status);
    transaction.commit();
}

FirebirdTransaction::~FirebirdTransaction() {
    if (fHandle == 0) return;
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, &fHandle);
}

// Read committed with record versions: readers never wait for writers. No wait unless the
// connection asks for a bounded one: a write that meets a lock fails with the engine's
// message instead of hanging the tool.
std::string FirebirdTransaction::parameters() const {
    std::string tpb = {isc_tpb_version3,
                       fConnection.readOnly() ? char(isc_tpb_read) : char(isc_tpb_write),
                       isc_tpb_read_committed, isc_tpb_rec_version};
    const int lockTimeout = fConnection.lockTimeout();
    if (lockTimeout > 0) {
        tpb += {isc_tpb_wait, isc_tpb_lock_timeout, sizeof(std::int32_t)};
        for (int shift = 0; shift < 32; shift += 8)  // least significant byte first
            tpb += static_cast<char>((lockTimeout >> shift) & 0xff);
    } else {
        tpb += isc_tpb_nowait;
    }
    return tpb;
}

bool FirebirdTransaction::outdated() const {
    return parameters() != fStartedWith;
}

void FirebirdTransaction::startTransaction() {
    const std::string tpb = parameters();
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &fHandle, 1, fConnection.handle(), short(tpb.size()), tpb.data());
    checkStatus(status);
    fStartedWith = tpb;
}

void FirebirdTransaction::commit() {
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &fHandle);
    checkStatus(status);
}

void FirebirdTransaction::rollback() {
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, &fHandle);
    checkStatus(status);
}

void FirebirdTransaction::commitRetaining() {
    ISC_STATUS_ARRAY status{};
    isc_commit_retaining(status, &fHandle);
    checkStatus(status);
}

void FirebirdTransaction::rollbackRetaining() {
    ISC_STATUS_ARRAY status{};
    isc_rollback_retaining(status, &fHandle);
    checkStatus(status);
}

// A commit refused (by a commit trigger, for instance) leaves the transaction open; its work
// is then rolled back so that the handle is not lost with the transaction still open.
void FirebirdTransaction::commitOrRollBack() noexcept {
    if (fHandle == 0) return;
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &fHandle);
    if (fHandle != 0) isc_rollback_transaction(status, &fHandle);
}

}  // namespace ib::firebird

namespace ib {

Client& firebirdClient() {
    static firebird::FirebirdClient client;
    return client;
}

}  // namespace ib
