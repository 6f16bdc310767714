#include "services/appserver/PgStorage.h"

#include <libpq-fe.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "services/appserver/SqlText.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Type oids of the built-in types we map to numbers.
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;
constexpr Oid kBpChar = 1042, kVarChar = 1043;

std::string ColumnName(const char* name) {
    std::string s(name);
    for (char c : s)
        if (std::isupper(static_cast<unsigned char>(c))) return s;
    return UpperCase(s);
}

// Text form of the parameters, with null pointers for SQL NULL.
struct ParamTexts {
    std::vector<std::string> texts;
    std::vector<const char*> pointers;
    explicit ParamTexts(const TParams& params) {
        texts.reserve(params.size());
        pointers.reserve(params.size());
        for (const Variant& v : params) {
            if (v.IsClear()) {
                texts.emplace_back();
                continue;
            }
            if (v.Type() == VarType::Boolean) texts.push_back(v.AsBoolean() ? "1" : "0");
            else texts.push_back(v.AsString());
        }
        for (size_t i = 0; i < params.size(); ++i) pointers.push_back(params[i].IsClear() ? nullptr : texts[i].c_str());
    }
};

// One server connection of the pool: it serves one role ("" for the owner's
// login) and one schema, and keeps its own prepared statements.
struct PgConnection {
    PGconn* conn = nullptr;
    PGcancel* cancel = nullptr;
    std::string role, schema;
    std::unordered_map<std::string, std::string> prepared;   // numbered SQL -> statement name
    int cursors = 0;
    bool broken = false;   // closed instead of kept when it comes back
    pid_t owner = getpid();   // a child process (fork) must not touch its parent's sessions

    ~PgConnection() {
        if (cancel) PQfreeCancel(cancel);
        if (conn) PQfinish(conn);
    }
    bool Healthy() const {
        return !broken && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    }
};

// Raises the error of a failed result (or of the connection when there is none):
// the SQLSTATE decides the class.
[[noreturn]] void Fail(const std::string& what, const PGresult* res, PGconn* conn, const std::string& stopReason = {}) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const std::string message = Trim(res ? PQresultErrorMessage(res) : PQerrorMessage(conn));
    const std::string_view code = state ? state : "";
    if (code == "25006") throw EReadOnlyError("Only reading is allowed here: " + message);
    if (code == "42501") throw EAccessError("Not allowed here: " + message);
    if (code == "57014") throw EQueryStopped(stopReason.empty() ? "The statement was cancelled: " + message : stopReason);
    if (code == "53300") throw EServerBusy("The database server is busy: " + message);
    if (code == "23505") throw EKeyViolation(what + ": " + message);
    throw EStorageError(what + ": " + message);
}

// Waits for the end of the command sent on the connection at most until the
// deadline; past it the server is asked to cancel the command (and the
// connection is retired, since the request may arrive late). Returns the
// command's last result (its first failure, when one failed).
ResultPtr AwaitBefore(PgConnection& c, Clock::time_point deadline, bool& timedOut) {
    timedOut = false;
    while (PQisBusy(c.conn)) {
        int wait = -1;
        if (!timedOut) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = static_cast<int>(std::clamp<long long>(left, 0, 60000));
        }
        pollfd fd{PQsocket(c.conn), POLLIN, 0};
        const int ready = poll(&fd, 1, wait);
        if (ready == 0 && !timedOut && Clock::now() >= deadline) {
            char error[256];
            PQcancel(c.cancel, error, sizeof error);
            timedOut = true;
            c.broken = true;
        }
        if (ready < 0 && errno != EINTR) break;
        if (!PQconsumeInput(c.conn)) break;
    }
    ResultPtr last;
    while (PGresult* raw = PQgetResult(c.conn)) {
        if (!last || PQresultStatus(last.get()) == PGRES_COMMAND_OK) last.reset(raw);
        else PQclear(raw);
    }
    return last;
}

// Runs one command under a deadline, as AwaitBefore waits. PostgreSQL's own
// statement_timeout does not cover the end of a transaction, where a held cursor
// computes its rows.
ResultPtr ExecBefore(PgConnection& c, const char* sql, Clock::time_point deadline, bool& timedOut) {
    timedOut = false;
    if (!PQsendQuery(c.conn, sql)) return ResultPtr(nullptr);
    return AwaitBefore(c, deadline, timedOut);
}

