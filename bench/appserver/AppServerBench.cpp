// Application server throughput, as ratios against the raw database library on
// the same data in one run. Each ratio is the median of a few rounds, each round
// timing the raw library and then the server back to back, so that other work on
// the machine disturbs the ratios less than the rates:
//  - fetching 100,000 AJSMB records through "pvdMain" in packets of 40, in-process
//    and over TCP on loopback, against a raw SELECT of the same rows;
//  - applying 10,000 one-record edits against raw UPDATE statements;
//  - the daemon's memory per connection.
// SQLite always; PostgreSQL too when VELMORA_TEST_PG holds a connection string.
//   appserver_bench [records]
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/EntryRecords.h"
#include "bench/Timing.h"
#include "platform/db/Provider.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/PgStorage.h"
#include "services/appserver/RemoteServer.h"

namespace {


// Rounds of (raw, ours), each a duration in seconds for `amount` items: prints the
// median rates and the median of the rounds' ratios.
void Compare(const char* raw, const char* ours, const char* unit, double amount, const std::function<double()>& timeRaw,
             const std::function<double()>& timeOurs) {
    // Each round times the raw side and then ours back to back, and the ratio is taken inside the
    // round, so a slow spell on the machine weighs on both halves of that ratio. The printed ratio
    // is the median of the five round ratios, so it need not equal the ratio of the two median
    // rates printed beside it.
    constexpr int kRounds = 5;
    std::vector<double> rawRates, ourRates, ratios;
    for (int i = 0; i < kRounds; ++i) {
        // A rate is the amount divided by the seconds, so 100,000 rows in 0.5 s gives 200,000
        // rows/s.
        rawRates.push_back(amount / timeRaw());
        ourRates.push_back(amount / timeOurs());
        ratios.push_back(ourRates.back() / rawRates.back());
    }
    std::printf("  %-40s %12.0f %s/s\n", raw, Median(rawRates), unit);
    std::printf("  %-40s %12.0f %s/s   ratio to raw %.2f\n", ours, Median(ourRates), unit, Median(ratios));
}

// The resident set now, in KiB. atol skips the spaces after the six characters of "VmRSS:" and
// stops at " kB". It returns 0 when the line is absent.
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// One name serves as the SQLite file name in the data folder, as the database in the Connect
// session array and as the database of the remote login.
constexpr const char* kDatabase = "BENCH";

// The main select that PROGDEF holds for TOVI58, ordered by the key columns MB001 and MB002, so
// the raw fetch reads the rows in a fixed order.
std::string MainSelect(TStorage& db) {
    return db.QueryValue("SELECT MAIN_SELECT FROM PROGDEF WHERE PROGRAM_ID = 'TOVI58'").AsString() +
           " ORDER BY AJSMB.MB001, AJSMB.MB002";
}

// Fetches every row in packets of 40; decoded as a client dataset decodes them,
// or only counted (the server's share of the work).
long long FetchAll(const Variant& server, bool decode = true) {
    // rows is both the running total and the start position of the next GetRecords call, so each
    // packet continues where the previous one ended.
    long long rows = 0;
    for (;;) {
        const Variant packet = server.Call("GetRecords", "pvdMain", 40, static_cast<int>(rows), Variant());
        if (decode) {
            const TDataPacket p = DecodeDataPacket(packet);
            rows += p.RowCount();
            if (p.Eof) return rows;
        } else {
            // Without decoding, element 1 of the packet holds the rows, counted with Count(1), and
            // element 2 is the end-of-data flag that ends the loop.
            rows += packet[1].Count(1);
            if (packet[2].AsBoolean()) return rows;
        }
    }
}

Variant ConnectTo(Variant server) {
    // The session is program TOVI58, user DS, company DEMO and this database. Connect takes it by
    // reference, and any nonzero answer throws.
    Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", kDatabase, true, true});
    if (server.Call("Connect", ByRef(params)).AsInt() != 0) throw Exception("Connect failed");
    return server;
}

// Edits every record of the packet, one apply each (the packet is read beforehand:
// only the edits count).
void Edits(const Variant& server, const TDataPacket& p) {
    // MB019 is the only field an edit changes. FillEntries filled it with "摘要 " followed by the
    // record number.
    const int remark = p.Fields.IndexOf("MB019");
    for (int r = 0; r < p.RowCount(); ++r) {
        TDelta delta;
        delta.Fields = p.Fields;
        std::vector<Variant> old;
        // The delta carries every field value of the row as it was read.
        for (int f = 0; f < p.Fields.Count(); ++f) old.push_back(p.Rows.At(r, f));
        // The new-value array has one slot per field, bounds 0 to field count minus one, and only
        // the MB019 slot is assigned.
        Variant changed = Variant::CreateArray({VarBounds{0, p.Fields.Count() - 1}});
        changed[remark] = "改 " + std::to_string(r);
        delta.Changes = {{TUpdateKind::ukModify, Variant::ArrayOf(old), changed}};
        Variant errors = 0;
        // errors comes back by reference. Any nonzero value stops the benchmark with an exception,
        // so a rejected edit is never counted as throughput.
        server.Call("ApplyUpdates", "pvdMain", EncodeDelta(delta), 0, ByRef(errors));
        if (errors.AsInt() != 0) throw Exception("edit rejected");
    }
}

void Run(const char* backend, const TServerSettings& settings, int records,
         const std::function<double(const std::string&)>& rawFetch,
         const std::function<double(int)>& rawUpdates) {
    std::printf("%s, %d records\n", backend, records);
    auto db = OpenCompanyDatabase(settings, kDatabase);
    FillEntries(*db, records);
    const std::string select = MainSelect(*db);
    // Closes the benchmark's own storage handle before the servers open the database, so the timed
    // parts run without it.
    db.reset();

    auto raw = [&] { return rawFetch(select); };
    Variant local = ConnectTo(Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings))));
    long long got = 0;
    Compare("raw SELECT", "pvdMain in-process, packets of 40", "rows", records, raw,
            [&] { return Seconds([&] { got = FetchAll(local); }); });
    // got holds only the last round's count, so this checks that round alone.
    if (got != records) std::printf("  !! fetched %lld rows\n", got);
    Compare("raw SELECT", "  the same, server side only (no decode)", "rows", records, raw,
            [&] { return Seconds([&] { got = FetchAll(local, false); }); });

    TDaemonOptions options;
    // Port 0 here, while the login takes the port the daemon reports after Start.
    options.Port = 0;
    options.Settings = settings;
    TAppServerDaemon daemon(options);
    daemon.Start();
    TRemoteOptions login;
    login.Port = daemon.Port();
    login.Database = kDatabase;
    login.User = "DS";
    login.Password = "demo";
    Variant remote = ConnectTo(Variant(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(login))));
    Compare("raw SELECT", "pvdMain over TCP, packets of 40", "rows", records, raw,
            [&] { return Seconds([&] { got = FetchAll(remote); }); });

    // At most 2000 edits, for example 2000 when there are 100,000 records. With fewer records than
    // that, each record is edited once.
    const int edits = std::min(records, 2000);
    Compare("raw UPDATE, one per transaction", "ApplyUpdates in-process, one edit each", "edits", edits,
            [&] { return rawUpdates(edits); },
            [&] {
                // The records to edit are fetched outside the timed lambda, so only the
                // ApplyUpdates calls count. Each round fetches them again, so the old values
                // include the previous round's edits.
                const TDataPacket p = DecodeDataPacket(local.Call("GetRecords", "pvdMain", edits, 0, Variant()));
                return Seconds([&] { Edits(local, p); });
            });

    // Memory of the daemon per connection: connections that logged in and connected.
    const int connections = 20;
    // The clients stay alive in this vector until Run returns, so every connection is still open
    // when the second reading is taken.
    std::vector<Variant> clients;
    const long before = RssKb();
    for (int i = 0; i < connections; ++i) {
        clients.push_back(ConnectTo(Variant(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(login)))));
        // Each connection also fetches one packet, so it holds an opened provider and not only a
        // login.
        clients.back().Call("GetRecords", "pvdMain", 40, 0, Variant());
    }
    // Client and daemon share this process, so the growth covers both sides. For example, 4,000
    // KiB more over 20 connections prints 200.
    const long after = RssKb();
    std::printf("  %-40s %12ld KiB (client and daemon share this process)\n", "memory per connection",
                (after - before) / connections);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number.
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const auto folder = std::filesystem::temp_directory_path() / "velmora-appserver-bench";
    // Removes any earlier folder so the SQLite database is created and filled afresh.
    std::filesystem::remove_all(folder);
    TServerSettings sqlite;
    sqlite.DataFolder = folder.string();
    const std::string file = sqlite.DataFolder + "/" + kDatabase + ".db";
    Run("SQLite", sqlite, records,
        [&](const std::string& select) {
            sqlite3* db = nullptr;
            // Opening happens outside the timed part. Only prepare, the steps and the copy of
            // every column's text are timed.
            sqlite3_open(file.c_str(), &db);
            const double t = Seconds([&] {
                sqlite3_stmt* stmt = nullptr;
                sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr);
                std::vector<std::string> row(static_cast<size_t>(sqlite3_column_count(stmt)));
                while (sqlite3_step(stmt) == SQLITE_ROW)
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        const unsigned char* text = sqlite3_column_text(stmt, i);
                        // Each cell is copied into a std::string, and a NULL column becomes an
                        // empty string.
                        row[i].assign(text ? reinterpret_cast<const char*>(text) : "");
                    }
                sqlite3_finalize(stmt);
            });
            sqlite3_close(db);
            return t;
        },
        [&](int edits) {
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            // With no explicit transaction, each UPDATE step commits on its own, one edit per
            // transaction, as the label says.
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "UPDATE AJSMB SET MB019 = ?, FLAG = FLAG + 1 WHERE MB001 = ? AND MB002 = ?", -1, &stmt, nullptr);
            const double t = Seconds([&] {
                for (int i = 0; i < edits; ++i) {
                    char code[8];
                    // The key comes from the edit index: i = 12 gives MB001 "B0" and MB002 "0012",
                    // the keys FillEntries gives record 12. The same first records the server
                    // edits are updated here.
                    std::snprintf(code, sizeof code, "%04d", i % 10000);
                    const std::string remark = "raw " + std::to_string(i), group = "B" + std::to_string(i / 10000);
                    sqlite3_bind_text(stmt, 1, remark.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(stmt, 2, group.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(stmt, 3, code, -1, SQLITE_TRANSIENT);
                    sqlite3_step(stmt);
                    sqlite3_reset(stmt);
                }
            });
            sqlite3_finalize(stmt);
            sqlite3_close(db);
            return t;
        });

    const char* pg = std::getenv("VELMORA_TEST_PG");
    // An empty variable counts as unset.
    if (!pg || !*pg) {
        std::printf("PostgreSQL: skipped (VELMORA_TEST_PG is not set)\n");
        return 0;
    }
    TServerSettings postgres;
    postgres.Kind = TStorageKind::PostgreSQL;
    postgres.ConnInfo = pg;
    const std::string schema = "bench";
    auto open = [&] {
        PGconn* c = PQconnectdb(pg);
        // Each raw connection sets search_path to the "bench" schema, so the unqualified AJSMB
        // resolves there. DropSchema removes that schema at the end.
        PQclear(PQexec(c, ("SET search_path TO " + schema).c_str()));
        return c;
    };
    Run("PostgreSQL", postgres, records,
        [&](const std::string& select) {
            PGconn* c = open();
            const double t = Seconds([&] {
                // PQexec returns the whole result at once, and every cell is then copied, as on
                // the SQLite side.
                PGresult* r = PQexec(c, select.c_str());
                std::string cell;
                for (int i = 0; i < PQntuples(r); ++i)
                    for (int j = 0; j < PQnfields(r); ++j) cell.assign(PQgetvalue(r, i, j));
                PQclear(r);
            });
            PQfinish(c);
            return t;
        },
        [&](int edits) {
            PGconn* c = open();
            // Prepared once per call, outside the timed part.
            PQclear(PQprepare(c, "u", "UPDATE AJSMB SET MB019 = $1, FLAG = FLAG + 1 WHERE MB001 = $2 AND MB002 = $3", 3, nullptr));
            const double t = Seconds([&] {
                for (int i = 0; i < edits; ++i) {
                    char code[8];
                    std::snprintf(code, sizeof code, "%04d", i % 10000);
                    const std::string remark = "raw " + std::to_string(i), group = "B" + std::to_string(i / 10000);
                    const char* values[3] = {remark.c_str(), group.c_str(), code};
                    PQclear(PQexecPrepared(c, "u", 3, values, nullptr, nullptr, 0));
                }
            });
            PQfinish(c);
            return t;
        });
    TPgStorage(pg, schema).DropSchema();
    return 0;
}
