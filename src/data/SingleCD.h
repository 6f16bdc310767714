#pragma once
// `TdmSingle`: the data module of every window that maintains one table. On
// top of TdmBase it
//  - carries values of the last saved record into the next new one (kept
//    values), fills the window's preset values, the user's field defaults and
//    the user-defined defaults into every new record;
//  - keeps the last key field out of the required check while automatic
//    numbering is on;
//  - sorts the browse grid by a clicked column (ascending, descending, back);
//  - adds the selection column "MultiSelected" that batch work reads;
//  - checks the basic-data rights of body records before a save, shows and
//    logs changes the server rejected, keeps the current record's colours in
//    step with the colour rules;
//  - exports the loaded query result to a spreadsheet file, through the
//    spreadsheet application ("Excel.Application", `OLEExcel1`) or written
//    directly.
//
// Export files: <profile folder>/c_data/<user id>/<program id>_yyyymmddhhnnss.xlsx
// (the time from the clock seam). Only the user's folder is ever created:
// without "c_data" in the profile folder every export stops with its folder
// message. Whatever happens, the dataset is back on its record with its
// controls enabled and its scroll events back, the progress window is closed,
// and a file that could not be written completely is not left behind.
//
// The window that owns the module answers through ISingleDataModuleWindow (and
// IDataModuleWindow, see BaseCD.h). Without such a window: no colours, no
// field defaults, no sorting, the selection column reads "N", and exports go
// below the client configuration's folder.
#include <string>

#include "platform/core/DateTime.h"
#include "platform/core/Desktop.h"
#include "platform/core/Variant.h"
#include "platform/vcl/Dialogs.h"
#include "src/data/BaseCD.h"

class TwwDBCustomComboBox;

class TOLEExcel;

// What the single-table data module asks of its window.
class ISingleDataModuleWindow {
public:
    virtual ~ISingleDataModuleWindow() = default;
    // Colour management (the user's "IsColorManage") is on.
    virtual bool ColorManageOn() const = 0;
    // After a save: reloads the colour rows, of the saved record when it was
    // added, otherwise by the window's last colour query.
    virtual void RefreshColorData(bool added) = 0;
    // The colour components forget the colours of the current record.
    virtual void ClearRecordColours() = 0;
    // The colour components take their colours from the current record of
    // the colour dataset.
    virtual void TakeRecordColours(TDataSet* colorData) = 0;
    // The user's settings document gives the window's fields their default
    // values (a new record).
    virtual void ApplyFieldDefaults() = 0;
    // Whether the browse grid has the current record of cdsMain selected.
    virtual bool BrowseRecordSelected() const = 0;
    // The browse grid lays its columns out anew (fields added or shown).
    virtual void RefreshBrowseLayout() = 0;
    // Whether a click on a column title may sort the records.
    virtual bool SortAllowed() const = 0;
    // The window still holds the host's condition (its show step is running).
    virtual bool HoldsHostCondition() const = 0;
    // The user's profile folder (the client configuration's folder).
    virtual std::string ProfileFolder() const = 0;
};

class TdmSingle : public TdmBase {
    VELMORA_CLASS(TdmSingle)
public:
    explicit TdmSingle(TComponent* owner);
    ~TdmSingle() override;

    // ---- components ----
    // AutoCloseExcel, ExceptRaise, not visible, ThousandSign ",", UICodePage "950".
    TOLEExcel* const OLEExcel1;

    // ---- members, in order ----
    bool AutoNumber() const noexcept { return autoNumber_; }
    // Lines name "=" value: the fields whose values pass from the last record
    // saved in add mode to the next new one. The program names the fields
    // (lines "NAME=" or "NAME= "); KeepValues stores each value followed by
    // one blank so that an empty value keeps its line.
    TStringList KeptValues;
    // The field of the last column sort, or nullptr.
    TField* SortField() const noexcept { return sortField_; }
    // The selection column "MultiSelected" once cdsMain has opened.
    TField* SelectField() const noexcept { return selectField_; }
    int KeyFieldCount() const noexcept { return keyFieldCount_; }
    // Two-dimensional: [0, i] a field name, [1, i] its value for the next new
    // record. Unassigned: none.
    Variant PresetValues;
    // The index fields in use before the first column sort.
    std::string DefaultIndexFields;
    bool ShowSelect() const noexcept { return showSelect_; }

    // ---- overridable operations, in slot order ----
    // Only when the value changes: AutoNumberField becomes the last key field
    // (made not required) when turned on and key fields are known, else "".
    virtual void SetAutoNumber(bool on);
    // Gives the existing fields of cdsMain named in PresetValues their values.
    virtual void ApplyPresetValues();
    virtual std::string GetAutoNumberField();
    // Writes the file directly (no spreadsheet application): header labels
    // as texts, 16- and 32-bit integers and floating-point numbers as
    // numbers, booleans "Y"/"N", everything else as its display text; a value
    // the file cannot hold shows "Error!" in its cell. False
    // when the folder or the file cannot be made or written (each with its
    // message); true when written or when there was nothing to export.
    // `flag` is accepted for the callers and not read.
    virtual bool ExportToXLSFile(TDataSet* dataSet, TComponent* owner, bool flag);
    // Runs before a new record is sent; empty here.
    virtual void BeforeSaveNew();
    // Drives the spreadsheet application: texts, integers (format "0_ "),
    // numbers with the field's decimals when `typed` (FieldDigits, default 7),
    // "Y"/"N", dates as displayed; a cell that fails shows "Error!" in red.
    // Then the folder, the save, and the question whether to open the file
    // (Yes shows the application, No closes it). False when the application
    // cannot be started, the folder cannot be made or the file cannot be
    // saved (each with its message), or on any other error; true otherwise.
    virtual bool ExportToExcel(TDataSet* dataSet, TComponent* owner, bool typed);
    // As ExportToExcel with every cell but texts and booleans written as its
    // display text, and fixed texts instead of the language file's.
    virtual bool ExportToExcelText(TDataSet* dataSet, TComponent* owner);
    // Fetches every packet still on the server, then goes to the first record.
    virtual void FetchAll(TDataSet* dataSet);
    // The n (0 to 10) of the first DigitFieldMap line "n=..." whose value
    // holds the field name (the line's object when it has one), else `def`.
    virtual int FieldDigits(const std::string& fieldName, int def);
    // `text` := the display text; for a field whose control type is
    // "CustomEdit" with a data-aware combo box of the window, the part before
    // the first tab of the first item that contains the display text.
    virtual void ExportDisplayText(TDataSet* dataSet, std::string& text, const std::string& displayText,
                                   const std::string& fieldName);
    // The home currency's (SYS003) decimals for the fields CurrencyFieldMap
    // lists under "SYS003||<digit type>".
    virtual void ApplyHomeCurrencyFormats();