void Plain(PgConnection& c, const std::string& sql) {
    ResultPtr res(PQexec(c.conn, sql.c_str()));
    const auto status = PQresultStatus(res.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail(sql, res.get(), c.conn);
}

// The pool of one connection string (see PgStorage.h). Connections are made
// outside the lock; `open` counts them from the moment one is being made.
class PgPool {
public:
    static std::shared_ptr<PgPool> For(const std::string& conninfo, const TPgPoolLimits& limits) {
        std::lock_guard lock(RegistryMutex());
        auto& pool = Registry()[conninfo];
        if (!pool) pool = std::make_shared<PgPool>(conninfo);
        std::lock_guard poolLock(pool->mutex_);
        pool->limits_ = limits;
        return pool;
    }
    static int OpenCount(const std::string& conninfo) {
        std::lock_guard lock(RegistryMutex());
        auto it = Registry().find(conninfo);
        if (it == Registry().end()) return 0;
        std::lock_guard poolLock(it->second->mutex_);
        return it->second->open_;
    }

    explicit PgPool(std::string conninfo) : conninfo_(std::move(conninfo)) {}

    std::unique_ptr<PgConnection> Acquire(const std::string& role, const std::string& schema) {
        std::unique_lock lock(mutex_);
        ForgetInherited();
        const auto deadline = Clock::now() + std::chrono::milliseconds(limits_.BusyWaitMilliseconds);
        for (;;) {
            for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
                if ((*it)->role == role && (*it)->schema == schema) {
                    std::unique_ptr<PgConnection> c = std::move(*it);
                    idle_.erase(std::next(it).base());
                    return c;
                }
            }
            std::unique_ptr<PgConnection> evicted;
            if (open_ >= limits_.MaxConnections && !idle_.empty()) {
                // Room for this role and schema: the connection unused the longest goes.
                evicted = std::move(idle_.front());
                idle_.pop_front();
                --open_;
            }
            if (open_ < limits_.MaxConnections) {
                ++open_;
                lock.unlock();
                evicted.reset();
                TScopeGuard uncount([this] {
                    std::lock_guard relock(mutex_);
                    --open_;
                    available_.notify_one();
                });
                auto c = Connect(role, schema);
                uncount.Dismiss();
                return c;
            }
            if (available_.wait_until(lock, deadline) == std::cv_status::timeout && idle_.empty() &&
                open_ >= limits_.MaxConnections)
                throw EServerBusy("The server is busy: all " + std::to_string(limits_.MaxConnections) +
                                  " database connections are in use. Try again in a moment.");
        }
    }

    void Release(std::unique_ptr<PgConnection> c) {
        if (!c) return;
        if (!c->Healthy()) {
            c.reset();
            std::lock_guard lock(mutex_);
            --open_;
            available_.notify_one();
            return;
        }
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(c));
        available_.notify_one();
    }

    // Closes the idle connections of a role (its login is about to go).
    void CloseIdle(const std::string& role) {
        std::deque<std::unique_ptr<PgConnection>> closing;
        std::lock_guard lock(mutex_);
        for (auto it = idle_.begin(); it != idle_.end();) {
            if ((*it)->role == role) {
                closing.push_back(std::move(*it));
                it = idle_.erase(it);
                --open_;
            } else {
                ++it;
            }
        }
    }

    const std::string& ConnInfo() const { return conninfo_; }

private:
    // After a fork the idle connections are the parent's sessions: closing one
    // would end it for the parent too, so the child only lets go of them.
    void ForgetInherited() {
        for (auto it = idle_.begin(); it != idle_.end();) {
            if ((*it)->owner != getpid()) {
                static_cast<void>(it->release());
                it = idle_.erase(it);
                --open_;
            } else {
                ++it;
            }
        }
    }

    static std::mutex& RegistryMutex() {
        static std::mutex m;
        return m;
    }
    static std::map<std::string, std::shared_ptr<PgPool>>& Registry() {
        static std::map<std::string, std::shared_ptr<PgPool>> pools;
        return pools;
    }

    std::unique_ptr<PgConnection> Connect(const std::string& role, const std::string& schema) const {
        const std::string conninfo = role.empty() ? conninfo_ : TPgStorage::ReaderConnInfo(conninfo_, role);
        auto c = std::make_unique<PgConnection>();
        c->role = role;
        c->schema = schema;
        c->conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(c->conn) != CONNECTION_OK) {
            const std::string message = Trim(PQerrorMessage(c->conn));
            const std::string who = role.empty() ? "" : " as " + role;
            if (message.find("too many clients") != std::string::npos ||
                message.find("remaining connection slots") != std::string::npos)
                throw EServerBusy("The database server is busy: " + message);
            throw EStorageError("Cannot connect to PostgreSQL" + who + ": " + message);
        }
        PQsetClientEncoding(c->conn, "UTF8");
        PQsetNoticeProcessor(c->conn, [](void*, const char*) {}, nullptr);
        c->cancel = PQgetCancel(c->conn);
        Plain(*c, "SET search_path TO " + QuoteIdentifier(schema));
        return c;
    }

    const std::string conninfo_;
    std::mutex mutex_;
    std::condition_variable available_;
    TPgPoolLimits limits_;
    int open_ = 0;
    std::deque<std::unique_ptr<PgConnection>> idle_;   // least recently used first
};

