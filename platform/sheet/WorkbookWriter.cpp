/*
 * Writes workbooks through libxlsxwriter into a hidden part file beside the target, and renames
 * that file over the target only after every step, a disk flush included, has worked.
 * TWorkbookWriter owns the library's workbook, hands out one TSheetWriter per AddSheet, and caches
 * one format per TCellStyle. A format's parsed Info lets the sheet writers estimate how wide
 * numbers show when fitting columns. Cell writes check their input and turn library errors into
 * ESheetError messages that name the sheet and the cell. Close applies the fitted widths, flushes
 * the rows held in temporary files, closes the workbook and renames it; a failure, or destruction
 * without Close, discards the part file.
 */
#include "platform/sheet/WorkbookWriter.h"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/core/Strings.h"

// What a number format needs to estimate how wide a number shows.
struct TSheetFormat::Info {
    // The format is made by workbook_add_format, and the library's workbook owns and frees it.
    lxw_format* Format = nullptr;
    int Decimals = -1;     // -1: General (or text, which shows numbers as General)
    // Set by any ',' in the first section.
    bool Grouped = false;
    bool Percent = false;
    int Literals = 0;      // padding ("_x"), quoted and other literal characters
};

namespace {

// Counted in characters with Utf8Length.
constexpr int kMaxSheetName = 31;
constexpr size_t kMaxText = 32767;   // characters
constexpr double kMaxColumnWidth = 255;

std::string SystemReason(int error) { return std::strerror(error); }

// For example, "row 3, column 0 (from 0)".
std::string CellPlace(int row, int col) {
    return "row " + std::to_string(row) + ", column " + std::to_string(col) + " (from 0)";
}

// Reads the first section of a number format (the one positive numbers use).
void ParseNumberFormat(const std::string& format, TSheetFormat::Info& info) {
    // An empty format, "@" or General leaves Decimals at -1. "#,##0.00" gives Decimals 2 with
    // Grouped set, and "0.0%" gives Decimals 1 with Percent set.
    if (format.empty() || format == "@" || SameText(format, "General")) return;
    info.Decimals = 0;
    bool afterPoint = false, quoted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (quoted) {
            // Each quoted character counts as one literal; the quotes themselves do not.
            if (c == '"') quoted = false;
            else ++info.Literals;
            continue;
        }
        // Only the first section counts: "0.00;(0.00)" is read as "0.00".
        if (c == ';') break;
        switch (c) {
            case '"': quoted = true; break;
            case '0': case '#': case '?': if (afterPoint) ++info.Decimals; break;
            case '.': afterPoint = true; break;
            case ',': info.Grouped = true; break;
            case '%': info.Percent = true; break;
            // '_' and '\' skip the next character and count one literal for the pair, so "0_)"
            // gives Literals 1.
            case '_': case '\\': ++info.Literals; ++i; break;
            default: ++info.Literals; break;
        }
    }
}

int NumberColumns(double value, const TSheetFormat::Info* info) {
    char text[400];
    if (!info || info->Decimals < 0) {
        std::snprintf(text, sizeof text, "%.10G", value);
        return std::min(static_cast<int>(std::strlen(text)), 11);
    }
    const double shown = std::fabs(info->Percent ? value * 100 : value);
    std::snprintf(text, sizeof text, "%.*f", info->Decimals, shown);
    const char* point = std::strchr(text, '.');
    const int digits = point ? static_cast<int>(point - text) : static_cast<int>(std::strlen(text));
    return (value < 0 ? 1 : 0) + digits + (info->Grouped ? (digits - 1) / 3 : 0) +
           (info->Decimals > 0 ? info->Decimals + 1 : 0) + (info->Percent ? 1 : 0) + info->Literals;
}

