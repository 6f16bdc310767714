/*
 * Implements TStorage over one SQLite connection, with all state in Impl: a cache of prepared
 * server statements keyed by their text, the client limits, and the deadline of the running client
 * statement. Server text goes through Cached, Bind and Step. Client text is prepared afresh by
 * PrepareReadOnly under the read-only authorizer, inside Limited, which arms the progress handler
 * and the cancel action. Cursors keep their own statement and a reference to Impl, so each Fetch
 * runs under the limits in force at that moment.
 */
#include "services/appserver/SqliteStorage.h"

#include <sqlite3.h>

#include <chrono>
#include <unordered_map>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"

namespace {

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// While set, the connection may only read: SELECT itself, reading columns and
// calling functions. Everything else (writes, PRAGMA, ATTACH, transactions) is
// refused when the statement is prepared, and so is any use of the credential
// column or of a private table, and the one function that hands out and takes raw
// pointers. The flag tells the caller that a refused read was the reason.
int ReadOnlyAuthorizer(void* readDenied, int action, const char* arg1, const char* arg2, const char*,
                       const char*) {
    // For SQLITE_READ, arg1 is the table and arg2 the column: the credential table may be read
    // except for its credential column, while every other private table is refused whole.
    switch (action) {
        case SQLITE_READ:
            if (arg1 && ((arg2 && SameText(arg1, kCredentialTable) && SameText(arg2, kCredentialColumn)) ||
                         (!SameText(arg1, kCredentialTable) && IsPrivateTable(arg1)))) {
                *static_cast<bool*>(readDenied) = true;
                return SQLITE_DENY;
            }
            return SQLITE_OK;
        case SQLITE_FUNCTION:
            return arg2 && SameText(arg2, "fts3_tokenizer") ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

// Installs the authorizer for one prepare and clears it however the prepare ends.
struct AuthorizerGuard {
    sqlite3* db;
    bool readDenied = false;
    // The authorizer gets the address of readDenied, so the guard must outlive the prepare it
    // watches.
    explicit AuthorizerGuard(sqlite3* d) : db(d) { sqlite3_set_authorizer(db, ReadOnlyAuthorizer, &readDenied); }
    ~AuthorizerGuard() { sqlite3_set_authorizer(db, nullptr, nullptr); }
};

using Clock = std::chrono::steady_clock;

// Statements are looked up by their text without copying it.
struct TextHash {
    using is_transparent = void;
    // Together with std::equal_to<> this lets cache.find take a string_view without building a
    // std::string key.
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};

}  // namespace

struct TSqliteStorage::Impl {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, StmtPtr, TextHash, std::equal_to<>> cache;
    TClientLimits limits;
    Clock::time_point deadline;   // of the client statement running now
    bool stopped = false;         // the progress handler stopped it

    // The engine calls this every few hundred instructions of a client statement.
    static int Progress(void* self) {
        auto* impl = static_cast<Impl*>(self);
        // Execution goes on unless the token fired or the deadline passed. A limit of zero or less
        // skips the time check, because Limited still sets a deadline equal to the start time.
        if (!impl->limits.Cancelled() && (impl->limits.TimeLimitMilliseconds <= 0 || Clock::now() < impl->deadline))
            return 0;
        impl->stopped = true;
        // A nonzero return makes the engine abort the step with SQLITE_INTERRUPT, which Fail turns
        // into EQueryStopped.
        return 1;
    }

    // Runs a step of client text (prepare, bind, fetch) under the limits: the time
    // limit counts from here, and the cancel token interrupts the engine.
    template <typename F>
    auto Limited(F&& step) {
        if (limits.Cancelled()) throw EQueryStopped(limits.StopReason());
        deadline = Clock::now() + std::chrono::milliseconds(limits.TimeLimitMilliseconds);
        stopped = false;
        sqlite3_progress_handler(db, 200, &Impl::Progress, this);
        // The handler is removed however the step ends, so later server statements are never
        // stopped by it.
        const TScopeGuard clear([this] { sqlite3_progress_handler(db, 0, nullptr, nullptr); });
        sqlite3* connection = db;
        // The connection is captured by value because the action runs on the cancelling thread.
        // TAction unregisters it when the step returns, and with a null token it registers
        // nothing.
        const TCancelToken::TAction interrupt(limits.Cancel.get(), [connection] { sqlite3_interrupt(connection); });
        return step();
    }

    [[noreturn]] void Fail(const std::string& what) const {
        const int code = sqlite3_extended_errcode(db);
        // The low byte of an extended code is its primary code. An interrupt comes from the
        // progress handler or from sqlite3_interrupt, so the stop reason replaces the engine
        // message.
        if ((code & 0xff) == SQLITE_INTERRUPT) throw EQueryStopped(limits.StopReason());
        // Only duplicate primary or unique keys become EKeyViolation; other constraint failures
        // stay EStorageError.
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
            throw EKeyViolation(what + ": " + sqlite3_errmsg(db));
        throw EStorageError(what + ": " + sqlite3_errmsg(db));
    }

    sqlite3_stmt* Cached(std::string_view sql) {
        auto it = cache.find(sql);
        if (it != cache.end()) {
            // A reused statement may still hold the previous run's position and values.
            sqlite3_reset(it->second.get());
            sqlite3_clear_bindings(it->second.get());
            return it->second.get();
        }
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                               nullptr) != SQLITE_OK)
            Fail("Cannot prepare statement");
        // Text of only blanks or comments prepares to no statement; it is refused and not cached.
        if (!raw) throw EStorageError("Empty statement");
        return cache.emplace(std::string(sql), StmtPtr(raw)).first->second.get();
    }