// A connection taken from the pool, given back however the holder ends.
class PgLease {
public:
    PgLease() = default;
    PgLease(std::shared_ptr<PgPool> pool, std::unique_ptr<PgConnection> c) : pool_(std::move(pool)), c_(std::move(c)) {}
    PgLease(PgLease&&) noexcept = default;
    PgLease& operator=(PgLease&& other) noexcept {
        Return();
        pool_ = std::move(other.pool_);
        c_ = std::move(other.c_);
        return *this;
    }
    ~PgLease() { Return(); }
    explicit operator bool() const { return c_ != nullptr; }
    PgConnection& operator*() const { return *c_; }
    PgConnection* operator->() const { return c_.get(); }
    void Return() {
        if (c_) pool_->Release(std::move(c_));
    }

private:
    std::shared_ptr<PgPool> pool_;
    std::unique_ptr<PgConnection> c_;
};

const std::string& Prepare(PgConnection& c, const std::string& numbered, int paramCount) {
    auto it = c.prepared.find(numbered);
    if (it != c.prepared.end()) return it->second;
    std::string name = "s" + std::to_string(c.prepared.size() + 1);
    ResultPtr res(PQprepare(c.conn, name.c_str(), numbered.c_str(), paramCount, nullptr));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Fail("Cannot prepare statement", res.get(), c.conn);
    return c.prepared.emplace(numbered, std::move(name)).first->second;
}

std::vector<TColumnInfo> Columns(const PGresult* res) {
    std::vector<TColumnInfo> columns;
    const int n = PQnfields(res);
    columns.reserve(n);
    for (int i = 0; i < n; ++i) {
        TColumnInfo c;
        c.Name = ColumnName(PQfname(res, i));
        const Oid type = PQftype(res, i);
        if (type == kInt2 || type == kInt4 || type == kInt8) c.Type = TColumnType::Integer;
        else if (type == kFloat4 || type == kFloat8 || type == kNumeric) c.Type = TColumnType::Float;
        else if ((type == kVarChar || type == kBpChar) && PQfmod(res, i) > 4) c.Size = PQfmod(res, i) - 4;
        columns.push_back(std::move(c));
    }
    return columns;
}

void ReadRow(const PGresult* res, int r, const std::vector<TColumnInfo>& columns, std::vector<Variant>& row) {
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = static_cast<int>(i);
        if (PQgetisnull(res, r, c)) {
            row[i] = Variant::Null();
            continue;
        }
        const char* text = PQgetvalue(res, r, c);
        switch (columns[i].Type) {
            case TColumnType::Integer: row[i] = static_cast<long long>(std::strtoll(text, nullptr, 10)); break;
            case TColumnType::Float: row[i] = std::strtod(text, nullptr); break;
            default: row[i] = std::string(text, static_cast<size_t>(PQgetlength(res, r, c)));
        }
    }
}

// Reads the results of a query sent in single-row mode. Every result is consumed,
// also when the sink stops early or raises, so the connection stays usable. A
// copy the server starts is never served: the connection is marked broken (and
// closed when it comes back) instead of being read until the copy ends.
void Drain(PgConnection& c, TRowSink& sink, const std::string& stopReason = {}) {
    std::vector<TColumnInfo> columns;
    std::vector<Variant> row;
    bool announced = false, wanted = true;
    ResultPtr failure;
    std::exception_ptr sinkError;
    while (PGresult* raw = PQgetResult(c.conn)) {
        ResultPtr res(raw);
        const auto status = PQresultStatus(raw);
        if (status == PGRES_COPY_OUT || status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
            c.broken = true;
            throw EReadOnlyError("Copying data is not allowed here");
        }
        if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
            if (!announced) {
                columns = Columns(raw);
                row.resize(columns.size());
                announced = true;
                try {
                    sink.OnColumns(columns);
                } catch (...) {
                    sinkError = std::current_exception();
                    wanted = false;
                }
            }
            if (status == PGRES_SINGLE_TUPLE && wanted && !sinkError) {
                ReadRow(raw, 0, columns, row);
                try {
                    wanted = sink.OnRow(row);
                } catch (...) {
                    sinkError = std::current_exception();
                    wanted = false;
                }
            }
        } else if (status != PGRES_COMMAND_OK && !failure) {
            failure = std::move(res);
        }
    }
    if (failure) Fail("Query failed", failure.get(), c.conn, stopReason);
    if (sinkError) std::rethrow_exception(sinkError);
}

