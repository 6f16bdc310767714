/*
 * Implements the per-test databases. Each TTestDatabase gets a name unique within the process,
 * then either a temporary folder for SQLite files or the PostgreSQL connection string taken from
 * the environment. Connect opens storages under that name, OpenCompany creates the company
 * database and returns its settings, and the destructor removes the folder or drops the schema.
 */
#include "tests/services/appserver/TestBackends.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "services/appserver/PgStorage.h"
#include "services/appserver/SqliteStorage.h"

std::string BackendName(const ::testing::TestParamInfo<TestBackend>& info) {
    // These strings become the suffix of each instantiated test's name.
    return info.param == TestBackend::SQLite ? "SQLite" : "PostgreSQL";
}

std::vector<TestBackend> AllBackends() { return {TestBackend::SQLite, TestBackend::PostgreSQL}; }

namespace {
std::string UniqueName() {
    static std::atomic<int> counter{0};
    // The process id keeps concurrent test processes apart, and the atomic counter keeps databases
    // within one process apart; process 4711 would produce T4711_1, then T4711_2.
    return "T" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}
}  // namespace

TTestDatabase::TTestDatabase(TestBackend backend) : backend_(backend), name_(UniqueName()) {
    if (backend == TestBackend::SQLite) {
        folder_ = (std::filesystem::temp_directory_path() / ("velmora-srv-" + name_)).string();
        std::filesystem::create_directories(folder_);
        return;
    }
    const char* pg = std::getenv("VELMORA_TEST_PG");
    // An unset or empty variable marks the backend as unavailable, and the destructor then does
    // nothing.
    if (!pg || !*pg) {
        unavailable_ = true;
        return;
    }
    conninfo_ = pg;
}

TTestDatabase::~TTestDatabase() {
    if (unavailable_) return;
    if (backend_ == TestBackend::SQLite) {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(folder_, ec);
        return;
    }
    try {
        // A failure while dropping the schema is swallowed so that the destructor never throws.
        TPgStorage(conninfo_, name_).DropSchema();
    } catch (...) {
    }
}

std::unique_ptr<TStorage> TTestDatabase::Connect() const {
    if (backend_ == TestBackend::SQLite) return std::make_unique<TSqliteStorage>(folder_ + "/" + name_ + ".db");
    return std::make_unique<TPgStorage>(conninfo_, name_);
}

TServerSettings TTestDatabase::OpenCompany() const {
    TServerSettings settings;
    settings.Kind = backend_ == TestBackend::SQLite ? TStorageKind::SQLite : TStorageKind::PostgreSQL;
    settings.DataFolder = folder_;
    settings.ConnInfo = conninfo_;
    OpenCompanyDatabase(settings, name_);
    return settings;
}

void TTestDatabase::AllowClientReads(TStorage& storage) {
    // Only PostgreSQL storage receives a grant; for any other storage the cast yields null and
    // nothing happens.
    if (auto* pg = dynamic_cast<TPgStorage*>(&storage)) pg->GrantClientReads();
}
