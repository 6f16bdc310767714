// Writing 100,000 records of the entry-property table's shape (16 text
// columns, 3 numbers, one header row) to an .xlsx file with the workbook
// writer in constant-memory mode, against libxlsxwriter writing the same cells
// with the same formats directly. For scale, the same cells also go through
// the spreadsheet component and "Excel.Application" cell by cell, with the
// format flag set as the data module's formatted export sets it (that
// application keeps every cell until it saves). Each writer runs in a child
// process of its own, so that its peak memory growth is its own. Reports
// records per second, the ratio of the rates against libxlsxwriter, the peak
// growth of the resident set and the file size.
#include <unistd.h>
#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "bench/ChildProcess.h"
#include "bench/EntryTexts.h"
#include "platform/sheet/WorkbookWriter.h"
#include "services/excel/ExcelApplication.h"
#include "src/lib/OleExcel.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kTexts = 16, kNumbers = 3;
constexpr const char* kMoney = "#,##0.00_ ";

using Clock = std::chrono::steady_clock;

double Number(int row, int column) { return row * 1.25 + column; }

void WriteRaw(const std::string& path) {
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "TOVI58");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, kMoney);
    for (int c = 0; c < kTexts + kNumbers; ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), ("MB" + std::to_string(c)).c_str(), nullptr);
    for (int r = 0; r < kRecords; ++r) {
        for (int c = 0; c < kTexts; ++c)
            worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), EntryText(r, c).c_str(), nullptr);
        for (int c = kTexts; c < kTexts + kNumbers; ++c)
            worksheet_write_number(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), Number(r, c), money);
    }
    if (workbook_close(book) != LXW_NO_ERROR) _exit(2);
}

void WriteOurs(const std::string& path) {
    TWorkbookOptions options;
    options.ConstantMemory = true;
    TWorkbookWriter book(path, options);
    TSheetWriter& sheet = book.AddSheet("TOVI58");
    const TSheetFormat money = book.Format({kMoney});
    for (int c = 0; c < kTexts + kNumbers; ++c) sheet.WriteText(0, c, "MB" + std::to_string(c));
    for (int r = 0; r < kRecords; ++r) {
        for (int c = 0; c < kTexts; ++c) sheet.WriteText(r + 1, c, EntryText(r, c));
        for (int c = kTexts; c < kTexts + kNumbers; ++c) sheet.WriteNumber(r + 1, c, Number(r, c), money);
    }
    book.Close();
}

void WriteAutomation(const std::string& path) {
    TExcelOptions options;
    options.HasDisplay = [] { return false; };
    RegisterExcelApplication(options);
    TOLEExcel excel(nullptr);
    excel.Connect();
    excel.SetVisible(false);
    excel.NewWorkbook();
    excel.SetSheetName("TOVI58");
    excel.SetDecimals(2);
    for (int c = 0; c < kTexts + kNumbers; ++c) excel.WriteText(1, c + 1, true, "MB" + std::to_string(c));
    for (int r = 0; r < kRecords; ++r) {
        for (int c = 0; c < kTexts; ++c) excel.WriteText(r + 2, c + 1, true, EntryText(r, c));
        for (int c = kTexts; c < kTexts + kNumbers; ++c) excel.WriteNumber(r + 2, c + 1, true, Number(r, c));
    }
    excel.SaveWorkbook(path);
    excel.Disconnect();
}

struct TRun {
    double Seconds = 0;
    long PeakGrowthKb = 0;
    long FileBytes = 0;
};

// Runs the writer in a child, so that the peak memory growth is its own.
TRun Measure(void (*writer)(const std::string&), const std::string& path) {
    TRun run = RunInChild<TRun>([&](TRun& child) {
        const long before = StatusKb("VmRSS:");
        const auto start = Clock::now();
        writer(path);
        child.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
        child.PeakGrowthKb = StatusKb("VmHWM:") - before;
    });
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    run.FileBytes = static_cast<long>(file.tellg());
    unlink(path.c_str());
    return run;
}

}  // namespace

int main() {
    const std::string folder = "/tmp";
    TRun raw, ours;
    for (int round = 0; round < 3; ++round) {
        const TRun r = Measure(WriteRaw, folder + "/sheet_bench_raw.xlsx");
        const TRun o = Measure(WriteOurs, folder + "/sheet_bench_ours.xlsx");
        if (round == 0 || r.Seconds < raw.Seconds) raw = r;
        if (round == 0 || o.Seconds < ours.Seconds) ours = o;
    }
    const TRun automation = Measure(WriteAutomation, folder + "/sheet_bench_automation.xlsx");
    const double rawRate = kRecords / raw.Seconds, ourRate = kRecords / ours.Seconds;
    const double automationRate = kRecords / automation.Seconds;
    std::printf("%d records x %d columns, constant memory, best of 3\n", kRecords, kTexts + kNumbers);
    std::printf("%-28s %12s %14s %10s\n", "writer", "records/s", "peak growth", "file");
    std::printf("%-28s %12.0f %11ld KB %7ld KB\n", "libxlsxwriter directly", rawRate, raw.PeakGrowthKb, raw.FileBytes / 1024);
    std::printf("%-28s %12.0f %11ld KB %7ld KB\n", "TWorkbookWriter", ourRate, ours.PeakGrowthKb, ours.FileBytes / 1024);
    std::printf("%-28s %12.0f %11ld KB %7ld KB  (one run)\n", "TOLEExcel, Excel.Application", automationRate,
                automation.PeakGrowthKb, automation.FileBytes / 1024);
    std::printf("rate ratio against libxlsxwriter: TWorkbookWriter %.2f, TOLEExcel %.2f\n", ourRate / rawRate,
                automationRate / rawRate);
    return 0;
}
