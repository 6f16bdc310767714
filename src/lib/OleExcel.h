#pragma once
// `TOLEExcel`: a non-visual component that drives the spreadsheet application
// "Excel.Application" late-bound: it makes a workbook with one sheet, writes
// cells with a number format each, saves the workbook and shows or closes the
// application. Rows and columns count from 1, as the application counts them.
//
// What it sends, by operation (member names as the application knows them):
//   Connect        CreateOleObject("Excel.Application"), kept as Application
//   Disconnect     Quit (when AutoCloseExcel); the three objects are dropped
//   SetVisible     Visible := the flag
//   NewWorkbook    SheetsInNewWorkbook := 1; WorkBooks.Add, kept as Workbook;
//                  its ActiveSheet kept as Sheet
//   SetSheetName   Sheet.Name := text
//   SaveWorkbook   Workbook.SaveAs(file name)
//   SelectCell     Sheet.Cells(row, column).Select
//   WriteText      (with the format flag: SelectCell(1, 1) and
//   WriteInteger    Cells(row, column).NumberFormatLocal := "@", "0_ " or
//   WriteNumber     NumberFormat) then Cells(row, column) := the value
//
// An operation that needs an object the component does not hold does
// nothing. Errors of the application (none installed, a failed Add or
// SaveAs) reach the caller unchanged.
//
// The settings that no operation reads (ExceptRaise, DecimalSeparator,
// DateType, TimeType, DateTimeType, UICodePage and the four events) are only
// stored.
#include <cstdint>
#include <string>

#include "platform/classes/Component.h"
#include "platform/core/Variant.h"

enum class TDateType {
    tpDate_1, tpDate_2, tpDate_3, tpDate_4, tpDate_5, tpDate_6, tpDate_7, tpDate_8, tpDate_9, tpDate_10, tpDate_11
};
enum class TTimeType { tp_Time1, tp_Time2, tp_Time3, tp_Time4, tp_Time5, tp_Time6, tp_Time7, tp_Time8 };
enum class TDateTimeType { tp_DateTime1, tp_DateTime2 };
enum class TNumberType { tp_Number1, tp_Number2, tp_Number3, tp_Number4, tp_Number5 };

class TOLEExcel : public TComponent {
    VELMORA_CLASS(TOLEExcel)
public:
    // Sets the defaults and reads UICodePage from the client configuration.
    explicit TOLEExcel(TComponent* owner);
    // Disconnect; then, with AutoCloseExcel, an application still held is
    // asked to quit. Errors of the application are not raised from here.
    ~TOLEExcel() override;

    // Creates the application object; nothing in design mode. Connected
    // tells whether it worked.
    void Connect();
    void Disconnect();
    bool Connected() const noexcept { return connected_; }

    // The objects held, unassigned when none (the data module reaches a cell's
    // font through Sheet()).
    const Variant& Application() const noexcept { return application_; }
    const Variant& Workbook() const noexcept { return workbook_; }
    const Variant& Sheet() const noexcept { return sheet_; }

    void NewWorkbook();
    void SetSheetName(const std::string& name);
    void SaveWorkbook(const std::string& fileName);
    void SelectCell(int row, int column);
    void WriteText(int row, int column, bool format, const std::string& text);
    void WriteInteger(int row, int column, bool format, int value);
    void WriteNumber(int row, int column, bool format, double value);
    // The number format of Decimals, ThousandSign and NumberType, such as
    // "#,##0.00_ " (tp_Number4 with 2 decimals and ",").
    std::string NumberFormat() const;

    // ---- published settings ----
    bool AutoCloseExcel() const noexcept { return autoCloseExcel_; }
    void SetAutoCloseExcel(bool v) { autoCloseExcel_ = v; }
    bool ExceptRaise() const noexcept { return exceptRaise_; }
    void SetExceptRaise(bool v) { exceptRaise_ = v; }
    uint16_t Decimals() const noexcept { return decimals_; }
    void SetDecimals(uint16_t v) { decimals_ = v; }
    // One character; a longer text keeps its first character.
    const std::string& DecimalSeparator() const noexcept { return decimalSeparator_; }
    void SetDecimalSeparator(const std::string& v);
    // The flag last handed to the application; setting it without an
    // application changes nothing.
    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool visible);
    TDateType DateType() const noexcept { return dateType_; }
    void SetDateType(TDateType v) { dateType_ = v; }
    TTimeType TimeType() const noexcept { return timeType_; }
    void SetTimeType(TTimeType v) { timeType_ = v; }
    TDateTimeType DateTimeType() const noexcept { return dateTimeType_; }
    void SetDateTimeType(TDateTimeType v) { dateTimeType_ = v; }
    TNumberType NumberType() const noexcept { return numberType_; }
    void SetNumberType(TNumberType v) { numberType_ = v; }
    const std::string& ThousandSign() const noexcept { return thousandSign_; }
    void SetThousandSign(const std::string& v) { thousandSign_ = v; }
    const std::string& UICodePage() const noexcept { return uiCodePage_; }
    void SetUICodePage(const std::string& v) { uiCodePage_ = v; }

    TNotifyEvent BeforeConnect;
    TNotifyEvent AfterConnect;
    TNotifyEvent OnOpenBook;
    TNotifyEvent OnCloseBook;

private:
    // Cells(row, column) of the sheet.
    Variant Cell(int row, int column) const;
    // Cells(row, column) := value.
    void PutCell(int row, int column, const Variant& value);
    // The format flag's step: SelectCell(1, 1), then the cell's NumberFormatLocal.
    void FormatCell(int row, int column, const std::string& numberFormat);
    void DropObjects() noexcept;

    Variant application_, workbook_, sheet_;
    bool connected_ = false;
    bool autoCloseExcel_ = true;
    bool exceptRaise_ = true;
    uint16_t decimals_ = 0;
    std::string decimalSeparator_ = ".";
    bool visible_ = false;
    TDateType dateType_ = TDateType::tpDate_8;
    TTimeType timeType_ = TTimeType::tp_Time1;
    TDateTimeType dateTimeType_ = TDateTimeType::tp_DateTime1;
    TNumberType numberType_ = TNumberType::tp_Number4;
    std::string thousandSign_ = ",";
    std::string uiCodePage_ = "936";
};
