// The entry-property program as a user meets it, against the raw libraries on
// the same data in one run. The built module is loaded as the shell loads it,
// its controller driven as the shell drives it, the window worked by keys and
// clicks over 100,000 AJSMB records:
//  - window open (OpenForm, open mode, show) to the first painted grid row,
//    against a raw fetch of the first packet (the program's select, its
//    MAX_RECORD rows) with sqlite3 / libpq;
//  - saving one edited record (F12), against one raw UPDATE round trip;
//  - a query-by-example reload (query dialog, one condition, OK), against the
//    raw SELECT with the same WHERE fetching the rows the window loaded;
//  - the direct spreadsheet export of all records (Ctrl+F2, records already
//    fetched), against libxlsxwriter writing the same cells from prepared
//    values.
// Backends: the in-process server over SQLite, the daemon over TCP on SQLite,
// and the daemon on PostgreSQL: VELMORA_TEST_PG when set, else a throw-away
// cluster this program starts on loopback (skipped with a line when none
// can be started).
//   program_bench [records]
#include <dlfcn.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/EntryRecords.h"
#include "bench/Timing.h"
#include "platform/core/Automation.h"
#include "platform/db/ClientDataSet.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "src/controls/ExtPage.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/ToolBar.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/PgStorage.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/QvnEdit.h"
#include "src/host/DLLMTCtrller.h"
#include "src/programs/tovi58/TOVI58CD.h"
#include "src/programs/tovi58/TOVI58CF.h"
#include "src/query/QvQBEForm.h"
#include "src/server/Brokers.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using GetControllerFn = TDLLBaseController* (*)();

// Name of the company database that every backend opens, and the database name the window and the
// raw connections are given.
constexpr const char* kDatabase = "BENCH";
// Runs per program measurement; the raw measurements take three times as many (15), as the printed
// header says.
constexpr int kRuns = 5;

// Creates any missing parent folders first, so a path under a new folder can be written in one
// call; the file is replaced, not appended to.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// ---- the raw libraries ----

// A raw connection to the company database: first rows of a SELECT, and one
// UPDATE round trip.
class TRawDatabase {
public:
    // Each backend's `Raw` factory hands one of these out as a `unique_ptr` to the base, so the
    // virtual destructor is what closes the SQLite handle or the PostgreSQL connection.
    virtual ~TRawDatabase() = default;
    // Runs `sql` and reads `rows` rows of it (every column as text).
    virtual void Fetch(const std::string& sql, int rows) = 0;
    // One UPDATE of MB019 of the record (B0, 0001), committed.
    virtual void Update(const std::string& remark) = 0;
    // The first column of the first row of `sql` ("" when none).
    virtual std::string Text(const std::string& sql) = 0;
};

// Reads the same database file the in-process server and the SQLite daemon use, opened separately
// from the server's own connections.
class TRawSqlite : public TRawDatabase {
public:
    // With the durability the server's own connections have (WAL, synchronous NORMAL).
    explicit TRawSqlite(const std::string& file) {
        sqlite3_open(file.c_str(), &db_);
        // The statement's result is not checked; a failure leaves the connection at SQLite's
        // default synchronous setting.
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    }
    ~TRawSqlite() override { sqlite3_close(db_); }
    // Steps at most `rows` rows and stops early when the statement runs out, so `sql` needs no
    // LIMIT; each cell is copied into a reused string so the text is really read.
    void Fetch(const std::string& sql, int rows) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db_));
        std::vector<std::string> row(static_cast<size_t>(sqlite3_column_count(stmt)));
        for (int r = 0; r < rows && sqlite3_step(stmt) == SQLITE_ROW; ++r)
            for (size_t i = 0; i < row.size(); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, static_cast<int>(i));
                // `sqlite3_column_text` gives a null pointer for SQL NULL, which is read as an
                // empty string.
                row[i].assign(text ? reinterpret_cast<const char*>(text) : "");
            }
        sqlite3_finalize(stmt);
    }
    // The statement is prepared again on every call, so each timed round trip includes the
    // prepare.
    void Update(const std::string& remark) override {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "UPDATE AJSMB SET MB019 = ?, FLAG = FLAG + 1 WHERE MB001 = 'B0' AND MB002 = '0001'", -1,
                           &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, remark.c_str(), -1, SQLITE_TRANSIENT);
        const int done = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        // `sqlite3_changes` must be 1: an UPDATE that matches no row still finishes with
        // SQLITE_DONE, and this check is what turns it into an error.
        if (done != SQLITE_DONE || sqlite3_changes(db_) != 1) throw Exception("raw UPDATE failed");
    }
    std::string Text(const std::string& sql) override {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) throw Exception(sqlite3_errmsg(db_));
        std::string text;
        // A missing row and a NULL first column both give "".
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
            text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        return text;
    }

