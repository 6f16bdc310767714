#pragma once
// `TdmBase`: the data module of every record-maintenance window. On top of
// TdmRadical it holds the program's main client dataset `cdsMain` (provider set
// by the program's data module, "pvdMain") and the colour rules' dataset
// `cdsMainColor`, and it decides:
//  - how the main dataset opens: packets of the server's MAX_RECORD records,
//    fetched one more whenever a scroll passes the end (ScrollFetch), the main
//    table, key fields and extra select columns from the server data;
//  - what a new record starts with (audit stamp, the program's hook, empty
//    texts and zero numbers), the audit stamp when editing starts, the window's
//    required-field check before every post;
//  - how numbers show: decimals per field (quantity fields from SYS068, fixed
//    decimals by field, or by the record's currency from the currency master,
//    asked once per currency), thousands and trailing zeros from the user's
//    number display settings, and the range check of typed numbers against
//    the server's number-field dictionary (message 100280 / 100288);
//  - the basic-data rights of body records (CheckBaseRights) and the SQL key
//    condition of a record (KeyCondition, values quoted safely).
//
// The window that owns the module answers three questions through
// IDataModuleWindow; without such a window every post is allowed, the edit
// state reads 0 and nothing is told after a scroll.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/classes/Persistent.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSource.h"
#include "src/data/RadicalCD.h"

// What the data module asks of its window (the record-maintenance window).
class IDataModuleWindow {
public:
    virtual ~IDataModuleWindow() = default;
    // The window's required-field check of the dataset; false stops the post.
    virtual bool CheckRequired(TDataSet* dataSet) = 0;
    // Refreshes the commands that depend on the current record's owner.
    virtual void UpdateRecordRights(TDataSet* dataSet) = 0;
    // 0 browse, 1 edit, 2 insert.
    virtual uint8_t EditState() const = 0;
};

enum class TCurrencyDigitType { cdtPrice, cdtMoney, cdtUnitCost, cdtCostsAmount };
// "cdtPrice" ... "cdtCostsAmount".
const char* CurrencyDigitTypeName(TCurrencyDigitType type) noexcept;

// The decimals of one currency (one row of the currency master CMSMF).
class TCurrencySetting : public TPersistent {
    VELMORA_CLASS(TCurrencySetting)
public:
    int UnitCostDigits = 0;      // MF005
    std::string CurrencyCode;    // MF001
    int MoneyDigits = 0;         // MF004
    int PriceDigits = 0;         // MF003
    int CostsAmountDigits = 0;   // MF006

    int Digits(TCurrencyDigitType type) const noexcept;
};

class TdmBase : public TdmRadical {
    VELMORA_CLASS(TdmBase)
public:
    explicit TdmBase(TComponent* owner);
    ~TdmBase() override;

    // ---- components ----
    TClientDataSet* const cdsMain;       // 20 records per packet, fetch on demand off
    TDataSource* const dsMain;
    TClientDataSet* const cdsMainColor;  // provider "pvdColor" when opened
    TDataSource* const dsMainColor;      // no dataset at first

    // ---- members, in order ----
    const std::string& KeyFields() const noexcept { return keyFields_; }        // server data M11_KEY
    const std::string& ExtraColumns() const noexcept { return extraColumns_; }  // M11_SELECT, see SetExtraColumns
    const std::string& DetailColumns() const noexcept { return detailColumns_; }
    const std::string& DetailJoins() const noexcept { return detailJoins_; }
    // Lines field name "=" precision "." scale (LoadNumberPrecision).
    TStringList NumberPrecision;
    int RecCount = 0;                    // records of the last main query
    bool ScrollFetch = true;             // fetch the next packet before scrolling past the end
    std::string QuantityFields;          // quantity fields whose decimals come from SYS068
    std::string MainTable;               // server data M11_TABLE
    std::string QuantityDigits;          // SYS068, read once
    bool MoneyFieldAutoZero = true;
    bool MoneyFieldThousand = true;
    bool QuantityFieldAutoZero = true;
    bool QuantityFieldThousand = true;
    // Lines decimals "=" field names: quantity fields with fixed decimals.
    TStringList DigitFieldMap;
    // Lines X "||" digit type name "=" entries "dataset:field,field;...": the
    // fields whose decimals follow the currency code of field X (or of the
    // home currency for X "SYS003").
    TStringList CurrencyFieldMap;
    // The last key field while automatic numbering is on (TdmSingle), else "".
    std::string AutoNumberField;
    // The field whose date goes with a request for a new number; set by the
    // program's data module.
    std::string DocDateField;

