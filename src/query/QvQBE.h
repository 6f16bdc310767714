#pragma once
// Query by example: the model behind the query dialog `TQBEForm`. The user states
// which records of the program's main table to load, on one of two pages, and
// never writes SQL:
//  - the grid page: one condition per row of four cells (field label, operator
//    display, value, logic word "AND"/"OR");
//  - the advanced page: a free condition text, built line by line from a field
//    box, an operator box and a value box, or typed by hand, plus a chosen sort
//    list; a detail page does the same for an attached detail table.
// On OK the model turns the active page into a WHERE text and an ORDER text,
// which the window sends to the server when it reopens its main dataset.
//
// The window (the dialog) owns the controls and keeps the model's page state in
// step with them: it hands the grid page's grid to the model at construction,
// copies its advanced-page controls into the model before OK (ConditionText,
// SortEntries, DetailOption, DetailConditionText, ActivePage, TopRowText), and
// shows the model's lists (FieldBox, OperatorTable, TopRowItems). Execute shows
// the dialog through the OnShowDialog seam.
//
// Values typed by the user reach the SQL text only through src/lib/SqlLiteral.h: quoted
// with their quotes doubled, or as bare numbers when they read as numbers. An
// operator or logic word that the grid's lists do not offer never reaches it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/db/FieldDefs.h"

class TCodeConverter;
class TDataSet;
class TField;
class TStringAlignGrid;

// ---- field classes ------------------------------------------------------------

// String kinds: compared with quoted texts and like patterns.
bool IsStringKind(TFieldType type) noexcept;
// Grid numeric kinds: small integer, integer, word, float, currency, BCD, bytes,
// variable bytes, large integer; compared with numbers.
bool IsGridNumericKind(TFieldType type) noexcept;
// Bare-value kinds of the advanced page: small integer, integer, word, float,
// bytes (currency and BCD values are quoted there).
bool IsBareValueKind(TFieldType type) noexcept;
// "COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE",
// "FLAG", without regard to case.
bool IsAuditField(std::string_view fieldName) noexcept;
// A column of the main table: the name ends in two digits that make a number of
// at least 1 ("MB001", "UDF51"; not "MB002C", "CREATOR", "MB000").
bool IsTableColumn(std::string_view fieldName) noexcept;
// The fields of the suite's attachment table "ATTACH" ("Parent", "KeyValues", ...).
bool IsAttachmentField(std::string_view fieldName) noexcept;

// The select-expression list that replaces the program's for the table "ATTACH".
extern const char* const kAttachSelectList;

// ---- what the model needs from the data module and the window --------------------

// Which of the data module's text handlers a field has.
enum class TQBEFieldFormat { None, Date, YearMonth, Year };

// The data module's field formats (its masks and handlers), as the query model
// asks for them. The window supplies an implementation over its data module.
class IQBEFieldFormats {
public:
    virtual ~IQBEFieldFormats() = default;
    virtual TQBEFieldFormat FormatOf(const TField& field) const = 0;
    virtual std::string DateFieldEditMask() const = 0;
    virtual std::string YMFieldEditMask() const = 0;
    // The stored six-digit form of a year-month typed in the date order and with
    // the separator (the data module's year-month input handler); empty when the
    // text does not read as one.
    virtual std::string YMText(const std::string& text) const = 0;
};

struct TQBEEnvironment {
    // The window's code-page converter; none: texts stay as they are, and the
    // interface counts as code page "936".
    const TCodeConverter* Converter = nullptr;
    // The data module's formats; none: no field has a mask, and only CREATE_DATE
    // and MODI_DATE count as date fields.
    const IQBEFieldFormats* Formats = nullptr;
    // The item list (lines of display text, tab, stored value) of the head grid's
    // combo box bound to a field, or nullptr when none is.
    std::function<const TStrings*(const TField& field)> HeadPickList;
    int DateFormatType = 1;            // SYS001: 1 to 5
    std::string DateSeparator = "/";   // SYS002
    int SqlType = 0;                   // the server's dialect: 0 or 1
    std::string DatabaseName;          // the broker's, for the detail condition
};