std::set<std::string>& ReadyReaders() {
    static std::set<std::string> ready;
    return ready;
}
std::mutex& ReadyReadersMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

struct TPgStorage::Impl {
    std::shared_ptr<PgPool> pool;
    std::string conninfo, schema, readerRole;
    PgLease owner;   // held while a transaction is open
    TClientLimits limits;

    PgLease Take(const std::string& role) { return PgLease(pool, pool->Acquire(role, schema)); }

    // Runs f on the owner's connection: the transaction's, or one taken for it.
    template <typename F>
    auto WithOwner(F&& f) {
        if (owner) return f(*owner);
        PgLease lease = Take("");
        return f(*lease);
    }

    std::string StopReason() const { return limits.StopReason(); }

    // Runs a step of client text on the reader connection under the limits: the
    // cancel token sends the server's cancel request while it runs. A connection
    // that was sent one is not used again: the request may arrive late and would
    // then stop whatever runs next on it.
    template <typename F>
    auto Limited(PgConnection& c, F&& step) {
        std::atomic<bool> sent{false};
        const TScopeGuard retire([&] {
            if (sent) c.broken = true;
        });
        PGcancel* cancel = c.cancel;
        const TCancelToken::TAction interrupt(limits.Cancel.get(), [cancel, &sent] {
            sent = true;
            char error[256];
            PQcancel(cancel, error, sizeof error);
        });
        if (limits.Cancelled()) throw EQueryStopped(StopReason());
        return step();
    }

    // Starts the READ ONLY transaction that client text runs in: its own search
    // path and time limit, both gone when the transaction ends.
    void BeginClientTransaction(PgConnection& c) {
        const int ms = std::max(limits.TimeLimitMilliseconds, 0);
        Plain(c, "BEGIN READ ONLY; SET LOCAL search_path TO " + QuoteIdentifier(schema) +
                     "; SET LOCAL statement_timeout = " + std::to_string(ms));
    }

    // Declares cursor `name` over client text. DECLARE takes a query only, and the
    // extended protocol a single statement.
    void Declare(PgConnection& c, const std::string& name, bool hold, std::string_view sql, const TParams& params) {
        const std::string declare = "DECLARE " + name + " NO SCROLL CURSOR " + (hold ? "WITH HOLD " : "") + "FOR " +
                                    NumberPlaceholders(sql);
        ParamTexts texts(params);
        ResultPtr res(PQexecParams(c.conn, declare.c_str(), static_cast<int>(params.size()), nullptr,
                                   texts.pointers.data(), nullptr, nullptr, 0));
        if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Fail("Cannot run the query", res.get(), c.conn, StopReason());
    }

    // The reader connection of a client statement, once the reader login is known
    // to be ready (once per process and login).
    PgLease Reader() {
        {
            std::lock_guard lock(ReadyReadersMutex());
            if (!ReadyReaders().count(pool->ConnInfo() + "\n" + readerRole)) {
                CheckReader();
                ReadyReaders().insert(pool->ConnInfo() + "\n" + readerRole);
            }
        }
        return Take(readerRole);
    }

    // The reader login exists, may use the schema, and may run no guarded function.
    void CheckReader();
    std::vector<std::string> GuardedFunctionsOf(PgConnection& c, const std::string& role);
};