    void Bind(sqlite3_stmt* stmt, const TParams& params) {
        // The counts must match exactly, so a missing or extra value is an error rather than a
        // silent NULL.
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt))
            throw EStorageError("Statement expects " + std::to_string(sqlite3_bind_parameter_count(stmt)) +
                                " parameters, got " + std::to_string(params.size()));
        for (size_t i = 0; i < params.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            const Variant& v = params[i];
            int rc = SQLITE_OK;
            switch (v.Type()) {
                case VarType::Empty:
                case VarType::Null: rc = sqlite3_bind_null(stmt, n); break;
                case VarType::Boolean:
                case VarType::Integer: rc = sqlite3_bind_int64(stmt, n, v.AsInteger()); break;
                case VarType::Double: rc = sqlite3_bind_double(stmt, n, v.AsDouble()); break;
                case VarType::String: {
                    const std::string& s = v.StringRef();
                    // SQLITE_TRANSIENT makes SQLite copy the bytes, so neither the Variant nor the
                    // local string below need outlive the binding.
                    rc = sqlite3_bind_text(stmt, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    const std::string s = v.AsString();
                    rc = sqlite3_bind_text(stmt, n, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                }
            }
            if (rc != SQLITE_OK) Fail("Cannot bind parameter " + std::to_string(n));
        }
    }

    static std::vector<TColumnInfo> Columns(sqlite3_stmt* stmt) {
        const int count = sqlite3_column_count(stmt);
        std::vector<TColumnInfo> columns;
        columns.reserve(count);
        for (int i = 0; i < count; ++i) {
            // The declared type is null for expression columns, which then count as texts of
            // unknown size.
            const char* decl = sqlite3_column_decltype(stmt, i);
            columns.push_back(ColumnInfoFromDeclaredType(sqlite3_column_name(stmt, i), decl ? decl : ""));
        }
        return columns;
    }

    // Steps up to `limit` rows (all when negative) into the sink; true when the
    // statement has more rows (or the sink stopped early).
    bool Step(sqlite3_stmt* stmt, TRowSink& sink, int limit, std::vector<Variant>& row) {
        const int count = sqlite3_column_count(stmt);
        // The row vector is reused for each row, so a sink must copy what it keeps.
        row.resize(static_cast<size_t>(count));
        // With limit 3 the loop steps at most three times and returns true after the third row
        // without knowing whether more follow. The next call then meets SQLITE_DONE and returns
        // false.
        for (int done = 0; limit < 0 || done < limit; ++done) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) return false;
            if (rc != SQLITE_ROW) Fail("Query failed");
            for (int i = 0; i < count; ++i) {
                switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_NULL: row[i] = Variant::Null(); break;
                    case SQLITE_INTEGER: row[i] = static_cast<long long>(sqlite3_column_int64(stmt, i)); break;
                    case SQLITE_FLOAT: row[i] = sqlite3_column_double(stmt, i); break;
                    default: {
                        // The text is read before its byte count, the order SQLite documents for a
                        // correct length. Text and blob values both come back as strings.
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                        row[i] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, i)));
                    }
                }
            }
            if (!sink.OnRow(row)) return true;
        }
        return true;
    }

    void Read(sqlite3_stmt* stmt, TRowSink& sink) {
        sink.OnColumns(Columns(stmt));
        std::vector<Variant> row;
        Step(stmt, sink, -1, row);
    }

    // Prepares text of client origin: reading only, exactly one statement.
    StmtPtr PrepareReadOnly(std::string_view sql) {
        StmtPtr stmt;
        // The guard lives for the whole function, so the tail statements prepared below are
        // checked by the authorizer too.
        AuthorizerGuard guard(db);
        sqlite3_stmt* raw = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
        stmt.reset(raw);
        // The flag separates a refused read of guarded data (EAccessError) from any other refused
        // action (EReadOnlyError).
        if ((rc & 0xff) == SQLITE_AUTH && guard.readDenied)
            throw EAccessError("Credentials and private entries cannot be read here: " + std::string(sqlite3_errmsg(db)));
        if ((rc & 0xff) == SQLITE_AUTH)
            throw EReadOnlyError("Only reading is allowed here: " + std::string(sqlite3_errmsg(db)));
        if (rc != SQLITE_OK) Fail("Cannot prepare query");
        if (!stmt) throw EStorageError("Empty query");
        // Whatever follows must prepare to nothing (blanks and comments only).
        const char* end = sql.data() + sql.size();
        // Each remaining piece is prepared in turn. "SELECT 1; -- note" passes because the comment
        // prepares to nothing, while "SELECT 1; SELECT 2" or a refused action in the tail fails.
        while (tail && tail < end) {
            sqlite3_stmt* next = nullptr;
            const char* nextTail = nullptr;
            const int tailRc = sqlite3_prepare_v2(db, tail, static_cast<int>(end - tail), &next, &nextTail);
            if (next || tailRc != SQLITE_OK) {
                sqlite3_finalize(next);
                throw EReadOnlyError("Only one statement is allowed here");
            }
            if (nextTail == tail) break;
            tail = nextTail;
        }
        // The engine's own check is a second barrier behind the authorizer.
        if (!sqlite3_stmt_readonly(stmt.get())) throw EReadOnlyError("Only reading is allowed here");
        return stmt;
    }

    void Plain(const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(sql);
    }
};