    // ---- overridable operations, in slot order ----
    virtual bool IsLocalServer() const;   // the connection's address is "127.0.0.1"
    // KeyFields changes only when the text differs without regard to case.
    virtual void SetKeyFields(const std::string& text);
    // Upper-cased, first column dropped, cut before "FROM", " AS " made " ":
    // items of an expression, a blank and an alias.
    virtual void SetExtraColumns(const std::string& text);
    // DetailColumns from the body select's column list (first column dropped)
    // and DetailJoins from its join clause, case kept. The column list ends at
    // the first "FROM" outside parentheses.
    virtual void SetDetailSelect(const std::string& text);
    virtual void AfterConnectHook();   // empty; the window calls it once set up
    // Adds the precisions of the table's number fields not yet known.
    virtual void LoadNumberPrecision(const std::string& table);
    // Gives the currency-dependent fields their edit format and display
    // handlers for the currency of `field` (every currency field of the map
    // when none is given; the field's own text when no code is given).
    virtual void ApplyCurrencyFormats(TDataSet* dataSet, TField* field, const std::string& currencyCode);
    // Re-applies the currency formats whenever the field changes (unless the
    // field has its own change handler).
    virtual void AttachCurrencyField(TField* field);
    // Basic-data rights of the dataset's records: false when the server
    // permits only some of them (or none: keys "ALL"); `keys` then lists up to
    // four forbidden keys (";" joined, ";..." when there are more) and the
    // dataset stands on the first of them. Server errors are logged and count
    // as permitted.
    virtual bool CheckBaseRights(TDataSet* dataSet, const std::string& prefix, std::string& keys);
    virtual bool BeforeSaveCheck();    // true here

    bool OpenMainData() override;
    // The other datasets but cdsMainColor, which OpenMainData tried already
    // (a server without colour rules is no error).
    void OpenOtherDatasets() override;
    // Audit fields of cdsMain visible and read-only (or hidden and editable).
    virtual void ShowAuditFields(bool show);

    // ---- published handlers ----
    void DataModuleCreate(TObject* sender);
    void DataModuleDestroy(TObject* sender);
    void cdsMainBeforeOpen(TDataSet* dataSet);
    void cdsMainAfterOpen(TDataSet* dataSet);
    void cdsMainNewRecord(TDataSet* dataSet);
    void cdsMainAfterEdit(TDataSet* dataSet);
    void cdsMainBeforePost(TDataSet* dataSet);
    void cdsMainBeforeScroll(TDataSet* dataSet);
    void cdsMainAfterScroll(TDataSet* dataSet);
    // Input of any numeric field: "," removed, rounded to the field's
    // decimals, checked against NumberPrecision (message 100280 above the
    // limit, 100288 below its negative, then 0); unreadable text gives 0.
    void NumberFieldSetText(TField* sender, const std::string& text);
    // Display of currency-dependent and quantity fields.
    void MoneyFieldGetText(TField* sender, std::string& text, bool displayText);
    void QuantityFieldGetText(TField* sender, std::string& text, bool displayText);

    // ---- number settings ----
    // Reads the user's "NumberFieldsSetting" group; any error leaves the four
    // settings as they are.
    void LoadNumberSettings();
    // Decimals of a number field; -1 when none are configured.
    int FieldDecimals(const std::string& fieldName);
    // Decimals by the currency of the field's CurrencyFieldMap line; -1 when
    // none applies.
    int CurrencyDecimals(const std::string& fieldName);
    // The currency's decimals of the type (0 for a currency the server does
    // not know; -1 without a code). The server is asked once per code.
    int CurrencyDigits(const std::string& currencyCode, TCurrencyDigitType type);
    // Gives the listed numeric fields the edit format for `digits` decimals
    // and the money (or quantity) display and the number input handlers
    // unless they have their own.
    void FormatNumberFields(const std::string& fieldList, int digits, bool money);
    void ApplyAllCurrencyFormats();

    // " and "-joined terms table.field=value for the comma list of fields
    // (condition names taken from `conditionFields` by position). Numbers are
    // written as numbers; every other value in single quotes with embedded
    // quotes doubled, so that no value can leave its quotes.
    void KeyCondition(TDataSet* dataSet, const std::string& fields, std::string& text, const std::string& table,
                      const std::string& conditionFields) const;

protected:
    IDataModuleWindow* Window() const;
    // The broker's server data (empty without a broker).
    const TStringList& ServerData() const;

private:
    // A field of the module, looked for in `first` (when given) before the
    // module's datasets in order; nullptr when there is none.
    TField* ModuleField(std::string_view name, const TDataSet* first = nullptr) const;
    // CurrencyDecimals with the currency field looked for in `near` first
    // (the display handler's own dataset: no walk over the module per cell).
    int CurrencyDecimals(std::string_view fieldName, const TDataSet* near);
    // The field's text by its own display format, as without a handler.
    static std::string OwnText(const TField* field);
    // The decimals of steps 1 and 2 of FieldDecimals; -2 when neither applies.
    int QuantityDecimals(const std::string& fieldName);
    std::string DisplayPattern(int digits, bool thousand, bool autoZero) const;

    std::string keyFields_, extraColumns_, detailColumns_, detailJoins_;
    std::map<std::string, std::unique_ptr<TCurrencySetting>, std::less<>> currencyCache_;
};
