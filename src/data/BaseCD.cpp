/*
 * The data module that list windows are built on: it owns the main client dataset with its data
 * source and a colour dataset, opens them from the table, key and select texts the server lists,
 * fills audit fields and defaults into new records, and formats numeric fields. Decimal counts
 * come from QuantityFields, DigitFieldMap and CurrencyFieldMap through QuantityDecimals and
 * CurrencyDecimals. FormatNumberFields installs text handlers that repeat those lookups for every
 * displayed value, so currency digits are fetched once per code and cached. DataModuleCreate must
 * clear the maps and cache before OpenMainData, whose AfterOpen applies the currency formats.
 * CheckBaseRights builds a key condition, asks the application server which rows are permitted and
 * reports up to four forbidden keys.
 */
#include "src/data/BaseCD.h"

#include <optional>
#include <set>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/db/Fields.h"
#include "platform/db/NumberFormat.h"
#include "src/data/KnlBase.h"
#include "src/data/KnlRadical.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/server/Brokers.h"
#include "src/server/UserSettings.h"

// Built once on first call (function-local static) and registered with TPersistent as its parent
// class.
const TClassInfo& TCurrencySetting::StaticClass() {
    static const TClassInfo info("TCurrencySetting", &TPersistent::StaticClass());
    return info;
}

// The factory lambda lets the class registry create the module by name through NewDataModule.
const TClassInfo& TdmBase::StaticClass() {
    static const TClassInfo info("TdmBase", &TdmRadical::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmBase>(owner); });
    return info;
}

// These exact names appear after "||" in CurrencyFieldMap names, and DigitTypeByName matches
// against them, so renaming one changes which map lines are recognised; values outside the enum
// give "".
const char* CurrencyDigitTypeName(TCurrencyDigitType type) noexcept {
    switch (type) {
        case TCurrencyDigitType::cdtPrice: return "cdtPrice";
        case TCurrencyDigitType::cdtMoney: return "cdtMoney";
        case TCurrencyDigitType::cdtUnitCost: return "cdtUnitCost";
        case TCurrencyDigitType::cdtCostsAmount: return "cdtCostsAmount";
    }
    return "";
}

// Values outside the enum give 0 digits.
int TCurrencySetting::Digits(TCurrencyDigitType type) const noexcept {
    switch (type) {
        case TCurrencyDigitType::cdtPrice: return PriceDigits;
        case TCurrencyDigitType::cdtMoney: return MoneyDigits;
        case TCurrencyDigitType::cdtUnitCost: return UnitCostDigits;
        case TCurrencyDigitType::cdtCostsAmount: return CostsAmountDigits;
    }
    return 0;
}

namespace {

// Iteration order used by DigitTypeByName and ApplyCurrencyFormats.
constexpr TCurrencyDigitType kDigitTypes[] = {TCurrencyDigitType::cdtPrice, TCurrencyDigitType::cdtMoney,
                                              TCurrencyDigitType::cdtUnitCost, TCurrencyDigitType::cdtCostsAmount};

// Case-insensitive: "CDTMONEY" gives cdtMoney; an unknown name gives nullopt, which
// CurrencyDecimals turns into -1.
std::optional<TCurrencyDigitType> DigitTypeByName(std::string_view name) {
    for (TCurrencyDigitType type : kDigitTypes)
        if (SameText(name, CurrencyDigitTypeName(type))) return type;
    return std::nullopt;
}

// Names the component and returns it, so members can be named inside the constructor's initializer
// list.
template <typename T>
T* Named(T* component, const char* name) {
    component->SetName(name);
    return component;
}

bool IsWordDelimiter(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == ',' || c == ':' || c == ';';
}

// True when `word` occurs in `text` delimited by the text's ends, blanks, line
// breaks, ",", ":" or ";" (names compared without regard to case). Display
// handlers ask this for every cell they paint, so it allocates nothing.
bool ContainsWord(std::string_view text, std::string_view word) {
    // An empty word never matches, and a word longer than the text cannot.
    if (word.empty() || word.size() > text.size()) return false;
    // Example: text "MB004, MB005", word "mb005": at 0 the substring differs; at 7 the preceding
    // blank delimits, the substring matches, and end 12 equals the size, so true. In "XMB005" the
    // match at 1 is skipped because "X" precedes it.
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        // A candidate must start at the text's start or right after a delimiter before the
        // case-insensitive comparison counts.
        if ((at > 0 && !IsWordDelimiter(text[at - 1])) || !SameText(text.substr(at, word.size()), word)) continue;
        const size_t end = at + word.size();
        if (end == text.size() || IsWordDelimiter(text[end])) return true;
    }
    return false;
}