std::vector<std::string> TPgStorage::Impl::GuardedFunctionsOf(PgConnection& c, const std::string& role) {
    std::string names;
    for (std::string_view f : kGuardedFunctions) names += (names.empty() ? "" : ",") + std::string(f);
    const std::string sql =
        "SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "WHERE n.nspname = 'pg_catalog' AND p.proname = ANY(string_to_array($1, ',')) "
        "AND has_function_privilege($2, p.oid, 'EXECUTE') ORDER BY 1";
    const char* values[2] = {names.c_str(), role.c_str()};
    ResultPtr res(PQexecParams(c.conn, sql.c_str(), 2, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) Fail("Cannot check the reader's rights", res.get(), c.conn);
    std::vector<std::string> functions;
    for (int r = 0; r < PQntuples(res.get()); ++r) functions.emplace_back(PQgetvalue(res.get(), r, 0));
    return functions;
}

void TPgStorage::Impl::CheckReader() {
    PgLease lease = Take("");
    PgConnection& c = *lease;
    const char* role[1] = {readerRole.c_str()};
    ResultPtr usage(PQexecParams(c.conn,
                                 "SELECT has_schema_privilege(r.rolname, current_schema(), 'USAGE') "
                                 "FROM pg_roles r WHERE r.rolname = $1",
                                 1, nullptr, role, nullptr, nullptr, 0));
    if (PQresultStatus(usage.get()) != PGRES_TUPLES_OK) Fail("Cannot check the reader login", usage.get(), c.conn);
    if (PQntuples(usage.get()) == 0 || std::string_view(PQgetvalue(usage.get(), 0, 0)) != "t")
        throw EStorageError("The login " + readerRole + " that runs client SQL of this company is missing or may not "
                            "read its tables: an administrator must create it (see README)");
    std::vector<std::string> open = GuardedFunctionsOf(c, readerRole);
    if (open.empty()) return;
    ResultPtr super(PQexec(c.conn, "SELECT rolsuper FROM pg_roles WHERE rolname = current_user"));
    const bool superuser = PQresultStatus(super.get()) == PGRES_TUPLES_OK && PQntuples(super.get()) == 1 &&
                           std::string_view(PQgetvalue(super.get(), 0, 0)) == "t";
    std::string statements;
    for (const std::string& f : open) statements += "REVOKE EXECUTE ON FUNCTION " + f + " FROM PUBLIC; ";
    if (superuser) {
        // Servers revoking at once would change the same catalogue rows together,
        // which PostgreSQL refuses ("tuple concurrently updated"): one at a time.
        Plain(c, "BEGIN; SELECT pg_advisory_xact_lock(hashtext('velmora guarded functions')); " + statements + "COMMIT");
        open = GuardedFunctionsOf(c, readerRole);
    }
    if (!open.empty())
        throw EStorageError("Client SQL is refused: the login " + readerRole + " may still run " + open.front() +
                            ". An administrator must run: " + statements);
}

TPgStorage::TPgStorage(const std::string& conninfo, const std::string& schema, bool create, TPgPoolLimits limits)
    : impl_(std::make_unique<Impl>()) {
    if (!IsPlainIdentifier(schema)) throw EStorageError("Invalid database name: " + schema);
    impl_->conninfo = conninfo;
    impl_->schema = LowerCase(schema);
    impl_->readerRole = ReaderRole(impl_->schema);
    impl_->pool = PgPool::For(conninfo, limits);
    PgLease lease = impl_->Take("");
    if (create) {
        // Two servers making the same new schema at once would both pass IF NOT
        // EXISTS, and one would fail on the catalogue's key: the lock (the one that
        // also guards filling it, see OpenCompanyDatabase) lets one make it.
        Plain(*lease, "BEGIN; SELECT pg_advisory_xact_lock(hashtext(" + QuoteLiteral(impl_->schema) +
                          ")); CREATE SCHEMA IF NOT EXISTS " + QuoteIdentifier(impl_->schema) + "; COMMIT");
        return;
    }
    const char* name[1] = {impl_->schema.c_str()};
    ResultPtr res(PQexecParams(lease->conn, "SELECT 1 FROM pg_namespace WHERE nspname = $1", 1, nullptr, name, nullptr,
                               nullptr, 0));
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) Fail("Cannot look for the database", res.get(), lease->conn);
    if (PQntuples(res.get()) == 0) throw EStorageError("No database " + schema);
}

TPgStorage::~TPgStorage() = default;

std::string TPgStorage::ReaderRole(std::string_view schema) { return "velmora_reader_" + LowerCase(schema); }

std::string TPgStorage::ConnInfoValue(std::string_view value) {
    std::string out = "'";
    for (char c : value) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out + "'";
}

