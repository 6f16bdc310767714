// The browse grid of the maintenance windows (TFDBGrid, 733 x 447, striped, with
// a check-box column and a combo column) over client datasets of 1,000 and of
// 100,000 records fetched in packets of 100. Measured on the headless canvas:
//
//  - a repaint of one screen of rows (with the blank-area step), against the raw
//    libraries painting the same cells: the dataset's fields read row by row and
//    each cell filled and written on the same canvas;
//  - a scroll step (Down through the input road: the grid moves the dataset and
//    its record window), against the dataset's own Next.
//
// The times per repaint and per scroll step must not grow with the record count:
// the 100,000 / 1,000 ratios are reported against the limit 1.2. Scrolling from
// the first record to the last by Ctrl+End is counted in packets.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemoryProvider.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Input.h"
#include "src/controls/FDBGrid.h"

namespace {
constexpr int kPacket = 100;

TFieldDefs TableDefs() {
    TFieldDefs defs;
    defs.Add("MB001", TFieldType::ftString, 2);
    defs.Add("MB002", TFieldType::ftString, 8).Key = true;
    defs.Add("MB003", TFieldType::ftString, 4);
    defs.Add("MB048", TFieldType::ftString, 1);
    defs.Add("MB021", TFieldType::ftString, 1);
    defs.Add("MB019", TFieldType::ftString, 40);
    defs.Add("MB018", TFieldType::ftFloat);
    return defs;
}

struct TBrowsePage {
    std::shared_ptr<TMemoryServer> server = std::make_shared<TMemoryServer>();
    TForm* form = NewForm<TForm>(nullptr);
    TClientDataSet* cds = new TClientDataSet(form);
    TDataSource* src = new TDataSource(form);
    TFDBGrid* grid = new TFDBGrid(form);
    TwwDBComboBox* combo = new TwwDBComboBox(form);