// The name and the value of a list line ("name=value"), without copies.
std::string_view LineNamePart(std::string_view line) { return line.substr(0, line.find('=')); }
// A line without "=" gives an empty value, while LineNamePart gives the whole line as the name.
std::string_view LineValuePart(std::string_view line) {
    const size_t equal = line.find('=');
    return equal == std::string_view::npos ? std::string_view() : line.substr(equal + 1);
}


bool IsNumericField(const TField* field) { return dynamic_cast<const TNumericField*>(field) != nullptr; }

// Types whose text goes into SQL unquoted.
bool IsUnquotedType(TFieldType type) {
    switch (type) {
        case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftWord:
        case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD:
        case TFieldType::ftAutoInc: case TFieldType::ftLargeint: case TFieldType::ftFMTBcd:
            return true;
        default:
            return false;
    }
}

// Each single quote is doubled inside the surrounding quotes: O'K becomes 'O''K'.
std::string QuotedSql(std::string_view text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// The text of a dataset's field that names it after an optional "table.".
std::string FieldPart(const std::string& name) {
    // Only the first dot counts: "CMSMA.MA001 " gives "MA001"; a name without a dot is only
    // trimmed.
    const size_t dot = name.find('.');
    return Trim(dot == std::string::npos ? name : name.substr(dot + 1));
}

}  // namespace

// The four components are owned by the module, and Named runs before the body, so each is named
// before it is bound or wired.
TdmBase::TdmBase(TComponent* owner)
    : TdmRadical(owner),
      cdsMain(Named(new TClientDataSet(this), "cdsMain")),
      dsMain(Named(new TDataSource(this), "dsMain")),
      cdsMainColor(Named(new TClientDataSet(this), "cdsMainColor")),
      dsMainColor(Named(new TDataSource(this), "dsMainColor")) {
    // Starts with packets of 20 records and no fetch on demand; OpenMainData may replace the
    // packet size with the server's.
    MIDAS->Bind(cdsMain);
    cdsMain->SetPacketRecords(20);
    cdsMain->SetFetchOnDemand(false);
    // The lambdas capture this; the datasets are owned by the module, so they do not outlive it.
    cdsMain->BeforeOpen = [this](TDataSet* d) { cdsMainBeforeOpen(d); };
    cdsMain->AfterOpen = [this](TDataSet* d) { cdsMainAfterOpen(d); };
    cdsMain->AfterEdit = [this](TDataSet* d) { cdsMainAfterEdit(d); };
    cdsMain->BeforePost = [this](TDataSet* d) { cdsMainBeforePost(d); };
    cdsMain->BeforeScroll = [this](TDataSet* d) { cdsMainBeforeScroll(d); };
    cdsMain->AfterScroll = [this](TDataSet* d) { cdsMainAfterScroll(d); };
    cdsMain->OnNewRecord = [this](TDataSet* d) { cdsMainNewRecord(d); };
    dsMain->SetDataSet(cdsMain);
    // The colour dataset gets the same binding and packet setup but no handlers and no data
    // source; its provider is set only in OpenMainData.
    MIDAS->Bind(cdsMainColor);
    cdsMainColor->SetPacketRecords(20);
    cdsMainColor->SetFetchOnDemand(false);
    OnCreate = [this](TObject* sender) { DataModuleCreate(sender); };
    OnDestroy = [this](TObject* sender) { DataModuleDestroy(sender); };
}

TdmBase::~TdmBase() = default;

// Null when the owner is not an IDataModuleWindow; every handler that uses it checks for null
// first.
IDataModuleWindow* TdmBase::Window() const { return dynamic_cast<IDataModuleWindow*>(Owner()); }

// Without Brokers an empty static list is returned, so Values lookups read empty text instead of
// failing.
const TStringList& TdmBase::ServerData() const {
    static const TStringList none;
    return Brokers ? Brokers->ServerData : none;
}

// Searches `first` before every dataset the module owns, in component order; the first match wins,
// so a name present in two datasets resolves to the earlier one.
TField* TdmBase::ModuleField(std::string_view name, const TDataSet* first) const {
    if (first)
        if (TField* field = first->FindField(name)) return field;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(Components(i)))
            if (TField* field = dataSet->FindField(name)) return field;
    return nullptr;
}

// ---- life cycle ----

void TdmBase::DataModuleCreate(TObject*) {
    // The maps and cache cleared here are what every formatting lookup reads.
    ConnectFlag = true;
    ScrollFetch = true;
    NumberPrecision.Clear();
    DigitFieldMap.Clear();
    CurrencyFieldMap.Clear();
    currencyCache_.clear();
    // All four display flags start true until LoadNumberSettings reads the stored setting.
    MoneyFieldAutoZero = MoneyFieldThousand = QuantityFieldAutoZero = QuantityFieldThousand = true;
}