std::string TPgStorage::ReaderConnInfo(const std::string& conninfo, std::string_view role) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        const std::string message = error ? Trim(error) : "out of memory";
        PQfreemem(error);
        throw EStorageError("Cannot read the PostgreSQL connection settings: " + message);
    }
    std::string out;
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        const std::string_view keyword = o->keyword;
        if (!o->val || keyword == "user" || keyword == "password") continue;
        out += std::string(keyword) + "=" + ConnInfoValue(o->val) + " ";
    }
    PQconninfoFree(options);
    return out + "user=" + ConnInfoValue(role) + " password=''";
}

std::string TPgStorage::NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 8);
    int n = 0;
    for (size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            const size_t end = sql.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

int TPgStorage::OpenConnections(const std::string& conninfo) { return PgPool::OpenCount(conninfo); }

int64_t TPgStorage::Execute(std::string_view sql, const TParams& params) {
    return impl_->WithOwner([&](PgConnection& c) -> int64_t {
        const std::string& name = Prepare(c, NumberPlaceholders(sql), static_cast<int>(params.size()));
        ParamTexts texts(params);
        ResultPtr res(PQexecPrepared(c.conn, name.c_str(), static_cast<int>(params.size()), texts.pointers.data(),
                                     nullptr, nullptr, 0));
        const auto status = PQresultStatus(res.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) Fail("Statement failed", res.get(), c.conn);
        const char* changed = PQcmdTuples(res.get());
        return changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
    });
}

void TPgStorage::Query(std::string_view sql, const TParams& params, TRowSink& sink) {
    impl_->WithOwner([&](PgConnection& c) {
        const std::string& name = Prepare(c, NumberPlaceholders(sql), static_cast<int>(params.size()));
        ParamTexts texts(params);
        if (!PQsendQueryPrepared(c.conn, name.c_str(), static_cast<int>(params.size()), texts.pointers.data(), nullptr,
                                 nullptr, 0))
            Fail("Cannot send query", nullptr, c.conn);
        PQsetSingleRowMode(c.conn);
        Drain(c, sink);
    });
}

void TPgStorage::QueryReadOnly(std::string_view sql, const TParams& params, TRowSink& sink) {
    if (InTransaction()) throw EStorageError("A read-only query cannot run inside a transaction");
    PgLease lease = impl_->Reader();
    PgConnection& c = *lease;
    impl_->Limited(c, [&] {
        impl_->BeginClientTransaction(c);
        // Rolled back whatever happens: nothing the text did outlives it.
        const TScopeGuard rollback([&c] {
            ResultPtr res(PQexec(c.conn, "ROLLBACK"));
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) c.broken = true;
        });
        impl_->Declare(c, "q", false, sql, params);
        if (!PQsendQuery(c.conn, "FETCH ALL FROM q")) Fail("Cannot send query", nullptr, c.conn);
        PQsetSingleRowMode(c.conn);
        Drain(c, sink, impl_->StopReason());
    });
}

namespace {
// Rows are fetched from the server in batches, so a packet costs no round trip.
constexpr int kCursorBatch = 1000;

// A cursor declared WITH HOLD inside the client's READ ONLY transaction:
// PostgreSQL keeps its rows after the transaction ends, so nothing stays open
// between fetches but the cursor and the connection it lives on (held until the
// rows are all read or the cursor goes).
//
// Ending the transaction computes every remaining row of the query, which for a
// large table takes far longer than its first rows. So the first batch is read
// inside the transaction, and the COMMIT that computes the rest is only sent:
// the server works on it while the first rows travel to the client, and the
// cursor waits for it (under the statement's time limit) when it needs the
// next batch. A cursor given up before then cancels it.
class PgCursor : public TStorageCursor {
public:
    // `first`: the rows fetched inside the transaction; `committing`: the COMMIT
    // was sent and not yet waited for.
    PgCursor(TPgStorage::Impl& impl, PgLease lease, std::string name, ResultPtr first, bool committing,
             Clock::time_point deadline)
        : impl_(impl), lease_(std::move(lease)), name_(std::move(name)), committing_(committing), deadline_(deadline) {
        Take(std::move(first), kCursorBatch);
    }
    ~PgCursor() override { Close(); }
    bool Fetch(int count, TRowSink& sink) override {
        if (!batch_ && !serverDone_) Next(count < 0 ? -1 : std::max(count, kCursorBatch));
        if (!announced_) {
            sink.OnColumns(columns_);
            announced_ = true;
        }
        for (int served = 0; count < 0 || served < count; ++served) {
            if (batch_ && row_ >= PQntuples(batch_.get())) {
                batch_.reset();
                if (serverDone_) break;
                Next(count < 0 ? -1 : std::max(count - served, kCursorBatch));
            }
            if (!batch_ || row_ >= PQntuples(batch_.get())) break;
            ReadRow(batch_.get(), row_++, columns_, values_);
            if (!sink.OnRow(values_)) return true;
        }
        const bool more = !(serverDone_ && (!batch_ || row_ >= PQntuples(batch_.get())));
        if (!more) Close();
        return more;
    }

private:
    void Next(int rows) {
        AwaitCommit();
        const std::string sql = rows < 0 ? "FETCH ALL FROM " + name_ : "FETCH FORWARD " + std::to_string(rows) + " FROM " + name_;
        PgConnection& c = *lease_;
        ResultPtr res = impl_.Limited(c, [&] { return ResultPtr(PQexec(c.conn, sql.c_str())); });
        if (PQresultStatus(res.get()) != PGRES_TUPLES_OK) Fail("Fetch failed", res.get(), c.conn, impl_.StopReason());
        Take(std::move(res), rows);
    }