    explicit TBrowsePage(int records) {
        auto table = std::make_shared<TMemoryProvider>(TableDefs());
        for (int i = 0; i < records; ++i)
            table->AppendRow({"K5", "K" + std::to_string(100000 + i), "9101", i % 3 ? "1" : "2", i % 2 ? "Y" : "N",
                              "逐张生成 " + std::to_string(i), i * 0.5});
        server->AddProvider("pvdMain", table);
        form->SetBounds(0, 0, 733, 447);
        cds->SetName("cdsMain");
        cds->SetRemoteServer(Variant(std::static_pointer_cast<IDispatch>(server)));
        cds->SetProviderName("pvdMain");
        cds->SetPacketRecords(kPacket);
        cds->ControlType()->SetText("MB021;CheckBox;Y;N\nMB048;CustomEdit;cboMB048G");
        cds->Open();
        src->SetDataSet(cds);
        combo->SetName("cboMB048G");
        combo->SetMapList(true);
        combo->Items()->SetText("逐张\t1\n汇总\t2");
        combo->SetDataSource(src);
        combo->SetDataField("MB048");
        combo->Hide();
        grid->SetParent(form);
        grid->SetAlign(TAlign::alClient);
        grid->SetColor(15532027);
        grid->SetDataSource(src);
        form->Show();
        grid->SetFocus();
    }
    ~TBrowsePage() { form->Free(); }
};

// The thread's processor time in microseconds: other processes on a shared
// machine do not count.
double CpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs `step` in batches (each after `prepare`, which is not timed) and returns the
// median processor time of one step, in microseconds.
template <typename Prepare, typename Step>
double MedianMicros(int batches, int perBatch, Prepare prepare, Step step) {
    std::vector<double> times;
    for (int b = 0; b < batches; ++b) {
        prepare();
        const double start = CpuMicros();
        for (int i = 0; i < perBatch; ++i) step(i);
        times.push_back((CpuMicros() - start) / perBatch);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The raw libraries: the same visible cells read from the dataset and painted.
void PaintRaw(TBrowsePage& page, TCanvas& canvas) {
    TDataSet* ds = page.cds;
    const int first = std::max(ds->CurrentPosition() - page.grid->ActiveRow(), 0);
    const int rows = page.grid->RowCount() - page.grid->FixedRows();
    for (int r = 0; r < rows; ++r) {
        ds->SetDisplayPosition(first + r);
        for (int c = 0; c < page.grid->FieldCount(); ++c) {
            const TRect cell = page.grid->CellRect(c + 1, r + 1);
            canvas.Brush()->SetColor(r % 2 ? 15202766 : 15532027);
            canvas.FillRect(cell);
            canvas.AlignedText(cell, page.grid->Fields(c)->DisplayText(), TAlignment::taLeftJustify);
        }
    }
    ds->SetDisplayPosition(-1);
}

struct TResult {
    int records;
    double repaint, rawRepaint, scroll, rawScroll;
    int packetsAfterOpen, packetsAtEnd;
};

TResult Measure(int records) {
    TResult result{records, 0, 0, 0, 0, 0, 0};
    {
        TBrowsePage page(records);
        TCanvas canvas;
        page.grid->PaintOn(canvas);
        result.packetsAfterOpen = page.server->CallCount("GetRecords");
        KeyDown(*page.form, VK_END, {TShiftStateItem::ssCtrl});
        result.packetsAtEnd = page.server->CallCount("GetRecords");
    }
    TBrowsePage page(records);
    page.cds->Last();   // every record at hand: scrolling fetches nothing more
    // From the bottom row of the window at record 100, every Down scrolls the window.
    auto toStart = [&] {
        page.cds->First();
        page.cds->SetRecNo(100);
    };
    toStart();
    TCanvas canvas;
    result.repaint = MedianMicros(9, 200, toStart, [&](int) {
        canvas.ClearOps();
        page.grid->PaintOn(canvas);
    });
    result.rawRepaint = MedianMicros(9, 200, toStart, [&](int) {
        canvas.ClearOps();
        PaintRaw(page, canvas);
    });
    result.scroll = MedianMicros(9, 400, toStart, [&](int) { KeyDown(*page.form, VK_DOWN); });
    if (page.cds->RecNo() != 100 + 400 || page.grid->Row() != page.grid->RowCount() - 1) {
        std::fprintf(stderr, "the Down keys did not scroll the grid (record %d)\n", page.cds->RecNo());
        std::exit(2);
    }
    result.rawScroll = MedianMicros(9, 400, toStart, [&](int) { page.cds->Next(); });
    return result;
}
}  // namespace

int main() {
    const TResult small = Measure(1000);
    const TResult large = Measure(100000);
    std::printf("grid 733 x 447, packets of %d records, headless canvas; processor time in microseconds (median)\n", kPacket);
    std::printf("%9s %9s %9s %6s %9s %9s %6s %9s %9s\n", "records", "repaint", "raw", "ratio", "scroll", "raw",
                "ratio", "packets", "Ctrl+End");
    for (const TResult& r : {small, large})
        std::printf("%9d %9.1f %9.1f %6.2f %9.2f %9.2f %6.2f %9d %9d\n", r.records, r.repaint, r.rawRepaint,
                    r.repaint / r.rawRepaint, r.scroll, r.rawScroll, r.scroll / r.rawScroll, r.packetsAfterOpen,
                    r.packetsAtEnd);
    const double repaintGrowth = large.repaint / small.repaint, scrollGrowth = large.scroll / small.scroll;
    std::printf("100,000 / 1,000: repaint %.2f, scroll step %.2f (limit 1.2)\n", repaintGrowth, scrollGrowth);
    const bool packetsOnDemand = large.packetsAfterOpen == 1 && large.packetsAtEnd == 100000 / kPacket;
    std::printf("Ctrl+End fetched packet by packet: %s\n", packetsOnDemand ? "yes" : "no");
    return repaintGrowth <= 1.2 && scrollGrowth <= 1.2 && packetsOnDemand ? 0 : 1;
}