private:
    sqlite3* db_ = nullptr;
};

class TRawPostgres : public TRawDatabase {
public:
    // The connection is opened in the initialiser; its status is not checked here, so a failed
    // connection shows up at the first statement through `Check`.
    explicit TRawPostgres(const std::string& conninfo) : c_(PQconnectdb(conninfo.c_str())) {
        PQclear(PQexec(c_, "SET search_path TO bench"));   // the company database's schema
    }
    ~TRawPostgres() override { PQfinish(c_); }
    void Fetch(const std::string& sql, int rows) override {
        // Unlike the SQLite version, the row limit is pushed into the statement, so `sql` must not
        // end with its own LIMIT. For example, `select + order` with `rows` 100 is sent as "...
        // ORDER BY AJSMB.MB001, AJSMB.MB002 LIMIT 100".
        const std::string limited = sql + " LIMIT " + std::to_string(rows);
        // The whole limited result arrives in one reply; the loop below only copies each cell out
        // of it.
        PGresult* r = PQexecParams(c_, limited.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        Check(r, PGRES_TUPLES_OK);
        std::string cell;
        for (int i = 0; i < PQntuples(r); ++i)
            for (int j = 0; j < PQnfields(r); ++j) cell.assign(PQgetvalue(r, i, j));
        PQclear(r);
    }
    void Update(const std::string& remark) override {
        const char* values[1] = {remark.c_str()};
        PGresult* r = PQexecParams(c_, "UPDATE AJSMB SET MB019 = $1, FLAG = FLAG + 1 WHERE MB001 = 'B0' AND MB002 = '0001'",
                                   1, nullptr, values, nullptr, nullptr, 0);
        Check(r, PGRES_COMMAND_OK);
        // `PQcmdTuples` gives the affected-row count as text, so "1" means exactly one record was
        // changed.
        const bool one = std::string(PQcmdTuples(r)) == "1";
        PQclear(r);
        if (!one) throw Exception("raw UPDATE changed no row");
    }
    std::string Text(const std::string& sql) override {
        PGresult* r = PQexecParams(c_, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        Check(r, PGRES_TUPLES_OK);
        // With libpq, a NULL value also reads as "", the same as the SQLite version.
        const std::string text = PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
        PQclear(r);
        return text;
    }

private:
    // Clears the result before throwing, so callers only have to clear it on success.
    static void Check(PGresult* r, ExecStatusType wanted) {
        if (PQresultStatus(r) == wanted) return;
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw Exception("raw PostgreSQL: " + error);
    }
    PGconn* c_;
};

// A throw-away PostgreSQL cluster on loopback, as the test script starts one.
class TScratchPostgres {
public:
    // Every early return leaves the connection string empty; `main` takes that as the signal to
    // skip PostgreSQL.
    explicit TScratchPostgres(const fs::path& dir) : dir_(dir) {
        std::string bin;
        // The error-code overload keeps a missing /usr/lib/postgresql from throwing; the loop then
        // finds nothing. When several versions are installed, the last one the iteration visits
        // wins.
        for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec_))
            if (fs::exists(entry.path() / "bin" / "initdb")) bin = (entry.path() / "bin").string();
        if (bin.empty()) return;
        // PostgreSQL refuses to run its server tools as root, so as root every command is run as
        // the postgres user, who must also own the folder.
        const std::string as = getuid() == 0 ? "runuser -u postgres -- " : "";
        fs::create_directories(dir_);
        if (getuid() == 0 && std::system(("chown postgres " + dir_.string()).c_str()) != 0) return;
        // Trust authentication on a cluster of its own is why the connection string below carries
        // no password.
        if (std::system((as + bin + "/initdb -D " + dir_.string() + "/data -A trust -E UTF8 --locale=C.UTF-8 -U postgres >" +
                         dir_.string() + "/initdb.log 2>&1").c_str()) != 0)
            return;
        // Tries ports 55600 to 55699 in turn and stops at the first server that starts, since
        // `pg_ctl -w` only returns 0 once the server accepts connections.
        for (int port = 55600; port < 55700 && conninfo_.empty(); ++port) {
            const std::string start = as + bin + "/pg_ctl -D " + dir_.string() + "/data -l " + dir_.string() +
                                      "/server.log -w -t 30 -o \"-c listen_addresses=127.0.0.1 -p " +
                                      std::to_string(port) + " -k " + dir_.string() +
                                      " -c fsync=off -c max_connections=100\" start >/dev/null 2>&1";
            if (std::system(start.c_str()) == 0)
                conninfo_ = "host=127.0.0.1 port=" + std::to_string(port) + " user=postgres dbname=postgres";
        }
        // Built even when no port worked; the destructor runs it only when a connection string was
        // set.
        stop_ = as + bin + "/pg_ctl -D " + dir_.string() + "/data -m immediate -w stop >/dev/null 2>&1";
    }
    ~TScratchPostgres() {
        if (!conninfo_.empty() && std::system(stop_.c_str()) != 0) std::fprintf(stderr, "PostgreSQL did not stop\n");
        // Removes the cluster's files with an error code, so a destructor running during unwinding
        // cannot throw.
        fs::remove_all(dir_, ec_);
    }
    const std::string& ConnInfo() const { return conninfo_; }

private:
    fs::path dir_;
    std::string conninfo_, stop_;
    std::error_code ec_;
};