// Maps and cache are cleared before any dataset closes; then every owned dataset is closed, and
// the connection only when it is connected.
void TdmBase::DataModuleDestroy(TObject*) {
    DigitFieldMap.Clear();
    CurrencyFieldMap.Clear();
    currencyCache_.clear();
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(Components(i))) dataSet->Close();
    if (MIDAS->Connected()) MIDAS->Close();
    NumberPrecision.Clear();
}

// An exact text comparison: any other spelling of the local address counts as remote.
bool TdmBase::IsLocalServer() const { return MIDAS->Address() == "127.0.0.1"; }

void TdmBase::SetKeyFields(const std::string& text) {
    // Case-insensitive, so text differing only in case keeps the stored spelling.
    if (!SameText(text, keyFields_)) keyFields_ = text;
}

// Example: "select a, b.Y as Z from T" is upper-cased, loses its first column up to ",", is cut
// before "FROM" and trimmed to "B.Y AS Z", and " AS " then becomes " ", giving "B.Y Z".
void TdmBase::SetExtraColumns(const std::string& text) {
    std::string columns = UpperCase(text);
    CutToken(columns, ",");
    columns = CutToken(columns, "FROM");
    extraColumns_ = ReplaceAll(Trim(columns), " AS ", " ", false);
}

// The column list ends at the first "FROM" outside parentheses, so a subquery inside a column does
// not end it.
void TdmBase::SetDetailSelect(const std::string& text) {
    const std::string upper = UpperCase(text);
    size_t from = std::string::npos;
    int depth = 0;
    for (size_t i = 0; i < upper.size(); ++i) {
        if (upper[i] == '(') ++depth;
        else if (upper[i] == ')') --depth;
        else if (depth == 0 && upper.compare(i, 4, "FROM") == 0) {
            from = i;
            break;
        }
    }
    // With no top-level "FROM" (unbalanced parentheses, say) the first "FROM" anywhere is used,
    // and without one the whole text counts as columns.
    if (from == std::string::npos) from = upper.find("FROM");
    if (from == std::string::npos) from = upper.size();

    // Unlike SetExtraColumns, " AS " is removed before the first column is dropped; the remaining
    // columns are kept trimmed.
    std::string columns = ReplaceAll(Trim(upper.substr(0, from)), " AS ", " ", false);
    CutToken(columns, ",");
    detailColumns_ = Trim(columns);

    // Upper-casing keeps every byte's position, so the join is cut from the
    // original text with the positions found in the upper-cased one.
    size_t start = std::min(from + 4, upper.size());
    while (start < upper.size() && TrimView(upper.substr(start, 1)).empty()) ++start;
    size_t join = std::string::npos;
    // std::string::npos is larger than every position, so the minimum is the earliest LEFT, RIGHT
    // or INNER found after the table, or npos when none occurs.
    for (const char* keyword : {"LEFT", "RIGHT", "INNER"}) join = std::min(join, upper.find(keyword, start));
    if (join == std::string::npos) {
        detailJoins_.clear();
        return;
    }
    // Example: "select a,b from T left join U on U.k=T.k where x=1" gives " left join U on U.k=T.k
    // ", in the original case; without WHERE the join runs to the text's end.
    const size_t where = upper.find("WHERE", join);
    detailJoins_ = " " + text.substr(join, (where == std::string::npos ? upper.size() : where) - join);
}

// The default does nothing after connecting.
void TdmBase::AfterConnectHook() {}

// The default accepts every save.
bool TdmBase::BeforeSaveCheck() { return true; }

// ---- opening ----

bool TdmBase::OpenMainData() {
    // A server that names no packet size (0) would leave the window without
    // records for good: the dataset then keeps its own packet size.
    if (const int packet = Brokers ? Brokers->GetMaxRecord() : 0; packet != 0) cdsMain->SetPacketRecords(packet);
    // Table and key names come from the server data; the extra columns and detail select are read
    // only when SYS150 starts with "Y".
    const TStringList& serverData = ServerData();
    MainTable = serverData.Values("M11_TABLE");
    SetKeyFields(serverData.Values("M11_KEY"));
    if (Brokers && Brokers->GetSysParam("SYS150").starts_with("Y")) {
        SetExtraColumns(serverData.Values("M11_SELECT"));
        SetDetailSelect(serverData.Values("D11_SELECT"));
    }
    // An exception here reaches the caller, unlike one from the colour dataset below; AfterOpen
    // applies the currency formats during this call.
    cdsMain->Open();
    SetAuditLabels(cdsMain);
    try {
        // The colour dataset uses cdsMain's packet size, which the server value above may already
        // have replaced.
        cdsMainColor->SetPacketRecords(cdsMain->PacketRecords());
        cdsMainColor->SetProviderName("pvdColor");
        cdsMainColor->Open();
    } catch (const Exception&) {
        // The window works without colour rules.
    }
    // The result is whether cdsMain is open after the attempt.
    return cdsMain->Active();
}

