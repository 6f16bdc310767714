// The single-table data module's spreadsheet export of 100,000 records of the
// entry-property table's shape (16 text columns, 3 numbers, one header row),
// in one run:
//  - the direct export (TdmSingle::ExportToXLSFile: dataset walk, display
//    texts, progress window, constant-memory workbook) against libxlsxwriter
//    writing the same cells straight from prepared values;
//  - the peak growth of the resident set during the export, against the
//    memory the loaded dataset itself takes;
//  - the progress window: how often it repaints and what its steps cost
//    against the whole export;
//  - for scale, the formatted export through "Excel.Application", which keeps
//    every cell until it saves (one run).
// Each export runs in a child process of its own, which builds the dataset,
// resets its peak (clear_refs 5) and then exports, so that the peak growth is
// the export's own.
//   single_export_bench [records]
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/ChildProcess.h"
#include "bench/EntryTexts.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Gauge.h"
#include "platform/vcl/Input.h"
#include "services/excel/ExcelApplication.h"
#include "src/data/SingleCD.h"
#include "src/display/ShowStatusCF.h"
#include "src/server/Brokers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTexts = 16, kNumbers = 3;
int gRecords = 100000;
fs::path gFolder;

double Number(int row, int column) { return row * 1.25 + column; }
std::string Label(int column) {
    char name[8];
    std::snprintf(name, sizeof name, "MB%03d", column + 1);
    return name;
}

// Starts a new peak: VmHWM becomes the current resident set.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

class TBenchWindow : public TForm, public ISingleDataModuleWindow {
public:
    using TForm::TForm;
    bool ColorManageOn() const override { return false; }
    void RefreshColorData(bool) override {}
    void ClearRecordColours() override {}
    void TakeRecordColours(TDataSet*) override {}
    void ApplyFieldDefaults() override {}
    bool BrowseRecordSelected() const override { return false; }
    void RefreshBrowseLayout() override {}
    bool SortAllowed() const override { return true; }
    bool HoldsHostCondition() const override { return false; }
    std::string ProfileFolder() const override { return gFolder.string(); }
};

struct TRun {
    double Seconds = 0;
    long PeakGrowthKb = 0;
    long DataSetKb = 0;
    long FileBytes = 0;
    bool Ok = false;
};

void WriteRaw(TRun& run) {
    // The same cells, from values that are ready: no dataset, no texts to make.
    const std::string path = (gFolder / "raw.xlsx").string();
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    const auto start = Clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "TOVI58");
    for (int c = 0; c < kTexts + kNumbers; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), Label(c).c_str(), nullptr);
    for (int r = 0; r < gRecords; ++r) {
        const auto row = static_cast<lxw_row_t>(r + 1);
        for (int c = 0; c < kTexts; ++c)
            worksheet_write_string(sheet, row, static_cast<lxw_col_t>(c), EntryText(r, c).c_str(), nullptr);
        for (int c = kTexts; c < kTexts + kNumbers; ++c)
            worksheet_write_number(sheet, row, static_cast<lxw_col_t>(c), Number(r, c), nullptr);
    }
    run.Ok = workbook_close(book) == LXW_NO_ERROR;
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.PeakGrowthKb = StatusKb("VmHWM:") - before;
    run.FileBytes = static_cast<long>(fs::file_size(path));
}

// The module with its dataset of gRecords records; the window answers every
// question with No.
struct TModule {
    TFormPtr<TBenchWindow> window{NewForm<TBenchWindow>(nullptr)};
    TdmSingle* dm = nullptr;
    TClientDataSet* data = nullptr;

    TModule() {
        auto* brokers = new TBrokers(window.get());
        brokers->UserID = "DS";
        brokers->ProgramID = "TOVI58";
        dm = NewDataModule<TdmSingle>(window.get());
        dm->Brokers = brokers;
        data = new TClientDataSet(dm);
        data->SetName("cdsExport");
        for (int c = 0; c < kTexts; ++c) data->FieldDefs().Add(Label(c), TFieldType::ftString, 20);
        for (int c = kTexts; c < kTexts + kNumbers; ++c) data->FieldDefs().Add(Label(c), TFieldType::ftFloat);
        data->CreateDataSet();
        for (int r = 0; r < gRecords; ++r) {
            data->Append();
            for (int c = 0; c < kTexts; ++c) data->Fields(c)->SetAsString(EntryText(r, c));
            for (int c = kTexts; c < kTexts + kNumbers; ++c) data->Fields(c)->SetAsFloat(Number(r, c));
            data->Post();
        }
        data->First();
        Application()->SetInputSource([](TCustomForm* waiting) {
            auto* no = waiting ? dynamic_cast<TControl*>(waiting->FindComponent("No")) : nullptr;
            if (no) Click(*no);
            return no != nullptr;
        });
    }
};