// ---- the program ----

struct TBackend {
    // The heading printed above this backend's rows in the report.
    const char* Name;
    TServerSettings Settings;
    // True runs the program against a TAppServerDaemon on a port of its own; false uses the
    // in-process server.
    bool Daemon;
    // Called once per Run, after the database is filled, to open the raw connection the program is
    // compared with.
    std::function<std::unique_ptr<TRawDatabase>()> Raw;
};

struct TResults {
    const char* Backend;
    double Open = 0, RawFirstPacket = 0;
    double Save = 0, RawUpdate = 0;
    double Query = 0, RawQuery = 0;
    int QueryRows = 0;
    double Export = 0, RawExport = 0;
    // Left at zero for the in-process backend, and the report prints this line only when it is
    // above zero.
    double PasswordCheck = 0;   // one password check of the daemon (each connection logs in)
};

// The installation folder, the loaded module and the work center: what the
// shell has before it opens the window.
class TBench {
public:
    // Sets up the registry file, empty placeholder files for the linked modules, the client data
    // folder and the environment before the module is loaded. `setenv` with overwrite 1 replaces
    // any values already in the process.
    TBench(fs::path dir, int records) : dir_(std::move(dir)), records_(records) {
        WriteFile(dir_ / "registry.ini", "[Software\\QVN\\Velmora]\nClientPath=" + (dir_ / "client").string() + "\n");
        for (const char* linked : {"CMSI11.so", "ACTI01.so"}) WriteFile(dir_ / "lib" / linked, "");
        fs::create_directories(dir_ / "client" / "c_data");
        setenv("VELMORA_REGISTRY", (dir_ / "registry.ini").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        setenv("LC_ALL", "zh_CN.UTF-8", 1);
        RegisterWorkCenterServices();
        // A message the program shows means a step went wrong: say which.
        TBrokers::SetMessageObserver([](const std::string& kind, const std::string& code) {
            std::fprintf(stderr, "the program showed message %s/%s\n", kind.c_str(), code.c_str());
        });
        // `RTLD_NOW` resolves every symbol at load, so a module that cannot be linked fails here
        // with `dlerror` rather than halfway through a run.
        module_ = dlopen(TOVI58_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!module_) throw Exception(dlerror());
        getController_ = reinterpret_cast<GetControllerFn>(dlsym(module_, "GetController"));
        if (!getController_) throw Exception(dlerror());
    }
    ~TBench() {
        if (module_) dlclose(module_);
    }

    // Refills the database for each backend, then times the raw baseline before the program for
    // each step. The order of steps is fixed: open, then save, then query, then export, all in one
    // window.
    TResults Run(const TBackend& backend, bool exportToo) {
        TResults results{backend.Name};
        auto db = OpenCompanyDatabase(backend.Settings, kDatabase);
        FillEntries(*db, records_, true);
        // Applies only to PostgreSQL storage, which needs read grants for the client connections
        // to see the filled tables.
        if (auto* pg = dynamic_cast<TPgStorage*>(db.get())) pg->GrantClientReads();
        const std::string select = db->QueryValue("SELECT MAIN_SELECT FROM PROGDEF WHERE PROGRAM_ID = 'TOVI58'").AsString();
        const int packet = db->QueryValue("SELECT MAX_RECORD FROM PROGDEF WHERE PROGRAM_ID = 'TOVI58'").AsInt();
        // The filling connection is closed before the daemon or the program opens the database.
        db.reset();
        const std::string order = " ORDER BY AJSMB.MB001, AJSMB.MB002";

        std::unique_ptr<TAppServerDaemon> daemon;
        std::string server = "ComputerName=127.0.0.1\nServerPort=211\n";
        if (backend.Daemon) {
            TDaemonOptions options;
            // Port 0 lets the daemon choose a free port; `Port()` reads the chosen one back into
            // the client settings.
            options.Port = 0;
            options.Settings = backend.Settings;
            daemon = std::make_unique<TAppServerDaemon>(options);
            daemon->Start();
            server = "ComputerName=localhost\nServerPort=" + std::to_string(daemon->Port()) + "\n";
        }
        // Copied so the registered lambda keeps its own settings after `backend` is gone.
        const TServerSettings settings = backend.Settings;
        RegisterAppServerClasses([settings] { return settings; });
        WriteFile(dir_ / "client" / "VelmoraC.ini", "[CodePage]\nUICodePage=936\n[Server Information]\n" + server +
                                                        "[WorkDLLPath]\nPath1=" + (dir_ / "lib").string() + "/\n");
        auto raw = backend.Raw();

        // The raw baseline reads the program's own MAIN_SELECT with the window's ordering, limited
        // to the MAX_RECORD rows of one packet.
        results.RawFirstPacket = MedianOf(kRuns * 3, [&] { return Seconds([&] { raw->Fetch(select + order, packet); }); });
        results.Open = MedianOf(kRuns, [&] {
            double seconds = 0;
            // Only the seconds up to the first painted row are kept; the window is freed again on
            // every run.
            Open([&](TfrmTOVI58&, double opened) { seconds = opened; });
            return seconds;
        });
        if (daemon)
            results.PasswordCheck = MedianOf(kRuns, [&] {
                return Seconds([&] { VerifyLogin(backend.Settings, kDatabase, "DS", "demo"); });
            });

        // A second, untimed opening gives one window that serves the save, query and export
        // measurements in turn.
        Open([&](TfrmTOVI58& window, double) {
            TClientDataSet* main = window.Data()->cdsMain;
            int edit = 0;
            // Only the F12 press is timed. Moving to the first record, F7, the click into edMB019,
            // the typing and the Tab are untimed preparation for each run.
            results.Save = MedianOf(kRuns, [&] {
                main->First();
                PressKey(window, VK_F7);
                Click(*window.edMB019);
                // The counter makes every run type a different text ("改1", "改2", …), so each save
                // has a real change to write.
                TypeText(window, "改" + std::to_string(++edit));
                PressKey(window, VK_TAB);
                return Seconds([&] { PressKey(window, VK_F12); });
            });
            // After the median loop, `edit` holds the number of the last run, so this is the text
            // the last save should have stored.
            const std::string saved = "改" + std::to_string(edit);
            if (window.EditState() != 0 ||
                raw->Text("SELECT MB019 FROM AJSMB WHERE MB001 = 'B0' AND MB002 = '0000'") != saved)
                throw Exception(std::string(backend.Name) + ": the edit was not saved");
            int update = 0;
            // Each raw UPDATE writes a distinct remark and increments FLAG, as many times as the
            // raw rounds run.
            results.RawUpdate = MedianOf(kRuns * 3, [&] { return Seconds([&] { raw->Update("raw " + std::to_string(++update)); }); });

            results.Query = MedianOf(kRuns, [&] { return Seconds([&] { QueryGreaterThan(window, "MB002", "4999"); }); });
            // The row count after the last reload is what the raw query is asked to fetch.
            results.QueryRows = main->RecordCount();
            if (window.CurrentWhere.empty()) throw Exception("the query sent no condition");
            // The window's condition is wrapped in brackets before the ORDER BY, so an OR inside
            // it cannot merge with other terms.
            const std::string where = " WHERE (" + window.CurrentWhere + ")";
            results.RawQuery = MedianOf(kRuns * 3, [&] {
                return Seconds([&] { raw->Fetch(select + where + order, results.QueryRows); });
            });

            // Only the in-process SQLite run passes true, so the export figures come from that
            // backend alone.
            if (exportToo) Export(window, results);
        });
        if (daemon) daemon->Stop();
        // Both classes are unregistered at the end of each Run, so the next Run registers them
        // again with its own settings.
        UnregisterOleClass("TessmarS.Class1");
        UnregisterOleClass("PikvaloS.Class1");
        return results;
    }

private:
    // Opens the window as the shell does, hands it to `work` with the seconds
    // from OpenForm to the first painted grid row, and frees it.
    void Open(const std::function<void(TfrmTOVI58&, double)>& work) {
        // The work-center login happens before the clock starts, so the timed span runs from
        // OpenForm to the paint.
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", "DS");
        workCenter.Set("CompanyID", "DEMO");
        workCenter.Set("DatabaseName", kDatabase);
        workCenter.Set("Password", "demo");
        workCenter.Call("Connect");
        std::unique_ptr<TDLLBaseController> controller(getController_());
        controller->WorkCenter = workCenter;
        TfrmTOVI58* window = nullptr;
        const auto start = Clock::now();
        if (controller->OpenForm(Variant::ArrayOf({"DS", "DEMO", kDatabase, Variant(0), "bench"})) != 0)
            throw Exception("the window did not open");
        // Open mode and visibility are set in this order after OpenForm, before the form is taken
        // from the controller.
        controller->SetOpenMode(0, 511, Variant());
        controller->SetVisible(1);
        window = dynamic_cast<TfrmTOVI58*>(static_cast<TDLLMTCtrller&>(*controller).Form());
        if (!window) throw Exception("no entry-property window");
        // The user turns to the browse page, where the grid is.
        DeliverInput([window] { window->pgHead->SetActivePage(window->tbsBrowse); });
        // The first record's MB002 value; the grid counts as painted only when one of its text
        // operations carries exactly this text.
        const std::string first = window->Data()->cdsMain->FieldByName("MB002")->AsString();
        TCanvas canvas;
        window->gdHead->PaintOn(canvas);
        bool painted = false;
        for (const TCanvasOp& op : canvas.Ops()) painted = painted || op.Text == first;
        // The clock stops after the check over the canvas operations, so that scan is part of the
        // open time.
        const double opened = std::chrono::duration<double>(Clock::now() - start).count();
        if (!painted || first.empty()) throw Exception("the grid painted no record");
        work(*window, opened);
        // Freeing the form here means each call to Open ends with no window left behind.
        controller->FreeForm(1);
    }

    // The query dialog from the query button: one row "field > value", OK.
    void QueryGreaterThan(TfrmTOVI58& window, const std::string& field, const std::string& value) {
        // The answerer's handler runs when the query dialog appears, during the click on btnQuery
        // below.
        TDialogAnswerer answerer;
        answerer.Then([&](TCustomForm& f) {
            auto& query = dynamic_cast<TQBEForm&>(f);
            std::string label;
            const TRecordInfoList& fields = query.Model().RecordInfos();
            for (int i = 0; i < fields.Count(); ++i)
                if (fields.Names(i) == field) label = fields.Info(i)->Label;
            TStringAlignGrid& grid = *query.sg1;
            grid.HideEditor(false);
            while (grid.RowCount() > 2) grid.DeleteRow(grid.RowCount() - 1);
            grid.SetCells(0, 1, label);
            // Called after the label is set and before the operator and value are written.
            query.Model().FieldChosen(1);
            grid.SetCells(1, 1, "大于");
            grid.SetCells(2, 1, value);
            grid.SetCells(3, 1, "");
            Click(*query.BBOK);
        });
        Click(*window.btnQuery);
        // A handler still pending means the dialog never appeared to be answered.
        if (answerer.Pending() != 0) throw Exception("the query dialog did not open");
    }

    // The direct export of every record (fetched beforehand), the question that
    // follows answered No; and libxlsxwriter writing the same cells.
    void Export(TfrmTOVI58& window, TResults& results) {
        TClientDataSet* main = window.Data()->cdsMain;
        // Reloads without a condition and fetches every packet first, so neither export time
        // includes fetching.
        OpenWithAll(window);
        std::vector<TField*> columns;
        for (int i = 0; i < main->FieldCount(); ++i)
            if (main->Fields(i)->Visible()) columns.push_back(main->Fields(i));
        struct TCell {
            std::string Text;
            std::optional<double> Number;
        };
        std::vector<TCell> cells;
        cells.reserve(static_cast<size_t>(main->RecordCount()) * columns.size());
        // Cell values are prepared once and untimed: string fields and nulls as display text,
        // everything else as a number.
        for (main->First(); !main->Eof(); main->Next())
            for (TField* f : columns) {
                if (f->DataType() == TFieldType::ftString || f->IsNull())
                    cells.push_back({f->DisplayText(), std::nullopt});
                else
                    cells.push_back({std::string(), f->AsFloat()});
            }
        main->First();
        const fs::path rawFile = dir_ / "raw.xlsx";
        results.RawExport = MedianOf(3, [&] {
            return Seconds([&] {
                lxw_workbook_options options{};
                // Constant-memory mode writes each row as it is finished, so cells have to be
                // written row by row, which the flat index order gives.
                options.constant_memory = LXW_TRUE;
                lxw_workbook* book = workbook_new_opt(rawFile.c_str(), &options);
                lxw_worksheet* sheet = workbook_add_worksheet(book, "TOVI58");
                for (size_t c = 0; c < columns.size(); ++c)
                    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c]->DisplayLabel().c_str(), nullptr);
                for (size_t i = 0; i < cells.size(); ++i) {
                    // Row 0 holds the labels, so data starts on row 1. With 8 columns, cell 17
                    // goes to row 17 / 8 + 1 = 3, column 17 % 8 = 1.
                    const auto row = static_cast<lxw_row_t>(i / columns.size() + 1);
                    const auto col = static_cast<lxw_col_t>(i % columns.size());
                    if (cells[i].Number)
                        worksheet_write_number(sheet, row, col, *cells[i].Number, nullptr);
                    else if (!cells[i].Text.empty())
                        worksheet_write_string(sheet, row, col, cells[i].Text.c_str(), nullptr);
                }
                workbook_close(book);
            });
        });
        results.Export = MedianOf(3, [&] {
            TDialogAnswerer answerer;
            // The question shown after the export is answered No.
            answerer.Click("No");
            const double seconds = Seconds([&] { DeliverInput([&] { window.miTable2Excel2->Click(); }); });
            // If nothing was asked, the export did not run as expected.
            if (answerer.Pending() != 0) throw Exception("the export asked nothing");
            return seconds;
        });
    }

    // Reloads every record without a condition and fetches them all.
    void OpenWithAll(TfrmTOVI58& window) {
        TClientDataSet* main = window.Data()->cdsMain;
        TDialogAnswerer answerer;
        answerer.Then([](TCustomForm& f) {
            auto& query = dynamic_cast<TQBEForm&>(f);
            TStringAlignGrid& grid = *query.sg1;
            grid.HideEditor(false);
            while (grid.RowCount() > 2) grid.DeleteRow(grid.RowCount() - 1);
            // Blanking all four cells of the remaining row sends a query with no condition.
            for (int c = 0; c < 4; ++c) grid.SetCells(c, 1, "");
            Click(*query.BBOK);
        });
        Click(*window.btnQuery);
        // `GetNextPacket` is called until it returns no more records, so the dataset ends up
        // holding every record.
        while (main->GetNextPacket() > 0) {
        }
    }

    fs::path dir_;
    int records_;
    void* module_ = nullptr;
    GetControllerFn getController_ = nullptr;
};