void TdmBase::OpenOtherDatasets() { OpenClosedDataSets(cdsMainColor); }

void TdmBase::cdsMainBeforeOpen(TDataSet*) {}

// Currency formats are applied on every open; RecCount is refreshed only when AppServer holds a
// dispatch interface.
void TdmBase::cdsMainAfterOpen(TDataSet*) {
    ApplyAllCurrencyFormats();
    if (AppServer.IsDispatch()) RecCount = AppServer.Call("GetRecCount").AsInt();
}

// ---- new records, edits, posts and scrolls ----

void TdmBase::cdsMainNewRecord(TDataSet* dataSet) {
    // The audit stamp and the hook run before defaulting, so any field they fill is no longer null
    // and keeps their value.
    StampAudit(dataSet);
    NewRecordHook();
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields(i);
        // Calculated columns (the selection column) hold no value to default.
        if (field->FieldKind() != TFieldKind::fkData || !field->IsNull()) continue;
        // OnValidate is held while the default is written, so defaults do not trigger validation.
        THeldEvents quiet(field, {"OnValidate"});
        switch (field->DataType()) {
            case TFieldType::ftString:
                // Strings get "", small integer, integer and float fields get 0; other types,
                // dates or currency for example, stay null.
                SetFieldValue(field, "", false);
                break;
            case TFieldType::ftSmallint: case TFieldType::ftInteger: case TFieldType::ftFloat:
                SetFieldValue(field, "0", true);
                break;
            default:
                break;
        }
    }
}

void TdmBase::cdsMainAfterEdit(TDataSet* dataSet) {
    // Audit fields are stamped on edit only when the window reports EditState 1; without a window
    // nothing is stamped.
    if (IDataModuleWindow* window = Window(); window && window->EditState() == 1) StampAudit(dataSet);
}

void TdmBase::cdsMainBeforePost(TDataSet* dataSet) {
    // Abort cancels the post when the window reports missing required values; without a window
    // every post goes ahead.
    if (IDataModuleWindow* window = Window(); window && !window->CheckRequired(dataSet)) Abort();
}

void TdmBase::cdsMainBeforeScroll(TDataSet* dataSet) {
    // ScrollFetch starts true in DataModuleCreate; clearing it stops fetching ahead while
    // scrolling.
    if (ScrollFetch) FetchNextOnScroll(dataSet, dsMain);
}

void TdmBase::cdsMainAfterScroll(TDataSet* dataSet) {
    IDataModuleWindow* window = Window();
    if (!window) return;
    try {
        // Exceptions from the rights update are swallowed, so a failure never stops the scroll.
        window->UpdateRecordRights(dataSet);
    } catch (const std::exception&) {
        // The record's commands stay as they were.
    }
}

void TdmBase::ShowAuditFields(bool show) {
    // Bound controls stay disabled while field properties change and are restored at scope end.
    TDisabledControls disabled(cdsMain);
    for (int i = 0; i < cdsMain->FieldCount(); ++i) {
        TField* field = cdsMain->Fields(i);
        if (!AuditFieldName(field->FieldName())) continue;
        field->SetVisible(show);
        field->SetReadOnly(show);
    }
}

// ---- number settings ----

void TdmBase::LoadNumberSettings() {
    // Without a broker or a readable setting the four flags keep their current values.
    TNumberFieldsSetting setting;
    if (!Brokers || !ReadNumberFieldsSetting(*Brokers, setting)) return;
    QuantityFieldAutoZero = setting.QuantityFieldAutoZero;
    QuantityFieldThousand = setting.QuantityFieldThousand;
    MoneyFieldAutoZero = setting.MoneyFieldAutoZero;
    MoneyFieldThousand = setting.MoneyFieldThousand;
}

// Results: the quantity digits for fields named in QuantityFields; the number before "=" of the
// first DigitFieldMap line whose value lists the field (line "2=MB004,MB005" gives 2 for MB005, -1
// when it isn't a number); -2 when neither lists the field.
int TdmBase::QuantityDecimals(const std::string& fieldName) {
    if (ContainsWord(QuantityFields, fieldName)) {
        // SYS068 is read only while QuantityDigits is empty, and empty or unparsable text gives 3
        // digits.
        if (QuantityDigits.empty() && Brokers) QuantityDigits = Brokers->GetSysParam("SYS068");
        return static_cast<int>(StrToIntDef(QuantityDigits, 3));
    }
    for (int i = 0; i < DigitFieldMap.Count(); ++i) {
        const std::string_view line = DigitFieldMap.Strings(i);
        if (ContainsWord(LineValuePart(line), fieldName)) return static_cast<int>(StrToIntDef(LineNamePart(line), -1));
    }
    return -2;
}