// The hidden file beside `path` that the workbook is written into; created here.
std::string CreatePartFile(const std::string& path) {
    // Names look like ".report.xlsx.<pid>-<n>.part". O_EXCL takes only a name nobody else has;
    // EEXIST moves on to the next counter value, for up to 100 tries, and any other error throws.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                                 std::to_string(counter++) + ".part";
        const std::string part = (folder / name).string();
        const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // The file only reserves the name; libxlsxwriter opens it again by its path.
            close(fd);
            return part;
        }
        if (errno != EEXIST) throw ESheetError("Cannot create the file " + path + ": " + SystemReason(errno));
    }
    throw ESheetError("Cannot create the file " + path + ": no free temporary name beside it");
}

// Flushes a written file to the disk, so that a late write error (a full disk,
// a network folder) is seen before the file is declared complete. The system's
// error number, 0 when it worked.
int SyncFile(const std::string& file) noexcept {
    // The file is reopened read-only because fsync needs only a descriptor.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error;
}

}  // namespace

// ---- TSheetWriter -------------------------------------------------------------

TSheetWriter::TSheetWriter(lxw_worksheet* sheet, std::string name, bool fitColumns)
    : sheet_(sheet), name_(std::move(name)), fitColumns_(fitColumns) {}

void TSheetWriter::Check(int error, int row, int col) const {
    if (error == LXW_NO_ERROR) return;
    std::string reason = lxw_strerror(static_cast<lxw_error>(error));
    // The reason is replaced only when the place lies within the sheet's limits, so an
    // out-of-range error there can only come from the row order.
    if (error == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE && row >= 0 && col >= 0 && row < LXW_ROW_MAX &&
        col < LXW_COL_MAX)
        reason = "rows must be written in ascending order with constant memory";
    throw ESheetError("Sheet " + name_ + ", " + CellPlace(row, col) + ": " + reason);
}

void TSheetWriter::Widen(int col, int columns) {
    if (!fitColumns_) return;
    // New entries start at -1, meaning no width; ApplyWidths skips them.
    if (static_cast<size_t>(col) >= widths_.size()) widths_.resize(static_cast<size_t>(col) + 1, -1);
    widths_[static_cast<size_t>(col)] = std::max(widths_[static_cast<size_t>(col)], columns);
}

std::string TSheetWriter::CheckText(std::string_view text) {
    if (!IsValidUtf8(text)) return "text is not UTF-8";
    // The byte count is checked first because characters never exceed bytes, so Utf8Length runs
    // only for texts over 32767 bytes.
    if (text.size() > kMaxText && Utf8Length(text) > kMaxText) return lxw_strerror(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED);
    return {};
}

std::string TSheetWriter::CheckNumber(double value) {
    return std::isfinite(value) ? std::string() : std::string("a number must be finite");
}

void TSheetWriter::WriteText(int row, int col, std::string_view text, TSheetFormat format) {
    // Refused text throws before the library is called, so no cell is written.
    if (std::string refused = CheckText(text); !refused.empty())
        throw ESheetError("Sheet " + name_ + ", " + CellPlace(row, col) + ": " + refused);
    // libxlsxwriter takes a terminated text; views into larger buffers are not.
    thread_local std::string buffer;
    buffer.assign(text);
    Check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), buffer.c_str(),
                                 format.info_ ? format.info_->Format : nullptr),
          row, col);
    // Display columns never exceed bytes: a text no longer than the column's
    // widest so far cannot widen it.
    if (fitColumns_ && (static_cast<size_t>(col) >= widths_.size() ||
                        static_cast<int>(text.size()) > widths_[static_cast<size_t>(col)]))
        Widen(col, DisplayColumns(text));
}

void TSheetWriter::WriteNumber(int row, int col, double value, TSheetFormat format) {
    if (std::string refused = CheckNumber(value); !refused.empty())
        throw ESheetError("Sheet " + name_ + ", " + CellPlace(row, col) + ": " + refused);
    Check(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value,
                                 format.info_ ? format.info_->Format : nullptr),
          row, col);
    // The width is estimated from the value and the format's Info; with no format, General is
    // assumed.
    if (fitColumns_) Widen(col, NumberColumns(value, format.info_));
}

