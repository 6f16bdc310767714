/*
 * Emulates, in memory, the part of a spreadsheet automation model that clients reach through the
 * class registered as "Excel.Application". Workbooks.Add creates a book of sheets, ActiveSheet
 * gives its first sheet, and Cells(row, column) gives a cell with Value, NumberFormatLocal, Select
 * and Font.ColorIndex; SaveAs writes the book through TWorkbookWriter. The automation objects are
 * thin wrappers made anew on each access. They hold shared pointers to TAppData, TBookData and
 * TSheetData, so a change made through any wrapper is seen by all the others and outlives the
 * wrapper. Cells live in a per-sheet ordered map and become a file only on SaveAs.
 */
#include "services/excel/ExcelApplication.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/sheet/WorkbookWriter.h"

namespace {

// The ColorIndex a cell has until one is set. Font accepts it besides 1 to 56, and WriteBook
// writes no colour for it.
constexpr int kAutomaticColor = -4105;
// The largest 1-based row and column that CheckCell accepts; WriteBook shifts both to 0-based for
// the writer.
constexpr int kMaxRows = 1048576, kMaxColumns = 16384;
// Upper limit of the SheetsInNewWorkbook property; the lower limit is 1.
constexpr int kMaxSheetsInNewWorkbook = 255;

// The standard palette: colour index 1 to 56 as 0xRRGGBB.
constexpr int32_t kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// Value is set only through PutValue, which keeps it to the listed types. A cell may exist with an
// Empty value when only its format or colour was set.
struct TCell {
    Variant Value;              // Empty, String, Integer, Double, Boolean or Date
    std::string NumberFormat;   // "" is General
    int ColorIndex = kAutomaticColor;
};

// The map's key order (row, then column) is what lets WriteBook hand cells to the writer row by
// row. ActiveRow and ActiveColumn are 1-based and are written as the sheet's selected cell.
struct TSheetData {
    std::string Name;
    std::map<std::pair<int, int>, TCell> Cells;   // by (row, column): row by row, as the writer streams them
    int ActiveRow = 1, ActiveColumn = 1;
};

// SavedPath stays empty until a SaveAs succeeds, and Show opens nothing for a book without it.
struct TBookData {
    std::vector<std::shared_ptr<TSheetData>> Sheets;
    std::string SavedPath;
};

// One per application object, shared by its Workbooks collections and every workbook, so Visible
// and SheetsInNewWorkbook set on the application reach all of them.
struct TAppData {
    TExcelOptions Options;
    bool Visible = false;
    int SheetsInNewWorkbook = 3;
    std::vector<std::shared_ptr<TBookData>> Books;