int TdmBase::FieldDecimals(const std::string& fieldName) {
    const int quantity = QuantityDecimals(fieldName);
    // -2 means "not a quantity field", so only then does the currency map decide; the result may
    // still be -1.
    return quantity != -2 ? quantity : CurrencyDecimals(fieldName);
}

int TdmBase::CurrencyDecimals(const std::string& fieldName) { return CurrencyDecimals(fieldName, nullptr); }

// Map lines read "source||type=fields". For "MA003||cdtMoney=MB010,MB011", MB011 takes money
// digits for the code held in field MA003, searched in `near` first; a source "SYS003" that is no
// field uses that system parameter. The first line listing the field decides, even when it yields
// -1.
int TdmBase::CurrencyDecimals(std::string_view fieldName, const TDataSet* near) {
    for (int i = 0; i < CurrencyFieldMap.Count(); ++i) {
        const std::string_view line = CurrencyFieldMap.Strings(i);
        if (!ContainsWord(LineValuePart(line), fieldName)) continue;
        const std::string_view name = LineNamePart(line);
        const size_t bars = name.find("||");
        const std::string_view source = TrimView(name.substr(0, bars));
        const std::optional<TCurrencyDigitType> digitType =
            bars == std::string_view::npos ? std::nullopt : DigitTypeByName(TrimView(name.substr(bars + 2)));
        // A name without "||" or with an unknown type name yields -1.
        if (!digitType) return -1;
        if (const TField* field = ModuleField(source, near)) return CurrencyDigits(field->AsString(), *digitType);
        if (SameText(source, "SYS003")) return CurrencyDigits(Brokers ? Brokers->GetSysParam("SYS003") : "", *digitType);
        return -1;
    }
    return -1;
}

// An empty code gives -1 at once; a cached code answers without any server call.
int TdmBase::CurrencyDigits(const std::string& currencyCode, TCurrencyDigitType type) {
    if (currencyCode.empty()) return -1;
    auto found = currencyCache_.find(currencyCode);
    if (found != currencyCache_.end()) return found->second->Digits(type);
    Variant rows;
    if (Brokers) {
        try {
            // The code travels as a bound value, never inside the SQL text.
            rows = Brokers->CallCounter(
                "SimpleSql", Variant::ArrayOf({"select top 1 MF001,MF003,MF004,MF005,MF006 from $$CMSMF CMSMF where MF001=?",
                                               "MF001,MF003,MF004,MF005,MF006", Brokers->DatabaseName, "N",
                                               Variant::ArrayOf({currencyCode})}));
        } catch (const Exception& e) {
            // A failed query is only logged; the code then gets a setting holding only its code,
            // below.
            WriteAlertLog("BaseCD", "CurrencyDigits(" + currencyCode + "): " + e.Message(), "D");
        }
    }
    if (rows.IsArray()) {
        for (const Variant& row : rows.Elements()) {
            // Rows with fewer than five columns are skipped; indexes start at the array's low
            // bound, and unparsable digit columns become 0.
            if (!row.IsArray() || row.Count() < 5) continue;
            auto setting = std::make_unique<TCurrencySetting>();
            const int low = row.LowBound();
            setting->CurrencyCode = row[low].AsString();
            setting->PriceDigits = static_cast<int>(StrToIntDef(row[low + 1].AsString(), 0));
            setting->MoneyDigits = static_cast<int>(StrToIntDef(row[low + 2].AsString(), 0));
            setting->UnitCostDigits = static_cast<int>(StrToIntDef(row[low + 3].AsString(), 0));
            setting->CostsAmountDigits = static_cast<int>(StrToIntDef(row[low + 4].AsString(), 0));
            // The key is copied out before the setting is moved into the cache.
            const std::string code = setting->CurrencyCode;
            currencyCache_.insert_or_assign(code, std::move(setting));
        }
    }
    found = currencyCache_.find(currencyCode);
    // Caching a setting for a code the server did not return means a failed or empty lookup is not
    // repeated until the cache is cleared.
    if (found == currencyCache_.end()) {
        auto empty = std::make_unique<TCurrencySetting>();
        empty->CurrencyCode = currencyCode;
        found = currencyCache_.emplace(currencyCode, std::move(empty)).first;
    }
    return found->second->Digits(type);
}

// A numeric field with its own DisplayFormat is formatted with it; any other field shows its plain
// text.
std::string TdmBase::OwnText(const TField* field) {
    const auto* numeric = dynamic_cast<const TNumericField*>(field);
    return numeric && !numeric->DisplayFormat().empty() ? FormatFloat(numeric->DisplayFormat(), field->AsFloat())
                                                        : field->AsString();
}

