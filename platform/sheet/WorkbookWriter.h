#pragma once
// Spreadsheet files (.xlsx) written with libxlsxwriter. `TWorkbookWriter` makes
// one workbook file, `TSheetWriter` is one of its sheets. Rows and columns count
// from 0; texts are UTF-8.
//
// Nothing that looks finished appears before Close has succeeded: the workbook
// is written into a hidden file beside the target ("." + file name + a unique
// part + ".part"), which Close moves into place in one step. A failed Close, and
// a writer destroyed without Close, remove it. The hidden file is created when
// the writer is made, so a folder that cannot take the file is reported before
// any cell is written.
//
// Constant memory (TWorkbookOptions::ConstantMemory): a row goes to a temporary
// file as soon as a later row is written, so memory stays flat whatever the
// number of rows. Rows must then come in ascending order (a cell of a row before
// the current one raises), and texts are stored in their cells rather than in
// the shared text table.
//
// Column widths (TWorkbookOptions::FitColumns): Close gives each column that
// holds a cell the width of its widest cell plus two, counted in display
// columns (a CJK character takes two) and at most 255; a number counts as its
// number format shows it.
//
// Every refusal of libxlsxwriter raises ESheetError naming the cause and the
// place: a refused sheet name, a cell outside the sheet, a text too long for a
// cell, a row out of order, and the errors of writing the file (a folder that
// cannot be written, a full disk).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"

VELMORA_DECLARE_EXCEPTION(ESheetError, Exception);

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

struct TWorkbookOptions {
    bool ConstantMemory = false;
    bool FitColumns = true;
    // The folder of libxlsxwriter's temporary files (created and removed at
    // once, so nothing stays behind); empty: the target's folder.
    std::string TempFolder;
};

// How a cell looks: its number format ("" is General, "@" text, "#,##0.00_ ")
// and its font colour as 0xRRGGBB (-1 for the automatic colour).
struct TCellStyle {
    std::string NumberFormat;
    int32_t FontColor = -1;
    bool operator<(const TCellStyle& other) const {
        return NumberFormat != other.NumberFormat ? NumberFormat < other.NumberFormat : FontColor < other.FontColor;
    }
};

// A style registered with a workbook (TWorkbookWriter::Format); the default
// handle is the General format. Valid while its workbook lives.
class TSheetFormat {
public:
    TSheetFormat() = default;
    bool operator==(const TSheetFormat&) const = default;
    struct Info;   // the workbook's record of the style, opaque to callers

private:
    friend class TWorkbookWriter;
    friend class TSheetWriter;
    explicit TSheetFormat(const Info* info) : info_(info) {}
    const Info* info_ = nullptr;
};

class TSheetWriter {
public:
    TSheetWriter(const TSheetWriter&) = delete;
    TSheetWriter& operator=(const TSheetWriter&) = delete;

    const std::string& Name() const noexcept { return name_; }

    // A text cell. Raises ESheetError for a text that CheckText refuses, and
    // as described above.
    void WriteText(int row, int col, std::string_view text, TSheetFormat format = {});
    // A number cell; raises ESheetError for a value that CheckNumber refuses.
    void WriteNumber(int row, int col, double value, TSheetFormat format = {});
    void WriteBoolean(int row, int col, bool value, TSheetFormat format = {});
    // An empty cell that keeps its format (nothing is written without one).
    void WriteBlank(int row, int col, TSheetFormat format);
    // The cell the sheet opens on (A1 unless set).
    void SelectCell(int row, int col);

    // What a cell can hold, for callers that keep cells before they write
    // them: the reason a text (not UTF-8, longer than 32767 characters) or a
    // number (infinite or NaN) cannot be stored, or "" when it can.
    static std::string CheckText(std::string_view text);
    static std::string CheckNumber(double value);

private:
    friend class TWorkbookWriter;
    TSheetWriter(lxw_worksheet* sheet, std::string name, bool fitColumns);
    void Check(int error, int row, int col) const;
    void Widen(int col, int columns);
    int ApplyWidths() noexcept;   // the first libxlsxwriter error, 0 when none
    // Constant memory: writes the last row and checks that every row reached
    // the temporary file; the reason of a failure, else "".
    std::string FlushRows() noexcept;

    lxw_worksheet* sheet_;
    std::string name_;
    bool fitColumns_;
    std::vector<int> widths_;   // display columns of the widest cell, by column
};

class TWorkbookWriter {
public:
    // Prepares the workbook for `path` and creates its hidden file beside it.
    // Raises ESheetError when the file cannot be created there (the reason
    // from the system, such as a missing folder or one without write access).
    explicit TWorkbookWriter(std::string path, TWorkbookOptions options = {});
    // Without a successful Close: nothing is written and the hidden file goes.
    ~TWorkbookWriter();
    TWorkbookWriter(const TWorkbookWriter&) = delete;
    TWorkbookWriter& operator=(const TWorkbookWriter&) = delete;

    const std::string& Path() const noexcept { return path_; }

    // A new sheet, owned by the workbook. Raises ESheetError for a name that a
    // spreadsheet refuses (see CheckSheetName) and after Close.
    TSheetWriter& AddSheet(const std::string& name);
    // The handle of a style; the same style gives the same handle.
    TSheetFormat Format(const TCellStyle& style);
    // Writes the file and moves it into place. Raises ESheetError naming the
    // cause; the target is then left as it was and the hidden file is gone.
    // A second call raises.
    void Close();

    // Raises ESheetError naming the reason when `name` cannot name a sheet:
    // empty, longer than 31 characters, holding one of [ ] : * ? / \ or
    // starting or ending with an apostrophe.
    static void CheckSheetName(const std::string& name);

private:
    // Writes and moves the file into place; the reason of a failure, else "".
    std::string WriteFile();
    void Discard() noexcept;

    std::string path_, partPath_;
    TWorkbookOptions options_;
    lxw_workbook* workbook_ = nullptr;
    std::vector<std::unique_ptr<TSheetWriter>> sheets_;
    std::map<TCellStyle, std::unique_ptr<TSheetFormat::Info>> formats_;
};