void PrintRow(const char* what, double ours, double base, const char* aim) {
    // Prints both times in milliseconds; the ratio is program over raw, so values above 1 mean the
    // program took longer.
    std::printf("  %-44s %10.2f ms %10.2f ms %8.2f  %s\n", what, ours * 1000, base * 1000, ours / base, aim);
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    // The process id in the folder name keeps two runs at once from sharing files.
    const fs::path dir = fs::temp_directory_path() / ("velmora-program-bench-" + std::to_string(getpid()));
    std::vector<TResults> all;
    try {
        TBench bench(dir, records);
        TServerSettings sqlite;
        sqlite.DataFolder = (dir / "data").string();
        const std::string file = sqlite.DataFolder + "/" + kDatabase + ".db";
        // Both SQLite runs share this file; each Run fills it again before measuring.
        auto rawSqlite = [file] { return std::unique_ptr<TRawDatabase>(std::make_unique<TRawSqlite>(file)); };
        all.push_back(bench.Run({"SQLite, in-process", sqlite, false, rawSqlite}, true));
        all.push_back(bench.Run({"SQLite, daemon over TCP", sqlite, true, rawSqlite}, false));

        // The scratch cluster lives until the end of the try block, after the PostgreSQL run has
        // finished with it.
        std::optional<TScratchPostgres> scratch;
        std::string pg = std::getenv("VELMORA_TEST_PG") ? std::getenv("VELMORA_TEST_PG") : "";
        if (pg.empty()) {
            scratch.emplace(dir / "pg");
            pg = scratch->ConnInfo();
        }
        if (pg.empty()) {
            std::printf("PostgreSQL: skipped (no server could be started on loopback; set VELMORA_TEST_PG)\n");
        } else {
            TServerSettings postgres;
            postgres.Kind = TStorageKind::PostgreSQL;
            postgres.ConnInfo = pg;
            try {
                // Drops any schema left from an earlier run; a failure, such as the schema not
                // existing, is ignored here.
                TPgStorage(pg, kDatabase).DropSchema();
            } catch (const Exception&) {
            }
            all.push_back(bench.Run({"PostgreSQL, daemon over TCP", postgres, true,
                                     [pg] { return std::unique_ptr<TRawDatabase>(std::make_unique<TRawPostgres>(pg)); }},
                                    false));
            TPgStorage(pg, kDatabase).DropSchema();
        }
    } catch (const std::exception& e) {
        // Any failure stops the whole benchmark with exit status 1 and no report, after removing
        // the work folder.
        std::fprintf(stderr, "program_bench: %s\n", e.what());
        std::error_code ec;
        fs::remove_all(dir, ec);
        return 1;
    }

    std::printf("The entry-property program over %d records, median of %d (raw: median of %d)\n", records, kRuns,
                kRuns * 3);
    std::printf("  %-44s %13s %13s %8s\n", "", "program", "raw", "ratio");
    for (const TResults& r : all) {
        std::printf("%s\n", r.Backend);
        PrintRow("window open to first painted grid row", r.Open, r.RawFirstPacket, "vs raw first packet");
        PrintRow("save of one record (F12)", r.Save, r.RawUpdate, "aim <= 2");
        char query[80];
        std::snprintf(query, sizeof query, "query-by-example reload (%d rows loaded)", r.QueryRows);
        PrintRow(query, r.Query, r.RawQuery, "vs raw SELECT, same WHERE");
        // Only the daemon runs measure the password check.
        if (r.PasswordCheck > 0)
            std::printf("  %-44s %10.2f ms  (each connection the window opens logs in)\n", "one password check of the daemon",
                        r.PasswordCheck * 1000);
        if (r.Export > 0) {
            // Unlike the other rows, this ratio is raw over program time, which is the program's
            // rate relative to libxlsxwriter.
            std::printf("  %-44s %10.2f ms %10.2f ms %8.2f  %s\n", "export of every record (Ctrl+F2)", r.Export * 1000,
                        r.RawExport * 1000, r.RawExport / r.Export, "rate vs libxlsxwriter, aim >= 0.5");
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