    void Take(ResultPtr res, int asked) {
        if (columns_.empty()) {
            columns_ = Columns(res.get());
            values_.resize(columns_.size());
        }
        serverDone_ = asked < 0 || PQntuples(res.get()) < asked;
        batch_ = std::move(res);
        row_ = 0;
    }

    // The end of the transaction: the held cursor's rows are all computed.
    void AwaitCommit() {
        if (!committing_) return;
        committing_ = false;
        PgConnection& c = *lease_;
        bool timedOut = false;
        ResultPtr res = impl_.Limited(c, [&] { return AwaitBefore(c, deadline_, timedOut); });
        if (timedOut) throw EQueryStopped(impl_.StopReason());
        if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Fail("Cannot run the query", res.get(), c.conn, impl_.StopReason());
    }

    // Closes the server's cursor and gives the connection back. A COMMIT still
    // computing rows no one will read is cancelled; the connection is then
    // retired, since the cancel request may arrive late.
    void Close() {
        if (!lease_) return;
        PgConnection& c = *lease_;
        if (committing_) {
            committing_ = false;
            if (PQconsumeInput(c.conn) && PQisBusy(c.conn)) {
                char error[256];
                PQcancel(c.cancel, error, sizeof error);
                c.broken = true;
            }
            bool timedOut = false;
            ResultPtr res = AwaitBefore(c, Clock::time_point::max(), timedOut);
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) c.broken = true;
        }
        if (!c.broken) {
            ResultPtr res(PQexec(c.conn, ("CLOSE " + name_).c_str()));
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) c.broken = true;
        }
        lease_.Return();
    }

    TPgStorage::Impl& impl_;
    PgLease lease_;
    std::string name_;
    std::vector<TColumnInfo> columns_;
    std::vector<Variant> values_;
    ResultPtr batch_;
    int row_ = 0;
    bool announced_ = false, serverDone_ = false;
    bool committing_;
    Clock::time_point deadline_;
};
}  // namespace

std::unique_ptr<TStorageCursor> TPgStorage::OpenCursor(std::string_view sql, const TParams& params) {
    if (InTransaction()) throw EStorageError("A cursor cannot be opened inside a transaction");
    PgLease lease = impl_->Reader();
    PgConnection& c = *lease;
    const std::string name = "c" + std::to_string(++c.cursors);
    // The rows of a held cursor are computed under the time limit.
    const auto deadline = impl_->limits.TimeLimitMilliseconds > 0
                              ? Clock::now() + std::chrono::milliseconds(impl_->limits.TimeLimitMilliseconds)
                              : Clock::time_point::max();
    ResultPtr first;
    bool committing = false;
    impl_->Limited(c, [&] {
        impl_->BeginClientTransaction(c);
        TScopeGuard rollbackOnError([&c] {
            ResultPtr res(PQexec(c.conn, "ROLLBACK"));
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) c.broken = true;
        });
        impl_->Declare(c, name, true, sql, params);
        first.reset(PQexec(c.conn, ("FETCH FORWARD " + std::to_string(kCursorBatch) + " FROM " + name).c_str()));
        if (PQresultStatus(first.get()) != PGRES_TUPLES_OK) Fail("Cannot run the query", first.get(), c.conn, impl_->StopReason());
        if (PQntuples(first.get()) < kCursorBatch) {
            // Every row is at hand: the COMMIT has nothing left to compute.
            bool timedOut = false;
            ResultPtr res = ExecBefore(c, "COMMIT", deadline, timedOut);
            if (timedOut) throw EQueryStopped(impl_->StopReason());
            if (PQresultStatus(res.get()) != PGRES_COMMAND_OK) Fail("Cannot run the query", res.get(), c.conn, impl_->StopReason());
        } else {
            if (!PQsendQuery(c.conn, "COMMIT")) Fail("Cannot run the query", nullptr, c.conn, impl_->StopReason());
            committing = true;
        }
        rollbackOnError.Dismiss();
    });
    return std::make_unique<PgCursor>(*impl_, std::move(lease), name, std::move(first), committing, deadline);
}

