#pragma once
// `TPgStorage`: storage in PostgreSQL (libpq). Each company database lives in a
// schema of its own (named after the company database name, lower case), so one
// PostgreSQL database serves many companies and several daemons.
//
// Connections. A storage holds no connection of its own: it takes one from the
// process's pool for each statement (for a transaction, from Begin to its end; for
// an open cursor, until the cursor ends) and gives it back. The pool keeps at most
// TPgPoolLimits::MaxConnections open to one server, all companies and roles
// together; a statement that finds none free within BusyWaitMilliseconds raises
// EServerBusy. Each pooled connection serves one role and one schema only, and
// its search_path names that schema.
//
// Client text (QueryReadOnly, OpenCursor) runs on a connection of the company's
// reader login ReaderRole(schema) ("velmora_reader_<schema>"), whose password
// (when the server asks for one) comes from libpq's password file. That login:
//  - may use its own company's schema only, and read every table there but the
//    credential column and the private tables;
//  - is made (CREATE ROLE ... LOGIN NOINHERIT) when the company database is
//    created, if the owner's login may create roles; otherwise an administrator
//    creates it beforehand and GrantClientReads gives it its rights;
//  - must not be able to run the functions that change settings beyond one
//    statement, signal other backends or take session locks (kGuardedFunctions).
//    On first use the storage checks this; when PUBLIC may still run one of them
//    it revokes that right if its own login is a superuser (one server at a time,
//    under a database lock), and otherwise refuses client text with the statement
//    an administrator must run.
// The text itself runs only as the query of a cursor declared in a READ ONLY
// transaction (DECLARE accepts nothing but a query, the extended protocol only one
// statement), with its own search_path and statement_timeout set for that
// transaction alone; a cancel token sends PostgreSQL's cancel request.
//
// Column names that PostgreSQL folded to lower case come back upper-cased, as the
// case-insensitive servers the module's SQL was written for return them; quoted
// mixed-case aliases come back as written. Large results are read row by row.
#include <memory>
#include <string>
#include <string_view>

#include "services/appserver/Storage.h"

struct TPgPoolLimits {
    int MaxConnections = 40;
    int BusyWaitMilliseconds = 2000;
};

// Functions the reader logins must not run (names in pg_catalog, every overload).
inline constexpr std::string_view kGuardedFunctions[] = {
    "set_config",       "pg_terminate_backend",        "pg_cancel_backend",
    "pg_advisory_lock", "pg_advisory_lock_shared",     "pg_try_advisory_lock",
    "pg_try_advisory_lock_shared", "pg_advisory_unlock", "pg_advisory_unlock_shared",
    "pg_advisory_unlock_all",
};

class TPgStorage : public TStorage {
public:
    // Uses the pool of the connection string (made with these limits on first use)
    // and selects the schema, creating it when missing unless create is false (then
    // a missing schema raises). Servers creating one schema at once take turns. The schema name must be a plain identifier.
    // Raises EStorageError (EServerBusy when no connection is free).
    TPgStorage(const std::string& conninfo, const std::string& schema, bool create = true, TPgPoolLimits limits = {});
    ~TPgStorage() override;

    TStorageKind Kind() const override { return TStorageKind::PostgreSQL; }
    int64_t Execute(std::string_view sql, const TParams& params = {}) override;
    void Query(std::string_view sql, const TParams& params, TRowSink& sink) override;
    // Refused inside an open transaction (the reader would not see its work).
    void QueryReadOnly(std::string_view sql, const TParams& params, TRowSink& sink) override;
    std::unique_ptr<TStorageCursor> OpenCursor(std::string_view sql, const TParams& params) override;
    void ExecuteScript(std::string_view script) override;
    bool TableExists(std::string_view table) override;
    std::vector<std::string> PrimaryKey(std::string_view table) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    void SetClientLimits(TClientLimits limits) override;

    // Makes the company's reader login when it is missing and lets it read the
    // schema's tables as they are now, except the credential column and the private
    // tables. Run when the schema has been filled (idempotent).
    void GrantClientReads();

    // Drops the schema and everything in it, and its reader login (tests clean up
    // with it).
    void DropSchema();

    // The reader login of a company schema.
    static std::string ReaderRole(std::string_view schema);

    // The connection settings of a reader login: the owner's settings (keyword/value
    // or URI form) with that user and an empty password, so that libpq takes the
    // reader's password from its password file. Raises EStorageError for settings
    // libpq cannot read.
    static std::string ReaderConnInfo(const std::string& conninfo, std::string_view role);

    // A value of a libpq connection string, quoted.
    static std::string ConnInfoValue(std::string_view value);

    // `?` placeholders outside quotes and comments become $1, $2, ...
    static std::string NumberPlaceholders(std::string_view sql);

    // Connections the pool of that connection string holds open now (0 when none).
    static int OpenConnections(const std::string& conninfo);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};
