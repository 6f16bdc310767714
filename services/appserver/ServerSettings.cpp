/*
 * Reads the server's database settings from the installation's ini file and opens or creates
 * company databases. ReadServerSettings starts from a data folder chosen from the environment and
 * then uses the ini's main-database row either to build a PostgreSQL connection string or to point
 * the SQLite data folder elsewhere. OpenCompanyDatabase checks the database name, opens a SQLite
 * file or a PostgreSQL storage, applies the client time limit and, when create is set and
 * SCHEMAINFO is missing, builds the schema and demo data inside one transaction.
 */
#include "services/appserver/ServerSettings.h"

#include <cstdlib>
#include <filesystem>

#include "platform/core/Strings.h"
#include "services/appserver/DataScripts.h"
#include "services/appserver/PgStorage.h"
#include "services/appserver/SqlText.h"
#include "services/appserver/SqliteStorage.h"
#include "src/server/VelmoraINI.h"

namespace {

std::string DefaultDataFolder() {
    // Precedence runs VELMORA_DATA_DIR, then XDG_DATA_HOME/velmora, then
    // HOME/.local/share/velmora, then the temp directory; a variable set to empty counts as unset.
    if (const char* dir = std::getenv("VELMORA_DATA_DIR"); dir && *dir) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/velmora";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/velmora";
    return (std::filesystem::temp_directory_path() / "velmora").string();
}

}  // namespace

TServerSettings ReadServerSettings() {
    TServerSettings settings;
    settings.DataFolder = DefaultDataFolder();
    const TVelmoraIniS ini;
    const Variant& db = ini.DBSettings();
    // When the ini cannot be read or its settings are not a two-dimensional array, the
    // environment-based defaults are returned untouched.
    if (!ini.Result() || !db.IsArray() || db.DimCount() != 2) return settings;
    // [0, *] main database: alias, user, password, type, name, server, connection time-out.
    const std::string type = Trim(db.At(0, 3).AsString());
    const std::string name = Trim(db.At(0, 4).AsString());
    if (SameText(type, "POSTGRESQL")) {
        settings.Kind = TStorageKind::PostgreSQL;
        std::string server = Trim(db.At(0, 5).AsString());
        std::string conninfo;
        if (!server.empty()) {
            // The last colon separates the port, so "dbhost:5433" gives "port=5433 host=dbhost".
            // Each value goes through ConnInfoValue, and the trailing space after the last pair is
            // removed by the Trim below.
            const size_t colon = server.rfind(':');
            if (colon != std::string::npos) {
                conninfo += "port=" + TPgStorage::ConnInfoValue(server.substr(colon + 1)) + " ";
                server.resize(colon);
            }
            conninfo += "host=" + TPgStorage::ConnInfoValue(server) + " ";
        }
        if (!name.empty()) conninfo += "dbname=" + TPgStorage::ConnInfoValue(name) + " ";
        const std::string user = Trim(db.At(0, 1).AsString());
        if (!user.empty()) conninfo += "user=" + TPgStorage::ConnInfoValue(user) + " ";
        // The password is not trimmed, so leading or trailing spaces stay part of it.
        const std::string password = db.At(0, 2).AsString();
        if (!password.empty()) conninfo += "password=" + TPgStorage::ConnInfoValue(password) + " ";
        if (!db.At(0, 6).IsClear()) conninfo += "connect_timeout=" + TPgStorage::ConnInfoValue(db.At(0, 6).AsString());
        settings.ConnInfo = Trim(conninfo);
    } else if (SameText(type, "SQLITE") && !name.empty()) {
        // MainDBName names the folder of the database files, below the installation when relative.
        settings.DataFolder = name[0] == '/' ? name : ini.InstallPath() + name;
    }
    return settings;
}

std::unique_ptr<TStorage> OpenCompanyDatabase(const TServerSettings& settings, const std::string& databaseName,
                                              bool create) {
    // The name is checked before it becomes part of a file path or is passed to the PostgreSQL
    // storage.
    if (!IsPlainIdentifier(databaseName)) throw EStorageError("Invalid database name: " + databaseName);
    std::unique_ptr<TStorage> storage;
    TPgStorage* postgres = nullptr;
    if (settings.Kind == TStorageKind::SQLite) {
        const std::string path = settings.DataFolder + "/" + databaseName + ".db";
        // Without create, a missing database file is an error.
        if (!create && !std::filesystem::exists(path)) throw EStorageError("No database " + databaseName);
        std::error_code ec;
        std::filesystem::create_directories(settings.DataFolder, ec);
        storage = std::make_unique<TSqliteStorage>(path);
    } else {
        auto pg = std::make_unique<TPgStorage>(settings.ConnInfo, databaseName, create,
                                               TPgPoolLimits{settings.MaxDatabaseConnections, settings.BusyWaitMilliseconds});
        // The raw pointer is kept for the advisory lock and the grant below, while ownership
        // passes to storage.
        postgres = pg.get();
        storage = std::move(pg);
    }
    storage->SetClientLimits({settings.ClientTimeLimitMilliseconds, nullptr});
    // The presence of SCHEMAINFO is what marks a database as complete.
    if (storage->TableExists("SCHEMAINFO")) return storage;
    if (!create) throw EStorageError("No database " + databaseName);
    // A new database: create it under a transaction, so that a second server
    // opening it at the same moment waits and then finds it complete.
    TTransaction tx(*storage);
    // This transaction-scoped advisory lock, keyed on the current schema, makes concurrent
    // creators wait until the commit releases it.
    if (postgres) storage->Execute("SELECT pg_advisory_xact_lock(hashtext(current_schema()))");
    // The check is repeated under the lock because another server may have finished creating the
    // database while this one waited.
    if (!storage->TableExists("SCHEMAINFO")) {
        storage->ExecuteScript(SchemaScript());
        storage->ExecuteScript(DemoScript());
        if (postgres) postgres->GrantClientReads();
    }
    tx.Commit();
    return storage;
}
