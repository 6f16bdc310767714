// Colour management, as ratios measured in one run (median of seven rounds, each
// round timing both sides back to back):
//
//  - colour evaluation on the server: 100,000 AJSMB records through "pvdColor"
//    (the demonstration rule document of TOVI58, two conditions, one with a
//    sub-select), fetched in packets and decoded, against a raw SQLite SELECT
//    computing the same CASE expressions over the same rows (aim: >= 0.5 of its
//    rate);
//  - painting the browse grid (TFDBGrid, 733 x 447, headless canvas) with the
//    colour rules, against the same grid without them, over 100,000 loaded
//    records (aim: no more than 1.2 x the time): a screen repainted (the colours
//    of a record are worked out once while nothing changes), and a new screen of
//    rows for every repaint (each record's colours worked out afresh).
//
//   color_bench [records]
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/EntryRecords.h"
#include "bench/Timing.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryProvider.h"
#include "platform/db/Provider.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Form.h"
#include "services/appserver/AppServer.h"
#include "src/controls/FDBGrid.h"
#include "src/display/libColormanage.h"

namespace {

// Thread CPU time: painting is all on this thread, and other programs on a
// shared machine disturb it less than wall-clock time.
double CpuSeconds(const std::function<void()>& f) {
    timespec a{}, b{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
    f();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
    return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) / 1e9;
}

// Rounds of (base, ours) durations for `amount` items: the median rates and the
// median of the rounds' ratios (ours / base, by rate or by time).
void Compare(const char* base, const char* ours, const char* unit, double amount, bool byTime,
             const std::function<double()>& timeBase, const std::function<double()>& timeOurs) {
    constexpr int kRounds = 7;
    std::vector<double> baseRates, ourRates, ratios;
    for (int i = 0; i < kRounds; ++i) {
        const double b = timeBase(), o = timeOurs();
        baseRates.push_back(amount / b);
        ourRates.push_back(amount / o);
        ratios.push_back(byTime ? o / b : b / o);
    }
    std::printf("  %-46s %12.0f %s/s\n", base, Median(baseRates), unit);
    std::printf("  %-46s %12.0f %s/s   %s %.2f\n", ours, Median(ourRates), unit,
                byTime ? "time ratio" : "rate ratio", Median(ratios));
}

constexpr const char* kDatabase = "BENCH";

// The select pvdColor runs for the demonstration rules, written by hand.
std::string RawColorSelect() {
    return "SELECT AJSMB.MB001 AS MB001, AJSMB.MB002 AS MB002, ("
           "CASE WHEN (AJSMB.MB048 = '2') THEN 'bkcolor=65535;colorx=0;msg=汇总生成;' ELSE '' END || "
           "CASE WHEN (AJSMB.MB034 = '2' AND AJSMB.MB006 IN (SELECT MA001 FROM ACTMA WHERE MA004 = 'Y')) "
           "THEN 'bkcolor='';colorx=16711680;msg=科目来自分录设置;' ELSE '' END) AS gdHead "
           "FROM AJSMB AJSMB LEFT JOIN CMSMQ Q1 ON Q1.MQ001 = AJSMB.MB002 LEFT JOIN CMSMQ Q2 ON Q2.MQ001 = AJSMB.MB003 "
           "LEFT JOIN ACTMA A1 ON A1.MA001 = AJSMB.MB006 LEFT JOIN ACTMA A2 ON A2.MA001 = AJSMB.MB012 "
           "ORDER BY AJSMB.MB001, AJSMB.MB002";
}

long long FetchColors(const Variant& server, int packet) {
    long long rows = 0;
    for (;;) {
        const TDataPacket p =
            DecodeDataPacket(server.Call("GetRecords", "pvdColor", packet, static_cast<int>(rows), Variant()));
        rows += p.RowCount();
        if (p.Eof) return rows;
    }
}

void ServerEvaluation(int records) {
    std::printf("Colour evaluation on the server (SQLite), %d records\n", records);
    const auto folder = std::filesystem::temp_directory_path() / "velmora-color-bench";
    std::filesystem::remove_all(folder);
    TServerSettings settings;
    settings.DataFolder = folder.string();
    {
        auto db = OpenCompanyDatabase(settings, kDatabase);
        FillEntries(*db, records);
    }
    Variant server(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
    Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", kDatabase, true, true});
    if (server.Call("Connect", ByRef(params)).AsInt() != 0) throw Exception("Connect failed");

    const std::string file = settings.DataFolder + "/" + kDatabase + ".db";
    const std::string select = RawColorSelect();
    auto raw = [&] {
        sqlite3* db = nullptr;
        sqlite3_open(file.c_str(), &db);
        long long rows = 0;
        const double t = Seconds([&] {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, select.c_str(), -1, &stmt, nullptr);
            std::vector<std::string> row(3);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int i = 0; i < 3; ++i) {
                    const unsigned char* text = sqlite3_column_text(stmt, i);
                    row[i].assign(text ? reinterpret_cast<const char*>(text) : "");
                }
                ++rows;
            }
            sqlite3_finalize(stmt);
        });
        sqlite3_close(db);
        if (rows != records) std::printf("  !! raw read %lld rows\n", rows);
        return t;
    };
    for (int packet : {100, 1000}) {
        long long got = 0;
        const std::string label = "pvdColor in-process, packets of " + std::to_string(packet);
        Compare("raw SELECT with the CASE expressions", label.c_str(), "rows", records, false, raw,
                [&] { return Seconds([&] { got = FetchColors(server, packet); }); });
        if (got != records) std::printf("  !! fetched %lld rows\n", got);
    }
}