    // ---- overrides ----
    // TdmBase's, then KeyFieldCount; with AutoNumber on and no AutoNumberField
    // yet, the last key field becomes it (made not required).
    void SetKeyFields(const std::string& text) override;
    // AutoNumber off, kept values, preset values, the user's field defaults,
    // the user-defined defaults (rules "Z01" without sources).
    void NewRecordHook() override;
    // The basic-data rights ("H11") of the first body dataset (master cdsMain,
    // not "cdsBody1"): E/200571 with the forbidden keys, E/200570 when none is
    // permitted. True without H11_KEY or such a dataset.
    bool BeforeSaveCheck() override;
    // TdmBase's save; after a successful add the kept values are taken; then
    // the colour rows and the record's colours are refreshed (errors
    // ignored). TdmBase's result.
    bool SaveData(TDataSet* dataSet) override;

    // ---- called by the window ----
    // Every kept value becomes one blank (a new series of records).
    void ClearKeptValues();
    void KeepValues();
    void RestoreKeptValues();
    // A click on a column title: a new field sorts ascending, the same field
    // again toggles descending and ascending, nullptr goes back to the order
    // before the first sort. Only plain data fields, only in browse state and
    // only when the window allows sorting.
    void SortByField(TField* field);
    // True when the last column sort is descending.
    bool SortDescending() const;
    void SetShowSelect(bool flag);
    // Locates the current record's colour row and hands it to the window's
    // colour components; nothing unless colour management is on; errors ignored.
    void ApplyRecordColour();

    // ---- published handlers ----
    void DataModuleCreate(TObject* sender);
    void DataModuleDestroy(TObject* sender);
    void cdsMainBeforeOpen(TDataSet* dataSet);
    void cdsMainAfterScroll(TDataSet* dataSet);
    // Shows the server's message (program text for the interface) as an error
    // and writes the context and the previous error code to the alert log.
    void cdsMainReconcileError(TClientDataSet* dataSet, EReconcileError& error, TUpdateKind kind,
                               TReconcileAction& action);

    // The export file's path for the moment `at`: folder "/" program id "_"
    // yyyymmddhhnnss ".xlsx", where folder is ExportFolder().
    std::string ExportFileName(TDateTime at) const;
    // <profile folder>/c_data/<user id>
    std::string ExportFolder() const;
    // Opens an exported file when the user answers Yes to the direct
    // export's question: the desktop's program when there is a display.
    TDocumentOpener OpenDocument = [](const std::string& path) {
        if (HasDesktopDisplay()) OpenWithDesktop(path);
    };

private:
    class TExportSink;
    class TAutomationSink;
    class TDirectSink;
    struct TAutomationTexts;

    ISingleDataModuleWindow* SingleWindow() const;
    // The first client dataset whose master is cdsMain, "cdsBody1" excepted:
    // the module's own first, then those cdsMain made for its nested fields.
    TDataSet* BodyDataSet() const;
    // Adds the calculated column "MultiSelected" unless cdsMain has it.
    void AddSelectField();
    // Walks the dataset as the exports do (see the .cpp) and hands every
    // header label and every field of every record to the sink.
    void WriteRecords(TDataSet* dataSet, TComponent* owner, const std::string& caption, TExportSink& sink);
    // Typed: numbers by the field's decimals; Plain: numbers as their text;
    // DisplayTexts: every cell but texts and booleans as its display text.
    enum class TAutomationCells { Typed, Plain, DisplayTexts };
    bool ExportThroughAutomation(TDataSet* dataSet, TComponent* owner, TAutomationCells cells,
                                 const TAutomationTexts& texts);
    // The window's data-aware combo box whose items give a field's export text
    // (nullptr: none), as ExportDisplayText describes. While WriteRecords walks
    // a dataset, each of its fields is looked up once, not once per record.
    const TwwDBCustomComboBox* ExportCombo(TDataSet* dataSet, const std::string& fieldName);
    struct TExportLookups;
    TExportLookups* exportLookups_ = nullptr;   // set while WriteRecords runs
    // Creates the user's export folder when missing (one level only).
    bool MakeExportFolder() const;
    // A message dialog through the window's converter (plain without one).
    int ShowDialog(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) const;

    bool autoNumber_ = false;
    TField* sortField_ = nullptr;
    TField* selectField_ = nullptr;
    int keyFieldCount_ = 0;
    bool showSelect_ = false;
};