TSqliteStorage::TSqliteStorage(const std::string& path) : impl_(std::make_unique<Impl>()) {
    const int rc = sqlite3_open_v2(path.c_str(), &impl_->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle that carries the message and must be closed. A
        // null handle means SQLite could not allocate one.
        const std::string message = impl_->db ? sqlite3_errmsg(impl_->db) : "out of memory";
        sqlite3_close(impl_->db);
        throw EStorageError("Cannot open database " + path + ": " + message);
    }
    sqlite3_extended_result_codes(impl_->db, 1);
    // A statement waits up to ten seconds for another connection's lock before it fails as busy.
    sqlite3_busy_timeout(impl_->db, 10000);
    impl_->Plain("PRAGMA journal_mode=WAL");
    impl_->Plain("PRAGMA synchronous=NORMAL");
    impl_->Plain("PRAGMA foreign_keys=ON");
}

TSqliteStorage::~TSqliteStorage() {
    // The cached statements are finalized first, since SQLite does not close a connection that
    // still has unfinalized statements.
    impl_->cache.clear();
    sqlite3_close(impl_->db);
}

int64_t TSqliteStorage::Execute(std::string_view sql, const TParams& params) {
    sqlite3_stmt* stmt = impl_->Cached(sql);
    impl_->Bind(stmt, params);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    // The statement is reset on every path so the cached statement can be reused.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) impl_->Fail("Statement failed");
    return sqlite3_changes64(impl_->db);
}