void TPgStorage::ExecuteScript(std::string_view script) {
    impl_->WithOwner([&](PgConnection& c) { Plain(c, std::string(script)); });
}

bool TPgStorage::TableExists(std::string_view table) {
    return !QueryValue("SELECT 1 FROM information_schema.tables WHERE table_schema = current_schema() AND "
                       "table_name = lower(?)",
                       {Variant(table)})
                .IsEmpty();
}

std::vector<std::string> TPgStorage::PrimaryKey(std::string_view table) {
    std::vector<std::string> key;
    for (const auto& row : QueryRows(
             "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
             "WHERE i.indisprimary AND i.indrelid = to_regclass(quote_ident(current_schema()) || '.' || quote_ident(lower(?))) "
             "ORDER BY array_position(i.indkey::int2[], a.attnum)",
             {Variant(table)}))
        key.push_back(UpperCase(row[0].AsString()));
    return key;
}

void TPgStorage::Begin() {
    if (impl_->owner) throw EStorageError("A transaction is already open");
    PgLease lease = impl_->Take("");
    Plain(*lease, "BEGIN");
    impl_->owner = std::move(lease);
}

void TPgStorage::Commit() {
    if (!impl_->owner) throw EStorageError("No transaction is open");
    PgLease lease = std::move(impl_->owner);
    Plain(*lease, "COMMIT");
}

void TPgStorage::Rollback() {
    if (!impl_->owner) return;
    PgLease lease = std::move(impl_->owner);
    Plain(*lease, "ROLLBACK");
}

bool TPgStorage::InTransaction() const {
    return impl_->owner && PQtransactionStatus(impl_->owner->conn) != PQTRANS_IDLE;
}

void TPgStorage::SetClientLimits(TClientLimits limits) { impl_->limits = std::move(limits); }

void TPgStorage::GrantClientReads() {
    const std::string schema = QuoteIdentifier(impl_->schema), role = QuoteIdentifier(impl_->readerRole);
    if (QueryValue("SELECT 1 FROM pg_roles WHERE rolname = ?", {impl_->readerRole}).IsEmpty())
        ExecuteScript("CREATE ROLE " + role + " LOGIN NOINHERIT");
    ExecuteScript("GRANT USAGE ON SCHEMA " + schema + " TO " + role + "; GRANT SELECT ON ALL TABLES IN SCHEMA " +
                  schema + " TO " + role);
    for (std::string_view table : kPrivateTables)
        if (TableExists(table)) ExecuteScript("REVOKE SELECT ON " + QuoteIdentifier(LowerCase(table)) + " FROM " + role);
    if (!TableExists(kCredentialTable)) return;
    // The table grant covers every column: the credential table gets a column grant instead.
    std::string columns;
    for (const auto& row : QueryRows("SELECT column_name FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = lower(?) AND column_name <> lower(?) "
                                     "ORDER BY ordinal_position",
                                     {Variant(kCredentialTable), Variant(kCredentialColumn)}))
        columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(row[0].AsString());
    const std::string credentials = QuoteIdentifier(LowerCase(kCredentialTable));
    ExecuteScript("REVOKE SELECT ON " + credentials + " FROM " + role);
    if (!columns.empty()) ExecuteScript("GRANT SELECT (" + columns + ") ON " + credentials + " TO " + role);
}

void TPgStorage::DropSchema() {
    impl_->pool->CloseIdle(impl_->readerRole);
    ExecuteScript("DROP SCHEMA IF EXISTS " + QuoteIdentifier(impl_->schema) + " CASCADE");
    ExecuteScript("DROP ROLE IF EXISTS " + QuoteIdentifier(impl_->readerRole));
    std::lock_guard lock(ReadyReadersMutex());
    ReadyReaders().erase(impl_->pool->ConnInfo() + "\n" + impl_->readerRole);
}