// Example: 2 digits, thousand separators and auto zero give "#,##0.00"; without auto zero
// "#,##0.##", without separators "###0.00". Negative digits count as 0.
std::string TdmBase::DisplayPattern(int digits, bool thousand, bool autoZero) const {
    return std::string("#") + (thousand ? "," : "") + "##0." +
           std::string(static_cast<size_t>(std::max(digits, 0)), autoZero ? '0' : '#');
}

// Runs for every displayed value: null shows empty, -1 keeps the field's own text, and otherwise
// the value is rounded to the digits before formatting.
void TdmBase::MoneyFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    const int digits = CurrencyDecimals(sender->FieldName(), sender->DataSet());
    if (digits == -1) {
        text = OwnText(sender);
        return;
    }
    text = FormatFloat(DisplayPattern(digits, MoneyFieldThousand, MoneyFieldAutoZero),
                       RoundTo(digits, sender->AsFloat()));
}

void TdmBase::QuantityFieldGetText(TField* sender, std::string& text, bool) {
    if (sender->IsNull()) {
        text.clear();
        return;
    }
    const int digits = QuantityDecimals(sender->FieldName());
    // Both -1 and -2 fall back to the field's own text; unlike money, the value is not rounded
    // before formatting.
    if (digits < 0) {
        text = OwnText(sender);
        return;
    }
    text = FormatFloat(DisplayPattern(digits, QuantityFieldThousand, QuantityFieldAutoZero), sender->AsFloat());
}

// `fieldList` reads "dataset:field,field;dataset:field". With -1 digits fixed seven-decimal
// patterns are used; otherwise the edit format keeps NumberFieldEditFormat's part before "." and
// adds "." with `digits` "#" signs (at most 21), so "##0.00" with 3 digits becomes "##0.###", and
// the display format is left to the text handler.
void TdmBase::FormatNumberFields(const std::string& fieldList, int digits, bool money) {
    std::string editFormat, displayFormat;
    if (digits == -1) {
        displayFormat = "#,##0.#######";
        editFormat = "##0.#######";
    } else {
        NumberFieldEditFormat(editFormat);
        editFormat = editFormat.substr(0, editFormat.find('.')) +
                     std::string(".#####################").substr(0, static_cast<size_t>(std::max(digits, 0)) + 1);
    }
    for (const std::string& entry : SplitString(fieldList, ';')) {
        std::string names = entry;
        const std::string dataSetName = Trim(CutToken(names, ":"));
        auto* dataSet = dynamic_cast<TDataSet*>(FindComponent(dataSetName));
        // Names that are not datasets of this module, and names that are not numeric fields below,
        // are skipped.
        if (!dataSet) continue;
        // The dataset's events are held while formats and handlers change and restored at scope
        // end.
        THeldDataSetEvents held(dataSet);
        for (const std::string& name : SplitString(names, ',')) {
            auto* field = dynamic_cast<TNumericField*>(dataSet->FindField(Trim(name)));
            if (!field) continue;
            field->SetEditFormat(editFormat);
            if (!displayFormat.empty()) field->SetDisplayFormat(displayFormat);
            // Handlers are installed only where none exist, so earlier handlers win and repeated
            // calls never replace them; the money or quantity choice of the first call stays.
            if (!field->OnGetText) {
                if (money)
                    field->OnGetText = [this](TField* s, std::string& t, bool d) { MoneyFieldGetText(s, t, d); };
                else
                    field->OnGetText = [this](TField* s, std::string& t, bool d) { QuantityFieldGetText(s, t, d); };
            }
            if (!field->OnSetText)
                field->OnSetText = [this](TField* s, const std::string& t) { NumberFieldSetText(s, t); };
        }
    }
}

// Given a field, only it is processed; otherwise every source field named in CurrencyFieldMap
// except SYS003 is collected once, from `dataSet` when given or any module dataset. Each source
// then formats, per digit type, the fields listed under "source||type".
void TdmBase::ApplyCurrencyFormats(TDataSet* dataSet, TField* field, const std::string& currencyCode) {
    std::vector<TField*> fields;
    if (field) {
        fields.push_back(field);
    } else {
        for (int i = 0; i < CurrencyFieldMap.Count(); ++i) {
            std::string name = CurrencyFieldMap.Names(i);
            const std::string source = Trim(CutToken(name, "||"));
            if (SameText(source, "SYS003")) continue;
            TField* candidate = dataSet ? dataSet->FindField(source) : ModuleField(source);
            if (candidate && std::find(fields.begin(), fields.end(), candidate) == fields.end())
                fields.push_back(candidate);
        }
    }
    for (TField* source : fields) {
        for (TCurrencyDigitType type : kDigitTypes) {
            // A non-empty currencyCode overrides every source's own value.
            const std::string code = currencyCode.empty() ? source->AsString() : currencyCode;
            const std::string list =
                CurrencyFieldMap.Values(source->FieldName() + "||" + CurrencyDigitTypeName(type));
            if (!Trim(list).empty()) FormatNumberFields(list, CurrencyDigits(code, type), true);
        }
    }
}