void TSqliteStorage::Query(std::string_view sql, const TParams& params, TRowSink& sink) {
    sqlite3_stmt* stmt = impl_->Cached(sql);
    impl_->Bind(stmt, params);
    // Resets even when the sink throws or stops early, leaving the cached statement ready.
    const TScopeGuard reset([stmt] { sqlite3_reset(stmt); });
    impl_->Read(stmt, sink);
}

void TSqliteStorage::QueryReadOnly(std::string_view sql, const TParams& params, TRowSink& sink) {
    // Prepare, bind and read share one deadline. The uncached statement is finalized when the
    // lambda ends.
    impl_->Limited([&] {
        StmtPtr stmt = impl_->PrepareReadOnly(sql);
        impl_->Bind(stmt.get(), params);
        impl_->Read(stmt.get(), sink);
    });
}

namespace {
class SqliteCursor : public TStorageCursor {
public:
    SqliteCursor(TSqliteStorage::Impl& impl, StmtPtr stmt) : impl_(impl), stmt_(std::move(stmt)) {}
    // The columns are announced on the first call even when the result has no rows.
    bool Fetch(int count, TRowSink& sink) override {
        if (!announced_) {
            sink.OnColumns(impl_.Columns(stmt_.get()));
            announced_ = true;
        }
        if (finished_) return false;
        // Each portion gets its own deadline, so the time limit applies per fetch rather than to
        // the whole cursor.
        finished_ = !impl_.Limited([&] { return impl_.Step(stmt_.get(), sink, count, row_); });
        return !finished_;
    }

private:
    TSqliteStorage::Impl& impl_;
    StmtPtr stmt_;
    std::vector<Variant> row_;
    bool announced_ = false, finished_ = false;
};
}  // namespace

std::unique_ptr<TStorageCursor> TSqliteStorage::OpenCursor(std::string_view sql, const TParams& params) {
    StmtPtr stmt = impl_->Limited([&] { return impl_->PrepareReadOnly(sql); });
    impl_->Bind(stmt.get(), params);
    return std::make_unique<SqliteCursor>(*impl_, std::move(stmt));
}

void TSqliteStorage::ExecuteScript(std::string_view script) {
    // The copy adds the terminating NUL that sqlite3_exec needs. The statements run in order until
    // one fails.
    const std::string text(script);
    char* error = nullptr;
    if (sqlite3_exec(impl_->db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        // SQLite allocates the message, so it must be freed with sqlite3_free.
        sqlite3_free(error);
        throw EStorageError("Script failed: " + message);
    }
}

bool TSqliteStorage::TableExists(std::string_view table) {
    // Both sides are compared in upper case, so the name matches in any case. QueryValue yields
    // Empty when no row matches.
    return !QueryValue("SELECT 1 FROM sqlite_master WHERE type='table' AND upper(name)=upper(?)",
                       {Variant(table)})
                .IsEmpty();
}

std::vector<std::string> TSqliteStorage::PrimaryKey(std::string_view table) {
    std::vector<std::string> key;
    // pk holds a column's position in the key, starting at 1, and 0 for other columns. A missing
    // table gives no rows and so an empty key.
    for (const auto& row : QueryRows("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", {Variant(table)}))
        key.push_back(UpperCase(row[0].AsString()));
    return key;
}

// IMMEDIATE takes the write lock at once, so a later write in the transaction cannot fail on a
// lock held elsewhere. Waiting for the lock is covered by the busy timeout.
void TSqliteStorage::Begin() { impl_->Plain("BEGIN IMMEDIATE"); }
void TSqliteStorage::Commit() { impl_->Plain("COMMIT"); }
void TSqliteStorage::Rollback() { impl_->Plain("ROLLBACK"); }
bool TSqliteStorage::InTransaction() const { return sqlite3_get_autocommit(impl_->db) == 0; }
// The limits are read at every later Limited call, including later fetches of cursors already
// open.
void TSqliteStorage::SetClientLimits(TClientLimits limits) { impl_->limits = std::move(limits); }