void TSheetWriter::WriteBoolean(int row, int col, bool value, TSheetFormat format) {
    Check(worksheet_write_boolean(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value ? 1 : 0,
                                  format.info_ ? format.info_->Format : nullptr),
          row, col);
    // "TRUE" and "FALSE" take 4 and 5 columns.
    Widen(col, value ? 4 : 5);
}

void TSheetWriter::WriteBlank(int row, int col, TSheetFormat format) {
    Check(worksheet_write_blank(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                format.info_ ? format.info_->Format : nullptr),
          row, col);
}

void TSheetWriter::SelectCell(int row, int col) {
    // The range is checked here and reported through Check with the same out-of-range message the
    // writes give.
    if (row < 0 || col < 0 || row >= LXW_ROW_MAX || col >= LXW_COL_MAX)
        Check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, row, col);
    worksheet_set_selection(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                            static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col));
}

// This matters only in constant-memory mode, where rows go to a temporary file; errno is reset so
// the message reflects this flush alone.
std::string TSheetWriter::FlushRows() noexcept {
    // libxlsxwriter ignores failed writes of its temporary row file and would
    // package what reached it, so the rows are flushed and checked here.
    if (!sheet_->optimize_row || !sheet_->optimize_tmpfile) return {};
    // Writes out the row still held in memory before the file is flushed.
    lxw_worksheet_write_single_row(sheet_);
    errno = 0;
    if (fflush(sheet_->optimize_tmpfile) == 0 && !ferror(sheet_->optimize_tmpfile)) return {};
    return "the rows of sheet " + name_ + " could not be stored" + (errno ? " (" + SystemReason(errno) + ")" : "");
}

int TSheetWriter::ApplyWidths() noexcept {
    for (size_t col = 0; col < widths_.size(); ++col) {
        if (widths_[col] < 0) continue;
        // Two columns of padding are added, capped at 255: a widest value of 10 gives a width of
        // 12.
        const double width = std::min(kMaxColumnWidth, widths_[col] + 2.0);
        const lxw_error error =
            worksheet_set_column(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), width, nullptr);
        if (error != LXW_NO_ERROR) return error;
    }
    return LXW_NO_ERROR;
}

// ---- TWorkbookWriter ----------------------------------------------------------

TWorkbookWriter::TWorkbookWriter(std::string path, TWorkbookOptions options)
    : path_(std::move(path)), options_(std::move(options)) {
    if (path_.empty()) throw ESheetError("Cannot create a workbook without a file name");
    // The part file comes first, so the workbook, and by default its temporary files, live in the
    // target's folder.
    partPath_ = CreatePartFile(path_);
    lxw_workbook_options lxwOptions{};
    lxwOptions.constant_memory = options_.ConstantMemory ? LXW_TRUE : LXW_FALSE;
    // Temporary files beside the target by default: a full disk then shows in
    // the writes libxlsxwriter checks, not only in those it ignores.
    if (options_.TempFolder.empty()) options_.TempFolder = std::filesystem::path(partPath_).parent_path().string();
    // tmpdir points into options_.TempFolder, which must stay unchanged while the workbook exists.
    lxwOptions.tmpdir = options_.TempFolder.data();
    workbook_ = workbook_new_opt(partPath_.c_str(), &lxwOptions);
    if (!workbook_) {
        // Discard also removes the part file that was just created.
        Discard();
        throw ESheetError("Cannot create the workbook " + path_ + ": out of memory");
    }
}

// Without a successful Close, the part file is deleted; after one, partPath_ is empty and nothing
// is unlinked.
TWorkbookWriter::~TWorkbookWriter() { Discard(); }

// Safe to call again: each step checks and clears its own state.
void TWorkbookWriter::Discard() noexcept {
    if (workbook_) lxw_workbook_free(workbook_);
    workbook_ = nullptr;
    if (!partPath_.empty()) unlink(partPath_.c_str());
    partPath_.clear();
}