// ---- small rules ---------------------------------------------------------------

// The ten built-in lines of the operator table ("等于\t=" ... "存在于\tIN").
const std::vector<std::string>& DefaultOperatorLines();
// The operator table: the language text "C_Operators" of "TQBEForm" (a file in
// the client's language folder), else the built-in lines.
std::vector<std::string> ReadOperatorLines();

// Pick-list lookup: the stored value of the first line whose display (the part
// before its tab) equals `display` exactly; a line without a tab stores its
// display. False when no line shows it.
bool FindPickValue(const TStrings& list, const std::string& display, std::string& value);
// The stored value, or the text itself when no line shows it.
std::string PickListLookup(const TStrings& list, const std::string& text);

// Whether W counts as one of the select expressions: its first occurrence in the
// list stands at a word boundary (the list's start or end, CR, LF, a blank or a
// comma on each side). Case-sensitive.
bool IsSelectExpression(const std::string& selectList, const std::string& word);

// A date typed on the grid page to its eight digits "YYYYMMDD": three parts
// between separators, read as whole numbers, ordered by the date order (1 y-m-d,
// 2 m-d-y, 3 d-m-y, 4 and 5 era year + 1911, m, d). Empty for an empty text, a
// missing or unreadable part, or another order. The date is not checked.
std::string GridDateText(const std::string& text, int dateFormatType, const std::string& separator);

// ---- descriptors of the grid page's fields --------------------------------------

// One field the grid page offers.
class TRecordInfo : public TObject {
public:
    std::string Label;        // the trimmed display label
    std::string Expression;   // what a condition compares
    std::string EditMask;     // the date mask, the year-month mask, or empty
    TStringList PickList;     // display TAB stored lines; often empty
    TFieldType FieldType = TFieldType::ftString;
    bool CheckBox = false;
};

// The descriptors: lines "field name=label" whose objects are the descriptors,
// which the list owns.
class TRecordInfoList : public TStringList {
public:
    TRecordInfoList() = default;
    ~TRecordInfoList() override;
    void AddInfo(const std::string& fieldName, std::unique_ptr<TRecordInfo> info);
    void Delete(int index) override;
    void Clear() override;
    TRecordInfo* Info(int index) const;
    // The first descriptor whose label equals `label` without regard to case.
    TRecordInfo* Find(const std::string& label) const;
};

// ---- the advanced page's lists ----------------------------------------------------

// An entry of the chosen sort list: a field box item and its descending mark.
struct TQBESortEntry {
    std::string Item;
    bool Descending = false;
    bool operator==(const TQBESortEntry&) const = default;
};

// The fields one advanced page offers (the main table's, or the detail table's),
// with the condition lines and the sort text it builds.
class TQBEFieldBox {
public:
    // Builds the lists from the dataset's data fields: audit fields (visible or
    // not) in an audit group after the others; visible table columns (with table
    // "ATTACH" also its fields, visible or not) by name; other visible fields by
    // the select expression whose alias they are, by name when the list has no
    // such item, and not at all when the list is empty. An item "A=B" of the
    // select list reads as "B A". Labels go through the converter's UIToDB and
    // are padded with blanks to `labelWidth` columns.
    void Build(TDataSet* dataSet, const std::string& table, const std::string& selectList, int labelWidth,
               const TQBEEnvironment& environment);

    int Count() const noexcept { return static_cast<int>(entries_.size()); }
    // The field box item: padded label, tab, field name or select expression.
    const std::string& Item(int index) const;
    // The query field list: the field name of item `index`.
    const std::string& FieldName(int index) const;
    TFieldType FieldType(int index) const;
    std::vector<std::string> Items() const;
    const std::string& Table() const noexcept { return table_; }