// Only a field without an OnChange handler is attached; each change then reformats its dependent
// fields with the new code.
void TdmBase::AttachCurrencyField(TField* field) {
    if (!field || field->OnChange) return;
    field->OnChange = [this](TField* sender) { ApplyCurrencyFormats(sender->DataSet(), sender, sender->AsString()); };
}

void TdmBase::ApplyAllCurrencyFormats() {
    std::string done;
    for (int i = 0; i < CurrencyFieldMap.Count(); ++i) {
        std::string name = CurrencyFieldMap.Names(i);
        const std::string source = Trim(CutToken(name, "||"));
        // `done` keeps each source processed once though it appears under several digit types;
        // whole-word matching keeps "MA003" from matching "MA0031".
        if (ContainsWord(done, source)) continue;
        TField* field = ModuleField(source);
        if (!field) continue;
        done += source + ",";
        ApplyCurrencyFormats(field->DataSet(), field, field->AsString());
    }
}

// Commas are stripped, the text is parsed and rounded to FieldDecimals; empty text and any parse
// exception both store 0, never null.
void TdmBase::NumberFieldSetText(TField* sender, const std::string& text) {
    if (!IsNumericField(sender)) return;
    double value = 0;
    try {
        const std::string typed = Trim(ReplaceAll(text, ",", "", true));
        if (!typed.empty()) value = Variant(typed).AsDouble();
        const int digits = FieldDecimals(sender->FieldName());
        // Without configured decimals the value keeps its own; whole-number
        // fields still take whole numbers.
        if (digits >= 0)
            value = RoundTo(digits, value);
        else if (dynamic_cast<TIntegerField*>(sender) || dynamic_cast<TLargeintField*>(sender))
            value = RoundTo(0, value);
        // NumberPrecision holds "name=precision.scale"; example "8.2" with 3 configured digits
        // gives fraction min(3,2)=2 and limit "999999.99", so 1234567 shows message 100280 and
        // stores 0.
        const std::string precision = NumberPrecision.Values(sender->FieldName());
        if (!precision.empty()) {
            std::string scaleText = precision;
            const int p = static_cast<int>(StrToIntDef(CutToken(scaleText, "."), 0));
            const int s = static_cast<int>(StrToIntDef(scaleText, 0));
            // With no integer digits (precision not above scale) the range check is skipped.
            if (p - s > 0) {
                const int fraction = digits < 0 ? s : std::min(digits, s);
                std::string limit(static_cast<size_t>(p - s), '9');
                if (fraction > 0) limit += "." + std::string(static_cast<size_t>(fraction), '9');
                const double bound = Variant(limit).AsDouble();
                if (CompareFloat(value, bound) > 0) {
                    if (Brokers) Brokers->ShowMessageByCode("E", "100280", {sender->DisplayLabel(), limit});
                    value = 0;
                } else if (CompareFloat(value, -bound) < 0) {
                    if (Brokers) Brokers->ShowMessageByCode("E", "100288", {sender->DisplayLabel(), "-" + limit});
                    value = 0;
                }
            }
        }
    } catch (const Exception&) {
        value = 0;
    }
    sender->SetValue(Variant(value));
}

// Each row gives name, precision and scale, stored as "name=p.s"; a name already present keeps its
// first entry, also across calls.
void TdmBase::LoadNumberPrecision(const std::string& table) {
    if (!Brokers) return;
    Variant rows;
    if (!Brokers->QueryData("NUMFD", "01", Variant::ArrayOf({table}), rows) || !rows.IsArray()) return;
    for (const Variant& row : rows.Elements()) {
        if (!row.IsArray() || row.Count() < 3) continue;
        const int low = row.LowBound();
        const std::string name = row[low].AsString();
        if (NumberPrecision.IndexOfName(name) >= 0) continue;
        NumberPrecision.Add(name + "=" + row[low + 1].AsString() + "." + row[low + 2].AsString());
    }
}

// ---- rights and key conditions ----