// ---- painting ------------------------------------------------------------------------

constexpr const char* kKeys = "MB001,MB002";
constexpr const char* kRules =
    "<colormanager><head><component name=\"gdHead\" enable=\"Y\">"
    "<condition value=\"MB048 = '2'\" colorx=\"0\" bkcolor=\"65535\" msg=\"汇总生成\"/>"
    "<condition value=\"MB034 = '2'\" colorx=\"16711680\" bkcolor=\"'\" msg=\"科目\"/>"
    "</component></head></colormanager>";

struct TColorPage {
    std::shared_ptr<TMemoryServer> server = std::make_shared<TMemoryServer>();
    TForm* form = NewForm<TForm>(nullptr);
    TClientDataSet* cds = new TClientDataSet(form);
    TClientDataSet* colors = new TClientDataSet(form);
    TDataSource* src = new TDataSource(form);
    TFDBGrid* grid = new TFDBGrid(form);
    std::unique_ptr<TColorComponents> rules;
    bool colouring = false;

    explicit TColorPage(int records) {
        TFieldDefs defs;
        defs.Add("MB001", TFieldType::ftString, 2);
        defs.Add("MB002", TFieldType::ftString, 8).Key = true;
        for (const char* name : {"MB003", "MB048", "MB034", "MB021"}) defs.Add(name, TFieldType::ftString, 4);
        defs.Add("MB019", TFieldType::ftString, 40);
        defs.Add("MB018", TFieldType::ftFloat);
        TFieldDefs colorDefs;
        colorDefs.Add("MB001", TFieldType::ftString, 2);
        colorDefs.Add("MB002", TFieldType::ftString, 8).Key = true;
        colorDefs.Add("gdHead", TFieldType::ftString, 200);
        auto table = std::make_shared<TMemoryProvider>(defs);
        auto colorTable = std::make_shared<TMemoryProvider>(colorDefs);
        for (int i = 0; i < records; ++i) {
            const std::string key = "K" + std::to_string(100000 + i);
            const bool summed = i % 3 == 0, fromSetting = i % 2 == 0;
            table->AppendRow({"K5", key, "9101", summed ? "2" : "1", fromSetting ? "2" : "1", i % 2 ? "Y" : "N",
                              "逐张生成 " + std::to_string(i), i * 0.5});
            colorTable->AppendRow({"K5", key,
                                   std::string(summed ? "bkcolor=65535;colorx=0;msg=汇总生成;" : "") +
                                       (fromSetting ? "bkcolor=';colorx=16711680;msg=科目;" : "")});
        }
        server->AddProvider("pvdMain", table);
        server->AddProvider("pvdColor", colorTable);
        form->SetBounds(0, 0, 733, 447);
        for (TClientDataSet* d : {cds, colors}) {
            d->SetRemoteServer(Variant(std::static_pointer_cast<IDispatch>(server)));
            d->SetPacketRecords(-1);
        }
        cds->SetProviderName("pvdMain");
        colors->SetProviderName("pvdColor");
        cds->Open();
        colors->Open();
        src->SetDataSet(cds);
        grid->SetName("gdHead");
        grid->SetParent(form);
        grid->SetBounds(0, 0, 733, 447);
        grid->SetDataSource(src);
        rules = std::make_unique<TColorComponents>(form, "head", kRules);
        grid->OnCalcCellColors = [this](TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
            font->SetColor(clBlack);
            font->SetStyle({});
            if (colouring) rules->CellColors(*grid, *field, *brush, *font, *colors, kKeys);
        };
        form->Show();
    }
    ~TColorPage() { form->Free(); }

    // Repaints; with `paging`, each one after moving a screen of rows down (the
    // rows painted are new ones every time).
    double Paint(int repaints, bool paging) {
        TCanvas canvas;
        const int page = std::max(grid->VisibleRowCount(), 1);
        return CpuSeconds([&] {
            for (int i = 0; i < repaints; ++i) {
                if (paging && cds->MoveBy(page) < page) cds->First();
                canvas.ClearOps();
                grid->PaintOn(canvas);
            }
        });
    }
};

void Painting(int records) {
    std::printf("Grid painting with colour rules, %d records loaded\n", records);
    TColorPage page(records);
    constexpr int kRepaints = 200;
    const struct {
        const char* label;
        int position;
        bool paging;
    } cases[] = {{"the first screen, repainted", 1, false},
                 {"a screen deep in the records, repainted", records / 2, false},
                 {"a new screen for every repaint (paging down)", 1, true}};
    for (const auto& c : cases) {
        std::printf(" %s\n", c.label);
        auto time = [&](bool colouring) {
            page.cds->SetRecNo(c.position);
            page.colouring = colouring;
            return page.Paint(kRepaints, c.paging);
        };
        Compare("repaint without colour rules", "repaint with colour rules", "repaints", kRepaints, true,
                [&] { return time(false); }, [&] { return time(true); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    ServerEvaluation(records);
    Painting(records);
    return 0;
}