    // The condition of one line: field box item `index`, operator `operatorIndex`
    // of the nine the operator box offers (= >= <= > < <> and the three like
    // forms), value V in its stored form. Empty for a bad index or an empty V.
    std::string ConditionLine(int index, int operatorIndex, const std::string& value) const;
    // Appends a line to a condition text: the condition alone on an empty text,
    // else a new line "  ", the logic word ("AND" unless "OR"), " " and the condition.
    static void AppendLine(std::string& conditionText, const std::string& logic, const std::string& condition);
    // The ORDER text: each entry's name (with the table in front unless it is a
    // select expression) and " asc" or " desc", joined by ","; an entry that is not
    // one of this box's items is left out. Empty for no entries.
    std::string OrderText(const std::vector<TQBESortEntry>& entries) const;

private:
    struct Entry {
        std::string item;
        std::string fieldName;
        TFieldType type;
    };
    std::string TablePart() const;   // "TABLE." or nothing for a blank table name
    std::vector<Entry> entries_;
    std::string table_;
    std::string selectList_;
    int sqlType_ = 0;
};

// The detail table of the detail page (nothing in this program attaches one).
struct TQBEDetailTable {
    std::string Table;
    std::string KeyFields;    // comma list, in the order of the main key list
    TDataSet* DataSet = nullptr;
    std::string SelectList;
    std::string AliasSuffix;  // written after the detail table's alias
};

// ---- the model ------------------------------------------------------------------

class TQBEModel {
public:
    // The grid page's grid: the model lays out its four columns (field, operator,
    // value, logic), gives column 1 the operator table and column 3 "AND" and "OR"
    // as pick lists, and reads and fills its rows. Both must outlive the model.
    TQBEModel(TStringAlignGrid& grid, const TQBEEnvironment& environment);
    ~TQBEModel();
    TQBEModel(const TQBEModel&) = delete;
    TQBEModel& operator=(const TQBEModel&) = delete;

    // ---- Prepare ----
    // Prepare (dataset, main table, hide-limit flag, select-expression list, key
    // list): PrepareFields followed by FillInitialRows. May be called again; the
    // user's condition text and chosen sort list stay.
    void Prepare(TDataSet* dataSet, const std::string& mainTable, bool hideLimit, const std::string& selectList,
                 const std::string& keyList);
    // Stores the inputs (with the "ATTACH" select list), builds the advanced page's
    // lists, empties the grid to one clear row and builds the descriptors and
    // column 0's pick list (labels through UIToProgram).
    void PrepareFields(TDataSet* dataSet, const std::string& mainTable, bool hideLimit, const std::string& selectList,
                       const std::string& keyList);
    // Tells the model that the dialog's texts are now converted for display (once
    // in the dialog's life): column 0's pick list, when a later Prepare builds it
    // again, is then built in display text, as the conversion leaves it, so that
    // the labels the user picks still match their descriptors.
    void SetTextsConverted() noexcept { textsConverted_ = true; }
    // One row per key that is a visible field, with its label and its value cell
    // prepared; the value cell of row 1 becomes current when a row was filled.
    void FillInitialRows();

    TDataSet* DataSet() const noexcept { return dataSet_; }
    const std::string& MainTable() const noexcept { return mainTable_; }
    const std::string& SelectList() const noexcept { return selectList_; }
    const std::string& KeyList() const noexcept { return keyList_; }
    bool HideLimit() const noexcept { return hideLimit_; }
    // 14 columns, or 22 when the interface code page is neither "936" nor "950".
    int LabelWidth() const;

    const TRecordInfoList& RecordInfos() const noexcept { return recordInfos_; }
    const TStrings& OperatorTable() const noexcept { return operators_; }
    const TQBEFieldBox& FieldBox() const noexcept { return fieldBox_; }
    const TQBEFieldBox& DetailFieldBox() const noexcept { return detailFieldBox_; }