void TdmBase::KeyCondition(TDataSet* dataSet, const std::string& fields, std::string& text, const std::string& table,
                           const std::string& conditionFields) const {
    // Builds "name=value" pairs joined by " and ". Condition names pair with `fields` by position,
    // even when a field is missing and skipped, and a name without a dot gets "table.": integer
    // MA001 5 and string MA002 O'K with table CMSMA give "CMSMA.MA001=5 and CMSMA.MA002='O''K'".
    text.clear();
    if (!dataSet) return;
    const std::vector<std::string> names = SplitString(fields, ',');
    const std::vector<std::string> conditions = SplitString(conditionFields, ',');
    for (size_t i = 0; i < names.size(); ++i) {
        const TField* field = dataSet->FindField(FieldPart(names[i]));
        if (!field) continue;
        std::string name = i < conditions.size() && !Trim(conditions[i]).empty() ? Trim(conditions[i]) : field->FieldName();
        if (name.find('.') == std::string::npos && !table.empty()) name = table + "." + name;
        std::string value;
        // Null numbers become NULL, null dates an empty quoted text.
        if (IsUnquotedType(field->DataType()))
            value = field->IsNull() ? "NULL" : field->AsString();
        else if (field->DataType() == TFieldType::ftDate || field->DataType() == TFieldType::ftDateTime ||
                 field->DataType() == TFieldType::ftTime)
            value = QuotedSql(field->IsNull() ? std::string() : DateTimeToText(field->AsDateTime()));
        else
            value = QuotedSql(field->AsString());
        text += (text.empty() ? "" : " and ") + name + "=" + value;
    }
}

// Returns true when nothing blocks: a missing, closed or empty dataset, a failed call or an
// unusable answer. A prefix without "_" gets one; one starting with F keys the body dataset
// "cdsBody1" by D11 settings, any other keys cdsMain.
bool TdmBase::CheckBaseRights(TDataSet* dataSet, const std::string& prefixText, std::string& keys) {
    keys.clear();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return true;
    std::string prefix = prefixText;
    if (prefix.find('_') == std::string::npos) prefix += '_';
    const TStringList& serverData = ServerData();
    const std::string keyList = serverData.Values(prefix + "KEY");
    std::string condition;
    if (!prefix.empty() && (prefix[0] == 'F' || prefix[0] == 'f')) {
        auto* body = dynamic_cast<TDataSet*>(FindComponent("cdsBody1"));
        KeyCondition(body, serverData.Values("D11_KEY"), condition, serverData.Values("D11_TABLE"), keyList);
    } else {
        KeyCondition(cdsMain, KeyFields(), condition, serverData.Values(prefix + "TABLE"), keyList);
    }
    const std::string logName = Brokers ? Brokers->ProgramID : std::string("BaseCD");
    Variant answer;
    try {
        answer = AppServer.Call("GetBaseLimitedRecs", prefix, condition, dataSet->RecordCount());
    } catch (const Exception& e) {
        WriteAlertLog(logName, "BaseCD-876(对单身或子单身加基础数据权限时出错):" + e.Message(), "D");
        return true;
    }
    bool result = true;
    try {
        if (!answer.IsArray() || answer.Count() < 1) return true;
        const int low = answer.LowBound();
        const long long permitted = answer[low].AsInteger();
        // A permitted count of 0 means no row is allowed: keys becomes "ALL"; a negative count or
        // one equal to the record count allows all.
        if (permitted == 0) {
            keys = "ALL";
            return false;
        }
        if (permitted < 0 || permitted == dataSet->RecordCount()) return true;
        result = false;
        std::set<std::string> allowed;
        if (answer.Count() > 1)
            for (const std::string& key : SplitString(answer[low + 1].AsString(), ';')) allowed.insert(key);
        const std::vector<std::string> keyNames = SplitString(keyList, ',');
        TDisabledControls disabled(dataSet);
        const TBookmark start = dataSet->GetBookmark();
        TBookmark firstForbidden = 0;
        int found = 0;
        dataSet->First();
        while (!dataSet->Eof()) {
            std::string key;
            bool any = false;
            for (const std::string& name : keyNames) {
                const TField* field = dataSet->FindField(FieldPart(name));
                if (!field) continue;
                // The key joins each key field's text, padded to the field size, with "-": sizes 4
                // and 2 holding "A1" and "X" give "A1  -X ", which must match the server's
                // entries.
                key += (any ? "-" : "") + PadRight(field->AsString(), field->Size());
                any = true;
            }
            if (!allowed.count(key)) {
                if (!firstForbidden) firstForbidden = dataSet->GetBookmark();
                keys += (keys.empty() ? "" : ";") + key;
                // At most four forbidden keys are listed, then ";..." is added and the scan stops.
                if (++found == 4) {
                    keys += ";...";
                    break;
                }
            }
            dataSet->Next();
        }
        // The cursor ends on the first forbidden record, or back where it started when none is
        // listed.
        dataSet->GotoBookmark(firstForbidden ? firstForbidden : start);
    } catch (const Exception& e) {
        WriteAlertLog(logName, "BaseCD-876(解读对单身或子单身加基础数据权限的结果时出错):" + e.Message(), "D");
    }
    return result;
}