// These checks run before the library's, so the messages carry the sheet's name.
void TWorkbookWriter::CheckSheetName(const std::string& name) {
    if (name.empty()) throw ESheetError("Sheet name is empty");
    if (Utf8Length(name) > kMaxSheetName)
        throw ESheetError("Sheet name '" + name + "' refused: " + lxw_strerror(LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED));
    if (name.find_first_of("[]:*?/\\") != std::string::npos)
        throw ESheetError("Sheet name '" + name + "' refused: " +
                          lxw_strerror(LXW_ERROR_INVALID_SHEETNAME_CHARACTER));
    if (name.front() == '\'' || name.back() == '\'')
        throw ESheetError("Sheet name '" + name + "' refused: " +
                          lxw_strerror(LXW_ERROR_SHEETNAME_START_END_APOSTROPHE));
}

TSheetWriter& TWorkbookWriter::AddSheet(const std::string& name) {
    if (!workbook_) throw ESheetError("The workbook " + path_ + " is closed");
    CheckSheetName(name);
    // The library's own check also refuses a name the workbook already uses.
    const lxw_error refused = workbook_validate_sheet_name(workbook_, name.c_str());
    if (refused != LXW_NO_ERROR) throw ESheetError("Sheet name '" + name + "' refused: " + lxw_strerror(refused));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook_, name.c_str());
    if (!sheet) throw ESheetError("Sheet '" + name + "' could not be added to " + path_);
    sheets_.push_back(std::unique_ptr<TSheetWriter>(new TSheetWriter(sheet, name, options_.FitColumns)));
    return *sheets_.back();
}

TSheetFormat TWorkbookWriter::Format(const TCellStyle& style) {
    if (!workbook_) throw ESheetError("The workbook " + path_ + " is closed");
    // operator[] inserts an empty entry; if workbook_add_format fails, the entry stays empty and
    // the next call for the style tries again.
    auto& info = formats_[style];
    if (!info) {
        auto made = std::make_unique<TSheetFormat::Info>();
        made->Format = workbook_add_format(workbook_);
        if (!made->Format) throw ESheetError("Cannot add a cell format to " + path_ + ": out of memory");
        if (!style.NumberFormat.empty()) format_set_num_format(made->Format, style.NumberFormat.c_str());
        if (style.FontColor >= 0)
            format_set_font_color(made->Format, style.FontColor == 0 ? LXW_COLOR_BLACK : style.FontColor);
        ParseNumberFormat(style.NumberFormat, *made);
        info = std::move(made);
    }
    // The TSheetFormat keeps a raw pointer into formats_, which is valid while this writer lives.
    return TSheetFormat(info.get());
}

void TWorkbookWriter::Close() {
    // After a successful Close, workbook_ is null, so a second Close throws here.
    if (!workbook_) throw ESheetError("The workbook " + path_ + " is closed");
    const std::string failure = WriteFile();
    if (failure.empty()) return;
    Discard();
    throw ESheetError("Cannot write the workbook " + path_ + ": " + failure);
}

std::string TWorkbookWriter::WriteFile() {
    for (auto& sheet : sheets_) {
        // Widths must be set before workbook_close writes the sheets out.
        if (const int error = sheet->ApplyWidths(); error != LXW_NO_ERROR)
            return lxw_strerror(static_cast<lxw_error>(error));
        if (std::string failure = sheet->FlushRows(); !failure.empty()) return failure;
    }
    // workbook_close frees the workbook whatever happens.
    lxw_workbook* workbook = std::exchange(workbook_, nullptr);
    // errno is reset so that a nonzero value after the call adds the system's reason to the
    // library's.
    errno = 0;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        const int systemError = errno;
        std::string reason = lxw_strerror(error);
        if (systemError != 0) reason += " (" + SystemReason(systemError) + ")";
        return reason;
    }
    if (const int systemError = SyncFile(partPath_); systemError != 0) return SystemReason(systemError);
    // The part file lies in the target's folder, so rename replaces the target in a single step.
    if (rename(partPath_.c_str(), path_.c_str()) != 0) return SystemReason(errno);
    // Cleared so that Discard, run from the destructor, unlinks nothing.
    partPath_.clear();
    return {};
}