    // ---- the grid page ----
    TStringAlignGrid& Grid() const noexcept { return grid_; }
    // The row's condition followed by a blank and its logic word ("AJSMB.MB001 =
    // 'A' AND"), or empty when the row gives nothing.
    std::string GridRowText(int row) const;
    // Every row's condition in parentheses, joined by the logic words.
    std::string GridWhereText() const;
    // The label last chosen in column 0, by which a new choice is noticed.
    const std::string& LastLabel() const noexcept { return lastLabel_; }
    void SetLastLabel(const std::string& label) { lastLabel_ = label; }
    // A field was chosen in column 0 of `row`: when the label differs from the last
    // chosen one, the value cell is prepared for it.
    void FieldChosen(int row);
    // Prepares the value cell of `row` for its field: emptied and reset, then a
    // number cell, a check box ("Y"/"N", showing "N"), or a cell with the field's
    // mask and pick list.
    void PrepareValueCell(int row);

    // ---- the advanced and detail pages (kept in step by the window) ----
    int ActivePage = 0;   // 0 grid, 1 advanced, 2 detail
    std::string ConditionText;
    std::vector<TQBESortEntry> SortEntries;
    bool DetailOption = false;
    std::string DetailConditionText;
    // Adds a condition line to ConditionText (or DetailConditionText) from the
    // field box; false, adding nothing, when the value is empty.
    bool AddConditionLine(int fieldIndex, int operatorIndex, const std::string& value, const std::string& logic);
    bool AddDetailConditionLine(int fieldIndex, int operatorIndex, const std::string& value,
                                const std::string& logic);
    std::string OrderText() const { return fieldBox_.OrderText(SortEntries); }

    // The detail table; its field box is built at once.
    void AttachDetail(const TQBEDetailTable& detail);
    // The combined WHERE: WHERE and a count of the matching detail rows; WHERE
    // itself when the detail WHERE is empty or no detail table is attached.
    std::string CombinedWhere(const std::string& where, const std::string& detailWhere) const;

    // ---- the record-count limit ----
    TStrings& TopRowItems() noexcept { return topRowItems_; }   // "500", "0", "100", "200", "1000", "1500"
    std::string TopRowText = "500";
    // The limit as a number; 500 when the text is not one.
    int GetTopRows() const;
    // Selects item n, or puts n at the top of the items first.
    void SetTopRows(int n);
    // The system value SYS151 as the limit; a value that is not a whole number of
    // 0 or more leaves the limit as it is.
    void SetTopRowsFromSysValue(const std::string& sys151);

    // ---- results ----
    // Runs when OK is pressed, before the dialog closes: WHERE, combined WHERE and
    // ORDER from the active page. The grid page first stores its open cell edit,
    // which may refuse (the silent abort: nothing changes).
    void DoCondition();
    // The combined WHERE when the detail option is on, else the WHERE, unconverted.
    std::string GetWhereText() const;
    const std::string& GetOrderText() const noexcept { return orderText_; }

    struct TResult {
        bool Accepted = false;
        std::string Where;
        std::string Order;
    };
    // Shows the dialog through OnShowDialog. Accepted: the WHERE text (as
    // GetWhereText) through UIToProgram, and the ORDER text, or the key list when
    // the ORDER text is blank. Cancelled: not accepted, texts empty. Raises
    // EInvalidOperation when no dialog is attached.
    TResult Execute();
    // DoCondition without the dialog: the WHERE text through UIToProgram and the
    // ORDER text as it is, possibly empty.
    TResult ApplyScheme();

    // The seam the dialog fills: shows it modally; true when the user pressed OK,
    // which has run DoCondition.
    std::function<bool()> OnShowDialog;

private:
    std::string UIToProgram(const std::string& text) const;
    std::string ProgramToUI(const std::string& text) const;
    void BuildRecordInfos();

    TStringAlignGrid& grid_;
    TQBEEnvironment env_;
    TStringList operators_;
    TRecordInfoList recordInfos_;
    TQBEFieldBox fieldBox_;
    TQBEFieldBox detailFieldBox_;
    std::unique_ptr<TQBEDetailTable> detail_;
    TStringList topRowItems_;
    TDataSet* dataSet_ = nullptr;
    std::string mainTable_, selectList_, keyList_;
    bool hideLimit_ = false;
    bool textsConverted_ = false;
    std::string lastLabel_;
    std::string whereText_, combinedWhere_, orderText_;
};