    // Opens the saved file only when all of these hold: the application is visible, the book was
    // saved, HasDisplay is set and answers true, and OpenDocument is set.
    void Show(const TBookData& book) const {
        if (Visible && !book.SavedPath.empty() && Options.HasDisplay && Options.HasDisplay() && Options.OpenDocument)
            Options.OpenDocument(book.SavedPath);
    }
};

// A missing argument reads as Empty instead of failing. With no arguments, args.size() - 1 wraps
// to the largest size_t and also yields Empty.
const Variant& Arg(const OleArgs& args, size_t i) {
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

Variant Dispatch(std::shared_ptr<IDispatch> object) { return Variant(std::move(object)); }

// A text read as a plain decimal number, as typing it into a cell would.
bool ReadsAsNumber(std::string_view text, double& value) {
    const std::string trimmed = Trim(text);
    // Only digits, signs, points and e/E pass, and strtod must consume all of the text: " 12.5 "
    // gives 12.5, while "1,000", "inf" and "1e" stay text.
    if (trimmed.empty() || trimmed.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    return end == trimmed.c_str() + trimmed.size();
}

// Empty and Null clear the value but keep the cell's format and colour. Arrays and automation
// objects fall out of the switch into the type-mismatch error.
void PutValue(TCell& cell, const Variant& value) {
    switch (value.Type()) {
        case VarType::Empty:
        case VarType::Null:
            cell.Value = Variant();
            return;
        case VarType::String: {
            if (std::string refused = TSheetWriter::CheckText(value.StringRef()); !refused.empty())
                throw EOleError("The cell cannot hold this text: " + refused);
            double number = 0;
            // A text that reads as a number is stored as that number unless the cell's format is
            // "@": writing "007" gives 7, unless NumberFormatLocal was set to "@" first.
            if (cell.NumberFormat != "@" && ReadsAsNumber(value.StringRef(), number)) cell.Value = number;
            else cell.Value = value;
            return;
        }
        case VarType::Double:
            if (std::string refused = TSheetWriter::CheckNumber(value.AsDouble()); !refused.empty())
                throw EOleError("The cell cannot hold this number: " + refused);
            cell.Value = value;
            return;
        case VarType::Integer:
        case VarType::Boolean:
            cell.Value = value;
            return;
        case VarType::Date: {
            const double days = value.AsDate().Value;
            // A date without a format gets one: whole days such as 45000.0 give "yyyy-mm-dd", and
            // a fraction such as 45000.5 adds the time.
            if (cell.NumberFormat.empty())
                cell.NumberFormat = days == static_cast<double>(static_cast<int64_t>(days)) ? "yyyy-mm-dd"
                                                                                          : "yyyy-mm-dd hh:mm:ss";
            cell.Value = value;
            return;
        }
        case VarType::Array:
        case VarType::Dispatch:
            break;
    }
    throw EOleError("Type mismatch: a cell holds a single value, not " + std::string(VarTypeName(value.Type())));
}

void CheckCell(int row, int column) {
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw EOleError("Cells(" + std::to_string(row) + ", " + std::to_string(column) +
                        "): no such cell (rows 1 to 1048576, columns 1 to 16384)");
}

// The font of one cell; its members are matched by hand, as cells are many.
class TExcelFont : public IDispatch {
public:
    // Holds the sheet and the coordinates, not the cell, so each access looks the cell up afresh
    // and a read never creates it.
    TExcelFont(std::shared_ptr<TSheetData> sheet, int row, int column)
        : sheet_(std::move(sheet)), row_(row), column_(column) {}
    std::string DispatchName() const override { return "Excel.Font"; }

    Variant Invoke(std::string_view member, InvokeKind kind, OleArgs& args) override {
        if (!SameText(member, "ColorIndex")) throw EOleError("Unknown name: " + std::string(member) + " (Excel.Font)");
        if (kind != InvokeKind::PropertyPut) {
            auto it = sheet_->Cells.find({row_, column_});
            return it == sheet_->Cells.end() ? Variant(kAutomaticColor) : Variant(it->second.ColorIndex);
        }
        // The value is the last argument, as with the other property puts here.
        const int index = Arg(args, args.size() - 1).AsInt();
        if (index != kAutomaticColor && (index < 1 || index > 56))
            throw EOleError("ColorIndex " + std::to_string(index) + " is not in the palette (1 to 56, -4105)");
        // operator[] creates the cell with an Empty value when it is absent; WriteBook then writes
        // it as a formatted blank.
        sheet_->Cells[{row_, column_}].ColorIndex = index;
        return {};
    }

private:
    std::shared_ptr<TSheetData> sheet_;
    int row_, column_;
};

// One cell; made anew for each Cells(row, column), so it is kept small.
class TExcelRange : public IDispatch {
public:
    TExcelRange(std::shared_ptr<TSheetData> sheet, int row, int column)
        : sheet_(std::move(sheet)), row_(row), column_(column) {}
    std::string DispatchName() const override { return "Excel.Range"; }

    // Setting NumberFormatLocal before Value matters: PutValue reads the format to choose between
    // text and number, and to decide whether a date gets a format of its own.
    Variant Invoke(std::string_view member, InvokeKind kind, OleArgs& args) override {
        const bool put = kind == InvokeKind::PropertyPut;
        if (SameText(member, "Value")) {
            if (put) {
                PutValue(sheet_->Cells[{row_, column_}], Arg(args, args.size() - 1));
                return {};
            }
            const TCell* cell = Find();
            return cell ? cell->Value : Variant();
        }
        if (SameText(member, "NumberFormatLocal")) {
            if (put) {
                sheet_->Cells[{row_, column_}].NumberFormat = Arg(args, args.size() - 1).AsString();
                return {};
            }
            const TCell* cell = Find();
            // A cell without a format, or with no entry at all, reports "General".
            return Variant(cell && !cell->NumberFormat.empty() ? cell->NumberFormat : std::string("General"));
        }
        if (SameText(member, "Select") && !put) {
            // Recorded on the sheet and written by WriteBook as the sheet's selected cell.
            sheet_->ActiveRow = row_;
            sheet_->ActiveColumn = column_;
            return Variant(true);
        }
        if (SameText(member, "Font") && !put) return Dispatch(std::make_shared<TExcelFont>(sheet_, row_, column_));
        throw EOleError("Unknown name: " + std::string(member) + " (Excel.Range)");
    }

private:
    // Looks the cell up without inserting it, so reads leave the map unchanged.
    const TCell* Find() const {
        auto it = sheet_->Cells.find({row_, column_});
        return it == sheet_->Cells.end() ? nullptr : &it->second;
    }
    std::shared_ptr<TSheetData> sheet_;
    int row_, column_;
};

class TExcelWorksheet : public AutoObject {
public:
    TExcelWorksheet(std::shared_ptr<TBookData> book, std::shared_ptr<TSheetData> sheet)
        : AutoObject("Excel.Worksheet"), book_(std::move(book)), sheet_(std::move(sheet)) {
        Property(
            "Name", [this](OleArgs&) { return Variant(sheet_->Name); },
            [this](OleArgs&, const Variant& value) { SetName(value.AsString()); });
        // Reading Cells returns a fresh range object; assigning Cells(row, column) = value writes
        // the cell directly through PutValue.
        Property(
            "Cells",
            [this](OleArgs& a) {
                const auto [row, column] = Place(a);
                return Dispatch(std::make_shared<TExcelRange>(sheet_, row, column));
            },
            [this](OleArgs& a, const Variant& value) { PutValue(sheet_->Cells[Place(a)], value); });
    }

private:
    // The (row, column) of Cells' arguments.
    static std::pair<int, int> Place(const OleArgs& a) {
        // Arguments after the second are ignored; both coordinates are checked against the sheet
        // limits.
        if (a.size() < 2) throw EOleError("Cells needs a row and a column");
        const int row = a[0].AsInt(), column = a[1].AsInt();
        CheckCell(row, column);
        return {row, column};
    }

    void SetName(const std::string& name) {
        try {
            TWorkbookWriter::CheckSheetName(name);
        } catch (const ESheetError& e) {
            throw EOleError(e.Message());
        }
        // Renaming a sheet to its own name passes, because the sheet itself is skipped; names are
        // compared with SameText.
        for (const auto& other : book_->Sheets)
            if (other != sheet_ && SameText(other->Name, name))
                throw EOleError("Sheet name '" + name + "' is already taken by another sheet");
        sheet_->Name = name;
    }

    std::shared_ptr<TBookData> book_;
    std::shared_ptr<TSheetData> sheet_;
};

// Writes a workbook through the workbook writer: rows in order, so that the
// writer streams them with constant memory.
void WriteBook(const TBookData& book, const std::string& path) {
    // ConstantMemory relies on rows arriving in order, which each sheet's ordered cell map
    // provides.
    TWorkbookOptions options;
    options.ConstantMemory = true;
    TWorkbookWriter writer(path, options);
    for (const auto& sheetData : book.Sheets) {
        TSheetWriter& sheet = writer.AddSheet(sheetData->Name);
        for (const auto& [place, cell] : sheetData->Cells) {
            const auto [row, column] = place;
            TSheetFormat format;
            // A format is made only for cells with a number format or a colour. A colour index i
            // becomes kPalette[i - 1], and the automatic index becomes -1.
            if (!cell.NumberFormat.empty() || cell.ColorIndex != kAutomaticColor)
                format = writer.Format({cell.NumberFormat, cell.ColorIndex == kAutomaticColor ? -1 : kPalette[cell.ColorIndex - 1]});
            switch (cell.Value.Type()) {
                case VarType::String: sheet.WriteText(row - 1, column - 1, cell.Value.StringRef(), format); break;
                case VarType::Boolean: sheet.WriteBoolean(row - 1, column - 1, cell.Value.AsBoolean(), format); break;
                case VarType::Integer:
                // Integers are written as numbers through AsDouble, and dates as their day value
                // with the cell's date format.
                case VarType::Double: sheet.WriteNumber(row - 1, column - 1, cell.Value.AsDouble(), format); break;
                case VarType::Date: sheet.WriteNumber(row - 1, column - 1, cell.Value.AsDate().Value, format); break;
                default:
                    // An empty cell is written only as a blank that carries its format; one
                    // without a format or colour is skipped.
                    if (!(format == TSheetFormat())) sheet.WriteBlank(row - 1, column - 1, format);
                    break;
            }
        }
        sheet.SelectCell(sheetData->ActiveRow - 1, sheetData->ActiveColumn - 1);
    }
    // An ESheetError from any write reaches SaveAs, which then leaves SavedPath unchanged.
    writer.Close();
}

class TExcelWorkbook : public AutoObject {
public:
    TExcelWorkbook(std::shared_ptr<TAppData> app, std::shared_ptr<TBookData> book)
        : AutoObject("Excel.Workbook"), app_(std::move(app)), book_(std::move(book)) {
        Property("ActiveSheet", [this](OleArgs&) {
            // Sheets is never empty here, because Add makes at least one sheet. ActiveSheet is
            // always the first sheet, whatever cell was selected.
            return Dispatch(std::make_shared<TExcelWorksheet>(book_, book_->Sheets.front()));
        });
        Method("SaveAs", [this](OleArgs& a) {
            const std::string path = Arg(a, 0).AsString();
            if (Trim(path).empty()) throw EOleError("SaveAs needs a file name");
            try {
                WriteBook(*book_, path);
            } catch (const ESheetError& e) {
                throw EOleError(e.Message());
            }
            // Set only after the write succeeded; Show then opens the file if the application is
            // visible.
            book_->SavedPath = path;
            app_->Show(*book_);
            return Variant();
        });
    }

private:
    std::shared_ptr<TAppData> app_;
    std::shared_ptr<TBookData> book_;
};

class TExcelWorkbooks : public AutoObject {
public:
    explicit TExcelWorkbooks(std::shared_ptr<TAppData> app) : AutoObject("Excel.Workbooks"), app_(std::move(app)) {
        Method("Add", [this](OleArgs&) {
            auto book = std::make_shared<TBookData>();
            // The sheet count is read at the time of Add, so a later change of SheetsInNewWorkbook
            // leaves existing books alone; the sheets are named Sheet1 to SheetN.
            for (int i = 1; i <= app_->SheetsInNewWorkbook; ++i)
                book->Sheets.push_back(std::make_shared<TSheetData>(TSheetData{"Sheet" + std::to_string(i), {}, 1, 1}));
            // Kept in the application's list so that making the application visible later opens
            // the book, once it is saved.
            app_->Books.push_back(book);
            return Dispatch(std::make_shared<TExcelWorkbook>(app_, book));
        });
    }

private:
    std::shared_ptr<TAppData> app_;
};

class TExcelApplication : public AutoObject {
public:
    explicit TExcelApplication(TExcelOptions options)
        : AutoObject("Excel.Application"), app_(std::make_shared<TAppData>()) {
        app_->Options = std::move(options);
        Property(
            "SheetsInNewWorkbook", [this](OleArgs&) { return Variant(app_->SheetsInNewWorkbook); },
            [this](OleArgs&, const Variant& value) {
                const int count = value.AsInt();
                if (count < 1 || count > kMaxSheetsInNewWorkbook)
                    throw EOleError("SheetsInNewWorkbook must be 1 to 255, not " + std::to_string(count));
                app_->SheetsInNewWorkbook = count;
            });
        Property("Workbooks", [this](OleArgs&) { return Dispatch(std::make_shared<TExcelWorkbooks>(app_)); });
        Property(
            "Visible", [this](OleArgs&) { return Variant(app_->Visible); },
            [this](OleArgs&, const Variant& value) {
                // Saved books are opened only when Visible goes from false to true; setting it to
                // true again does not reopen them.
                const bool show = value.AsBoolean() && !app_->Visible;
                app_->Visible = value.AsBoolean();
                if (show)
                    for (const auto& book : app_->Books) app_->Show(*book);
            });
        Method("Quit", [this](OleArgs&) {
            // Only the application's list is cleared; a workbook object that a client still holds
            // keeps its data through its shared pointer.
            app_->Books.clear();
            app_->Visible = false;
            return Variant();
        });
    }

private:
    std::shared_ptr<TAppData> app_;
};

}  // namespace

void RegisterExcelApplication(TExcelOptions options) {
    // The options are captured by value, so each new application gets its own copy and its own
    // TAppData.
    RegisterOleClass("Excel.Application", [options] { return std::make_shared<TExcelApplication>(options); });
}