template <typename Export>
void RunExport(TRun& run, Export exportRecords) {
    const long empty = StatusKb("VmRSS:");
    TModule module;
    run.DataSetKb = StatusKb("VmRSS:") - empty;
    ResetPeak();
    const long before = StatusKb("VmRSS:");
    const auto start = Clock::now();
    run.Ok = exportRecords(module);
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.PeakGrowthKb = StatusKb("VmHWM:") - before;
    for (const auto& entry : fs::directory_iterator(gFolder / "c_data" / "DS"))
        run.FileBytes = static_cast<long>(entry.file_size());
}

void ExportDirect(TRun& run) {
    RunExport(run, [](TModule& m) { return m.dm->ExportToXLSFile(m.data, m.window.get(), true); });
}

void ExportAutomation(TRun& run) {
    TExcelOptions options;
    options.HasDisplay = [] { return false; };
    RegisterExcelApplication(options);
    RunExport(run, [](TModule& m) { return m.dm->ExportToExcel(m.data, m.window.get(), true); });
}

// The progress window alone, stepped once per record as the export steps it:
// its cost and how many times it repainted the bar (once per whole percent).
void StepProgress(TRun& run) {
    TFormPtr<TForm> owner(NewForm<TForm>(nullptr));
    TFormPtr<TfrmShowStatus> progress(NewForm<TfrmShowStatus>(owner.get()));
    const auto start = Clock::now();
    progress->Start("查询结果转 Excel 文件进度", 0, gRecords);
    long updates = 0;
    int percent = progress->StatusBar()->PercentDone();
    for (int r = 0; r < gRecords; ++r) {
        progress->Step();
        if (progress->StatusBar()->PercentDone() != percent) {
            percent = progress->StatusBar()->PercentDone();
            ++updates;
        }
    }
    progress->Finish();
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.FileBytes = updates;
    run.Ok = true;
}

TRun Measure(void (*work)(TRun&)) {
    fs::remove_all(gFolder / "c_data" / "DS");
    return RunInChild<TRun>([work](TRun& run) {
        try {
            work(run);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
    });
}

TRun Best(void (*work)(TRun&), int rounds) {
    TRun best;
    for (int i = 0; i < rounds; ++i) {
        const TRun run = Measure(work);
        if (i == 0 || run.Seconds < best.Seconds) best = run;
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) gRecords = std::atoi(argv[1]);
    gFolder = fs::temp_directory_path() / ("velmora-export-bench-" + std::to_string(getpid()));
    fs::create_directories(gFolder / "c_data");
    setenv("VELMORA_REGISTRY", (gFolder / "registry.ini").c_str(), 1);

    const TRun raw = Best(WriteRaw, 3);
    const TRun direct = Best(ExportDirect, 3);
    const TRun steps = Best(StepProgress, 3);
    const TRun automation = Measure(ExportAutomation);

    std::printf("Export of %d records x %d columns (+ header), best of 3\n", gRecords, kTexts + kNumbers);
    std::printf("%-36s %10s %12s %14s %9s\n", "", "records/s", "ratio", "peak growth", "file");
    std::printf("%-36s %10.0f %12s %11ld KB %6ld KB\n", "libxlsxwriter, same cells", gRecords / raw.Seconds, "1.00",
                raw.PeakGrowthKb, raw.FileBytes / 1024);
    std::printf("%-36s %10.0f %12.2f %11ld KB %6ld KB%s\n", "ExportToXLSFile (direct)", gRecords / direct.Seconds,
                raw.Seconds / direct.Seconds, direct.PeakGrowthKb, direct.FileBytes / 1024, direct.Ok ? "" : "  FAILED");
    std::printf("%-36s %10.0f %12.2f %11ld KB %6ld KB%s  (one run)\n", "ExportToExcel (Excel.Application)",
                gRecords / automation.Seconds, raw.Seconds / automation.Seconds, automation.PeakGrowthKb,
                automation.FileBytes / 1024, automation.Ok ? "" : "  FAILED");
    std::printf("rate ratio of the direct export against libxlsxwriter: %.2f (aim: at least 0.5)\n",
                raw.Seconds / direct.Seconds);
    std::printf("dataset memory %ld KB; export peak growth %ld KB = %.2f of it (aim: well under 2)\n", direct.DataSetKb,
                direct.PeakGrowthKb, static_cast<double>(direct.PeakGrowthKb) / static_cast<double>(direct.DataSetKb));
    std::printf("progress window: %ld repaints of the bar (one per whole percent), %d steps in %.2f ms = %.1f%% of "
                "the direct export (aim: at most 5%%)\n",
                steps.FileBytes, gRecords, steps.Seconds * 1000, 100 * steps.Seconds / direct.Seconds);

    std::error_code ec;
    fs::remove_all(gFolder, ec);
    return 0;
}
