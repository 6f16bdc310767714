/*
 * Keeps a single-table main client dataset on top of TdmBase and exports its records to a
 * spreadsheet. It adds a calculated selection column before the dataset opens, carries chosen
 * values from one saved new record into the next, and layers preset, window and rule defaults onto
 * each new record. It also checks row rights before saving, colours the current record from a
 * colour dataset and sorts by a clicked column. Both exports, one through the spreadsheet
 * application and one writing the file directly, share WriteRecords, which walks the records with
 * scroll events held and hands each field to an export sink. The sinks differ in how they number
 * rows and columns and how they turn a field into a cell, and exportLookups_ caches combo lookups
 * only while a walk runs.
 */
#include "src/data/SingleCD.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/core/Desktop.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/Fields.h"
#include "platform/db/Provider.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Gauge.h"
#include "src/data/KnlRadical.h"
#include "src/data/libUDF.h"
#include "src/display/ShowStatusCF.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/lib/OleExcel.h"
#include "src/server/Brokers.h"
#include "src/server/VelmoraINI.h"

// Builds the class info once, on first call, chaining it to TdmBase's and giving it a factory that
// makes the module through NewDataModule.
const TClassInfo& TdmSingle::StaticClass() {
    static const TClassInfo info("TdmSingle", &TdmBase::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmSingle>(owner); });
    return info;
}

namespace {

// Name of the calculated column that AddSelectField adds; the same text keys its control-type
// entry.
constexpr const char* kSelectFieldName = "MultiSelected";
constexpr const char* kConvertCaption = "查询结果转 Excel 文件进度";

// A message of the data module from the interface language's file, else the
// given default.
std::string ModuleText(const char* key, const char* fallback) {
    return ReadLangMessage(TDesignType::dtClient, "TdmSingle", key, fallback);
}

// Types a column sort may use: plain values, no nested, object, raw-bytes,
// blob or aggregate fields, nothing calculated.
bool IsPlainDataField(const TField* field) {
    // The kind is checked before the type, so a calculated, lookup or aggregate field is refused
    // whatever its data type; any data type not listed below passes.
    if (field->FieldKind() == TFieldKind::fkCalculated || field->FieldKind() == TFieldKind::fkLookup ||
        field->FieldKind() == TFieldKind::fkAggregate)
        return false;
    switch (field->DataType()) {
        case TFieldType::ftBytes: case TFieldType::ftVarBytes: case TFieldType::ftBlob: case TFieldType::ftMemo:
        case TFieldType::ftGraphic: case TFieldType::ftADT: case TFieldType::ftArray: case TFieldType::ftReference:
        case TFieldType::ftDataSet: case TFieldType::ftUnknown:
            return false;
        default:
            return true;
    }
}

// An empty folder stays empty, so ExportFolder would then begin with a relative "c_data/";
// "D:/prof" becomes "D:/prof/".
std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Used for sheet, file and log names; with no brokers it is empty, so a file name then starts with
// "_".
std::string ProgramOf(const TBrokers* brokers) { return brokers ? brokers->ProgramID : std::string(); }

}  // namespace

// ---- the exports' cell writers ----

// Receives what WriteRecords walks: the header labels and every field of every
// record. Rows count records from 1, columns the visible fields from 0.
class TdmSingle::TExportSink {
public:
    virtual ~TExportSink() = default;
    virtual void Header(int column, const std::string& label) = 0;
    // Row 1 is the first record; each sink shifts rows and columns to its own numbering.
    virtual void Cell(int row, int column, TField* field) = 0;
};

// Cells through the spreadsheet application, row 1 the labels (its rows and
// columns count from 1).
class TdmSingle::TAutomationSink : public TdmSingle::TExportSink {
public:
    // The percent edit mask is read once here so WriteDecimal can compare each field's mask with
    // it; Plain leaves both flags false.
    TAutomationSink(TdmSingle& module, TDataSet* dataSet, TAutomationCells cells)
        : module_(module), excel_(*module.OLEExcel1), dataSet_(dataSet),
          typed_(cells == TAutomationCells::Typed), displayOnly_(cells == TAutomationCells::DisplayTexts) {
        module.PercentFieldEditMask(percentMask_);
    }

    void Header(int column, const std::string& label) override { excel_.WriteText(1, column + 1, true, label); }

    void Cell(int row, int column, TField* field) override {
        // The first record comes in as row 1 and lands in row 2, below the labels; record 1 in
        // column 0 becomes cell (2,1).
        const int r = row + 1, c = column + 1;
        try {
            Write(r, c, field);
        } catch (const Exception&) {
            // A cell that fails is marked by its font colour index and the text "Error!", and the
            // export goes on with the next cell.
            excel_.Sheet().Call("Cells", r, c).Get("Font").Set("ColorIndex", 3);
            excel_.WriteText(r, c, true, "Error!");
        }
    }

private:
    void Write(int r, int c, TField* field) {
        // Strings go through the combo label lookup and booleans become Y or N in every mode; only
        // the other types depend on the mode.
        switch (field->DataType()) {
            case TFieldType::ftString: {
                std::string text;
                module_.ExportDisplayText(dataSet_, text, field->DisplayText(), field->FieldName());
                excel_.WriteText(r, c, true, text);
                return;
            }
            case TFieldType::ftBoolean:
                excel_.WriteText(r, c, true, field->AsBoolean() ? "Y" : "N");
                return;
            default:
                break;
        }
        if (displayOnly_) {
            excel_.WriteText(r, c, true, field->DisplayText());
            return;
        }
        switch (field->DataType()) {
            // Decimals are set to 0 before an integer is written.
            case TFieldType::ftSmallint: case TFieldType::ftWord: case TFieldType::ftInteger:
                excel_.SetDecimals(0);
                excel_.WriteInteger(r, c, true, static_cast<int>(field->AsInteger()));
                return;
            case TFieldType::ftFloat: case TFieldType::ftCurrency: case TFieldType::ftBCD: case TFieldType::ftFMTBcd:
                WriteDecimal(r, c, field);
                return;
            // The stand-in datasets have no separate time-stamp type: dates
            // and times of every kind go out as the user sees them.
            case TFieldType::ftDate: case TFieldType::ftTime: case TFieldType::ftDateTime:
                excel_.WriteText(r, c, true, field->DisplayText());
                return;
            // Fields of any other type write nothing, and their cell stays blank.
            default:
                return;
        }
    }

    void WriteDecimal(int r, int c, TField* field) {
        // A field carrying the percent mask keeps its shown text, such as a percent sign, before
        // the mode is even looked at; Plain writes the edit text, and Typed takes its decimals
        // from FieldDigits, with 7 when the field is on no digit line.
        if (field->EditMask() == percentMask_) {
            excel_.WriteText(r, c, true, field->DisplayText());
        } else if (!typed_) {
            excel_.WriteText(r, c, true, field->Text());
        } else if (const int digits = module_.FieldDigits(field->FieldName(), 7); digits < 0) {
            excel_.WriteNumber(r, c, false, field->AsFloat());
        } else {
            excel_.SetDecimals(static_cast<uint16_t>(digits));
            excel_.WriteNumber(r, c, true, field->AsFloat());
        }
    }

    TdmSingle& module_;
    TOLEExcel& excel_;
    TDataSet* dataSet_;
    bool typed_, displayOnly_;
    std::string percentMask_;
};

// Cells written straight into the file, row 0 the labels.
class TdmSingle::TDirectSink : public TdmSingle::TExportSink {
public:
    TDirectSink(TdmSingle& module, TDataSet* dataSet, TSheetWriter& sheet)
        : module_(module), dataSet_(dataSet), sheet_(sheet) {}

    void Header(int column, const std::string& label) override { sheet_.WriteText(0, column, label); }

    // Integers and floats go out as numbers through AsFloat; currency, BCD, dates and every other
    // type go out as the combo-mapped display text.
    void Cell(int row, int column, TField* field) override {
        switch (field->DataType()) {
            case TFieldType::ftSmallint: case TFieldType::ftWord: case TFieldType::ftInteger: case TFieldType::ftFloat:
                Write(row, column, field->AsFloat());
                return;
            case TFieldType::ftBoolean:
                Write(row, column, field->AsBoolean() ? "Y" : "N");
                return;
            default:
                module_.ExportDisplayText(dataSet_, text_, field->DisplayText(), field->FieldName());
                Write(row, column, text_);
        }
    }

private:
    // A value the file cannot hold (an infinite number, a text too long or
    // not UTF-8) marks its cell, as the application's export does, instead of
    // losing the whole file. The writer checks before it writes anything.
    template <typename T>
    void Write(int row, int column, const T& value) {
        try {
            // A double goes to WriteNumber and anything else, strings and literals alike, to
            // WriteText; exceptions other than ESheetError pass on to ExportToXLSFile.
            if constexpr (std::is_same_v<T, double>)
                sheet_.WriteNumber(row, column, value);
            else
                sheet_.WriteText(row, column, value);
        } catch (const ESheetError&) {
            sheet_.WriteText(row, column, "Error!");
        }
    }

    TdmSingle& module_;
    TDataSet* dataSet_;
    TSheetWriter& sheet_;
    // Reused buffer for each cell's mapped text.
    std::string text_;
};

// The texts of an export through the application; the last three hold "%s"
// for the folder or the path.
struct TdmSingle::TAutomationTexts {
    // The constructors fill these in this order, so it must match the order of the texts in
    // ExportToExcel and ExportToExcelText.
    std::string CreateError, Caption, FolderError, Question, SaveError;
};

// ---- life cycle ----

TdmSingle::TdmSingle(TComponent* owner) : TdmBase(owner), OLEExcel1(new TOLEExcel(this)) {
    // With exceptions raised by the component, every failure of the export's automation calls
    // reaches the try blocks in ExportThroughAutomation.
    OLEExcel1->SetName("OLEExcel1");
    OLEExcel1->SetAutoCloseExcel(true);
    OLEExcel1->SetExceptRaise(true);
    OLEExcel1->SetThousandSign(",");
    OLEExcel1->SetUICodePage("950");
    // The handlers call the member functions, so a derived module's overrides run when cdsMain
    // fires them.
    cdsMain->BeforeOpen = [this](TDataSet* d) { cdsMainBeforeOpen(d); };
    cdsMain->AfterScroll = [this](TDataSet* d) { cdsMainAfterScroll(d); };
    cdsMain->OnReconcileError = [this](TClientDataSet* d, EReconcileError& e, TUpdateKind k, TReconcileAction& a) {
        cdsMainReconcileError(d, e, k, a);
    };
    OnCreate = [this](TObject* sender) { DataModuleCreate(sender); };
    OnDestroy = [this](TObject* sender) { DataModuleDestroy(sender); };
}

TdmSingle::~TdmSingle() = default;

// Null when the owner does not implement ISingleDataModuleWindow; every caller checks it.
ISingleDataModuleWindow* TdmSingle::SingleWindow() const { return dynamic_cast<ISingleDataModuleWindow*>(Owner()); }

void TdmSingle::DataModuleCreate(TObject* sender) {
    TdmBase::DataModuleCreate(sender);
    // Runs after the base creation, so no kept values survive from before the module was made.
    KeptValues.Clear();
}

void TdmSingle::DataModuleDestroy(TObject* sender) {
    KeptValues.Clear();
    TdmBase::DataModuleDestroy(sender);
}

// ---- keys and automatic numbering ----

void TdmSingle::SetKeyFields(const std::string& text) {
    TdmBase::SetKeyFields(text);
    // With auto-numbering on and no field chosen yet, the last key becomes the auto-number field
    // and stops being required, so a new record posts without it; keys "CO, NO" give "NO".
    const std::vector<std::string> items = SplitString(KeyFields(), ',');
    keyFieldCount_ = static_cast<int>(items.size());
    if (autoNumber_ && AutoNumberField.empty()) {
        AutoNumberField = Trim(items.back());
        if (TField* field = cdsMain->FindField(AutoNumberField)) field->SetRequired(false);
    }
}

void TdmSingle::SetAutoNumber(bool on) {
    // Any real change clears the chosen field; turning on with keys picks the last key again, and
    // turning off leaves that field's Required setting as it was.
    if (on == autoNumber_) return;
    autoNumber_ = on;
    AutoNumberField.clear();
    if (!on || KeyFields().empty()) return;
    AutoNumberField = Trim(SplitString(KeyFields(), ',').back());
    if (TField* field = cdsMain->FindField(AutoNumberField)) field->SetRequired(false);
}

std::string TdmSingle::GetAutoNumberField() { return AutoNumberField; }

// Empty hook that a derived module can override.
void TdmSingle::BeforeSaveNew() {}

// ---- kept and preset values ----

void TdmSingle::KeepValues() {
    // Walks backwards so Delete(i) does not skip the next line; names not found in the dataset are
    // left untouched, and "DEPT" with A01 becomes "DEPT=A01 ".
    for (int i = KeptValues.Count() - 1; i >= 0; --i) {
        TField* field = cdsMain->FindField(Trim(KeptValues.Names(i)));
        if (!field) continue;
        try {
            // The stored value, not the displayed text: a date shown as
            // "2024/03/05" must come back as the "20240305" it is stored as.
            if (field->IsNull())
                KeptValues.Delete(i);
            else
                KeptValues.SetStrings(i, KeptValues.Names(i) + "=" + field->AsString() + " ");
        } catch (const Exception&) {
            KeptValues.Delete(i);
        }
    }
}

void TdmSingle::RestoreKeptValues() {
    // The value is trimmed, so the trailing space KeepValues adds, or the lone space
    // ClearKeptValues leaves, is dropped before it is set.
    for (int i = 0; i < KeptValues.Count(); ++i) {
        TField* field = cdsMain->FindField(Trim(KeptValues.Names(i)));
        if (!field) continue;
        try {
            SetFieldValue(field, Trim(KeptValues.ValueFromIndex(i)), false);
        } catch (const Exception&) {
            // A value the new record refuses is simply not carried over.
        }
    }
}

void TdmSingle::ClearKeptValues() {
    // Values are blanked but names kept, so the next KeepValues still picks up the same fields.
    for (int i = 0; i < KeptValues.Count(); ++i) KeptValues.SetStrings(i, KeptValues.Names(i) + "= ");
}

void TdmSingle::ApplyPresetValues() {
    // The first row of dimension 1 holds field names and the next row their values, one pair per
    // index of dimension 2; bounds [0..1, 0..2] give three pairs, and unknown names are skipped.
    if (PresetValues.DimCount() != 2) return;
    for (int i = PresetValues.LowBound(2); i <= PresetValues.HighBound(2); ++i) {
        const int nameRow = PresetValues.LowBound(1);
        if (TField* field = cdsMain->FindField(PresetValues.At(nameRow, i).AsString()))
            field->SetValue(PresetValues.At(nameRow + 1, i));
    }
}

void TdmSingle::NewRecordHook() {
    // Later steps overwrite earlier ones for the same field: kept values, then presets, then
    // window defaults, then rule defaults. The flag drops here without SetAutoNumber, so
    // AutoNumberField is not cleared.
    autoNumber_ = false;
    RestoreKeptValues();
    ApplyPresetValues();
    if (ISingleDataModuleWindow* window = SingleWindow()) window->ApplyFieldDefaults();
    if (!Brokers) return;
    const std::unique_ptr<TUDFFields> rules = LoadUDFRules(*Brokers, Brokers->ProgramID, "Z01", "N");
    ApplyUDFDefaults(*Brokers, cdsMain, *rules);
}

// ---- saving ----

bool TdmSingle::SaveData(TDataSet* dataSet) {
    IDataModuleWindow* window = Window();
    // Read before the base save, which may change the window's state; edit state 2 is what marks
    // the save as an addition, and only then are values kept.
    const bool added = window && window->EditState() == 2;
    const bool saved = TdmBase::SaveData(dataSet);
    if (saved && added) KeepValues();
    ISingleDataModuleWindow* single = SingleWindow();
    // Colour rows are refreshed only with colour management on and the colour dataset open; a
    // failed refresh is swallowed, and the record's colours are applied again either way.
    if (single && single->ColorManageOn() && cdsMainColor->Active()) {
        try {
            single->RefreshColorData(added);
        } catch (const Exception&) {
            // The record keeps the colours it had.
        }
        ApplyRecordColour();
    }
    return saved;
}

bool TdmSingle::BeforeSaveCheck() {
    // Without an H11_KEY value the check is skipped. For an "ALL" answer message 200570 is shown,
    // and otherwise 200571 lists the keys one per line: "A;B" is shown as two blank lines, then A
    // and B.
    if (ServerData().Values("H11_KEY").empty()) return true;
    TDataSet* body = BodyDataSet();
    if (!body) return true;
    std::string keys;
    const bool permitted = CheckBaseRights(body, "H11", keys);
    if (!permitted && Brokers) {
        if (keys != "ALL")
            Brokers->ShowMessageByCode("E", "200571", {"\r\n\r\n" + ReplaceAll(keys, ";", "\r\n", false)});
        else
            Brokers->ShowMessageByCode("E", "200570", {std::string()});
    }
    return permitted;
}

TDataSet* TdmSingle::BodyDataSet() const {
    // A body is a client dataset nested under one of cdsMain's dataset fields and not named
    // cdsBody1, compared without case; owned components are searched before nested datasets, and
    // the first match wins.
    const auto isBody = [this](const TClientDataSet* candidate) {
        return candidate && candidate->DataSetField() && candidate->DataSetField()->DataSet() == cdsMain &&
               !SameText(candidate->Name(), "cdsBody1");
    };
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* candidate = dynamic_cast<TClientDataSet*>(Components(i)); isBody(candidate)) return candidate;
    // A body the main dataset made for itself when it opened.
    for (int i = 0; i < cdsMain->FieldCount(); ++i)
        if (const auto* field = dynamic_cast<const TDataSetField*>(cdsMain->Fields(i)))
            if (auto* candidate = dynamic_cast<TClientDataSet*>(field->NestedDataSet()); isBody(candidate))
                return candidate;
    return nullptr;
}

void TdmSingle::cdsMainReconcileError(TClientDataSet*, EReconcileError& error, TUpdateKind, TReconcileAction&) {
    // The server words its refusal in its own language; the two refusals whose
    // meaning the error code carries alone are shown in the interface's.
    std::string text = error.Message();
    // Any other code shows the server's message unchanged; the action parameter is never set, and
    // the context and previous error go to the alert log.
    if (error.ErrorCode() == kReconcileChanged || error.ErrorCode() == kReconcileNotFound)
        text = ModuleText("sReconcileChanged", text.c_str());
    else if (error.ErrorCode() == kReconcileKeyViolation)
        text = ModuleText("sReconcileDuplicate", text.c_str());
    ShowDialog(ProgramToUI(text), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    const std::string failed = ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sFailedSave", "保存失败");
    const std::string logName = ProgramOf(Brokers);
    WriteAlertLog(logName, "Single" + failed + "Context :" + error.Context(), "D");
    WriteAlertLog(logName, "Single" + failed + "PreviousError :" + std::to_string(error.PreviousError()), "D");
}

int TdmSingle::ShowDialog(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons) const {
    // The result is the pressed button, which the exports compare with MsgDlgButtonResult.
    if (TCodeConverter* converter = Converter()) return converter->ShowMessageDlg(text, type, buttons);
    return MessageDlg(text, type, buttons);
}

// ---- opening, scrolling, the selection column ----

void TdmSingle::cdsMainBeforeOpen(TDataSet* dataSet) {
    TdmBase::cdsMainBeforeOpen(dataSet);
    // The column is added before the open so it exists when the fields are built, and its pointer
    // is cached for SetShowSelect.
    AddSelectField();
    selectField_ = cdsMain->FindField(kSelectFieldName);
    if (ISingleDataModuleWindow* window = SingleWindow()) window->RefreshBrowseLayout();
}

void TdmSingle::AddSelectField() {
    // Added only once. Index 0 makes it the first column, and being calculated it stores nothing:
    // OnGetText shows Y or N from the window's selection of the current record. The two listed
    // code pages get the first label and any other the second.
    if (cdsMain->FindField(kSelectFieldName)) return;
    auto* field = new TStringField(this);
    field->SetFieldName(kSelectFieldName);
    field->SetFieldKind(TFieldKind::fkCalculated);
    field->SetSize(1);
    field->SetReadOnly(true);
    field->SetVisible(showSelect_);
    const TCodeConverter* converter = Converter();
    const std::string codePage = converter ? converter->UICodePage() : TVelmoraIniC().UICodePage();
    field->SetDisplayLabel(codePage == "950" || codePage == "936" ? "选定" : "Selected");
    field->OnGetText = [this](TField*, std::string& text, bool) {
        const ISingleDataModuleWindow* window = SingleWindow();
        text = window && window->BrowseRecordSelected() ? "Y" : "N";
    };
    field->SetDataSet(cdsMain);
    field->SetIndex(0);
    cdsMain->ControlType()->Add(std::string(kSelectFieldName) + ";CheckBox;Y;N");
}

void TdmSingle::SetShowSelect(bool flag) {
    // Before the first open selectField_ is null, so only the flag is stored, and AddSelectField
    // applies it.
    showSelect_ = flag;
    if (selectField_) selectField_->SetVisible(flag);
}

void TdmSingle::cdsMainAfterScroll(TDataSet* dataSet) {
    // The colour is applied before the base handler runs, and not while the window holds a host
    // condition.
    if (const ISingleDataModuleWindow* window = SingleWindow(); window && !window->HoldsHostCondition())
        ApplyRecordColour();
    TdmBase::cdsMainAfterScroll(dataSet);
}

void TdmSingle::ApplyRecordColour() {
    ISingleDataModuleWindow* window = SingleWindow();
    if (!window || !window->ColorManageOn()) return;
    try {
        // Fetches one more packet of colour rows while they are fewer than the main records, so
        // Locate can reach records further down; it fetches at most one packet per call.
        if (cdsMainColor->Active() && cdsMainColor->RecordCount() < cdsMain->RecordCount())
            cdsMainColor->GetNextPacket();
        window->ClearRecordColours();
        const std::vector<std::string> keys = SplitString(KeyFields(), ',');
        std::vector<Variant> values;
        for (const std::string& key : keys) values.push_back(cdsMain->FieldByName(Trim(key))->Value());
        // One key passes its value alone and several pass an array, with the field list separated
        // by ';': "CO,NO" locates "CO;NO" with [co, no].
        const Variant keyValues = values.size() == 1 ? values.front() : Variant::ArrayOf(values);
        if (cdsMainColor->Locate(ReplaceAll(KeyFields(), ",", ";", true), keyValues))
            window->TakeRecordColours(cdsMainColor);
    } catch (const Exception&) {
        // A record without colour rows keeps the plain colours.
    }
}

// ---- sorting by a column ----

void TdmSingle::SortByField(TField* field) {
    const ISingleDataModuleWindow* window = SingleWindow();
    // Clicking the same column cycles ascending, descending, ascending; a null field returns to
    // the index fields saved at the first sort. Sorting is refused for non-plain fields and while
    // the window is editing.
    if (!window || !window->SortAllowed()) return;
    if (field && !IsPlainDataField(field)) return;
    const int before = cdsMain->RecordCount();
    if (!field) {
        if (!sortField_) return;
        sortField_ = nullptr;
        cdsMain->SetIndexName("");
        cdsMain->SetIndexFieldNames(DefaultIndexFields);
    } else {
        if (const IDataModuleWindow* states = Window(); states && states->EditState() != 0) return;
        const std::string name = field->FieldName();
        if (field != sortField_) {
            // The original index fields are saved only when no sort is active, so moving between
            // columns keeps them.
            if (!sortField_) DefaultIndexFields = cdsMain->IndexFieldNames();
            sortField_ = field;
            cdsMain->SetIndexFieldNames(name);
        } else if (!SortDescending()) {
            // Each descending click adds an index definition named after the field and switches to
            // it by name.
            TIndexDef& index = cdsMain->IndexDefs().Add(name, name, {TIndexOption::ixDescending});
            index.DescFields = name;
            cdsMain->SetIndexName(name);
        } else {
            cdsMain->SetIndexFieldNames(name);
        }
    }
    // The Next/Prior step runs only when re-indexing changed the record count, with dsMain's
    // events held; a failure there is only logged.
    if (cdsMain->RecordCount() == before) return;
    try {
        THeldEvents quiet(dsMain, {"OnDataChange", "OnStateChange", "OnUpdateData"});
        cdsMain->Next();
        cdsMain->Prior();
    } catch (const Exception& e) {
        WriteAlertLog(ProgramOf(Brokers), "Single-763:" + e.Message(), "D");
    }
}

bool TdmSingle::SortDescending() const {
    // An ascending sort uses IndexFieldNames, so descending means a sort field, no index field
    // names, and a named index whose definition has ixDescending.
    if (!sortField_ || !cdsMain->IndexFieldNames().empty() || cdsMain->IndexName().empty()) return false;
    const TIndexDef* index = cdsMain->IndexDefs().Find(cdsMain->IndexName());
    return index && index->Options.Contains(TIndexOption::ixDescending);
}

// ---- number formats ----

void TdmSingle::ApplyHomeCurrencyFormats() {
    // The home currency comes from SYS003. For each of the four digit types, the map entry
    // "SYS003||<type name>" lists the fields formatted with that currency's digits, and empty
    // lists are skipped.
    const std::string home = Brokers ? Brokers->GetSysParam("SYS003") : std::string();
    for (TCurrencyDigitType type : {TCurrencyDigitType::cdtPrice, TCurrencyDigitType::cdtMoney,
                                    TCurrencyDigitType::cdtUnitCost, TCurrencyDigitType::cdtCostsAmount}) {
        const std::string list = CurrencyFieldMap.Values(std::string("SYS003||") + CurrencyDigitTypeName(type));
        if (!Trim(list).empty()) FormatNumberFields(list, CurrencyDigits(home, type), true);
    }
}

int TdmSingle::FieldDigits(const std::string& fieldName, int def) {
    // Lines named "0" to "10" are tried in order, and the first whose value contains the name as a
    // substring wins: with "2=PRICE,AMT", field "AMT" gives 2, but "QTY" would also match "QTY2".
    for (int n = 0; n <= 10; ++n) {
        const int line = DigitFieldMap.IndexOfName(std::to_string(n));
        if (line >= 0 && DigitFieldMap.ValueFromIndex(line).find(fieldName) != std::string::npos) return n;
    }
    return def;
}

// ---- export ----

void TdmSingle::FetchAll(TDataSet* dataSet) {
    // Fetching every packet first makes RecordCount and the walk cover all records; other datasets
    // are only rewound.
    if (auto* client = dynamic_cast<TClientDataSet*>(dataSet))
        while (client->GetNextPacket() > 0) {
        }
    dataSet->First();
}

struct TdmSingle::TExportLookups {
    TDataSet* DataSet;
    std::unordered_map<std::string, const TwwDBCustomComboBox*> Combos;   // by field name
};

// Results, null ones included, are cached only during a walk of the same dataset. The combo is the
// owner's component named by the first control-type parameter, trimmed, and it must be a custom
// combo box.
const TwwDBCustomComboBox* TdmSingle::ExportCombo(TDataSet* dataSet, const std::string& fieldName) {
    const bool walking = exportLookups_ && exportLookups_->DataSet == dataSet;
    if (walking) {
        const auto known = exportLookups_->Combos.find(fieldName);
        if (known != exportLookups_->Combos.end()) return known->second;
    }
    const TwwDBCustomComboBox* combo = nullptr;
    std::vector<std::string> params;
    if (dataSet && dataSet->ControlTypeOf(fieldName, &params) == "CustomEdit" && !params.empty() && Owner())
        combo = dynamic_cast<const TwwDBCustomComboBox*>(Owner()->FindComponent(Trim(params.front())));
    if (walking) exportLookups_->Combos.emplace(fieldName, combo);
    return combo;
}

void TdmSingle::ExportDisplayText(TDataSet* dataSet, std::string& text, const std::string& displayText,
                                  const std::string& fieldName) {
    text = displayText;
    const TwwDBCustomComboBox* combo = ExportCombo(dataSet, fieldName);
    if (!combo) return;
    // The first item containing the display text anywhere gives its part before the first tab:
    // items "A01\tSales" and display "Sales" give "A01", and an item without a tab is used whole.
    for (int i = 0; i < combo->Items()->Count(); ++i) {
        const std::string& item = combo->Items()->Strings(i);
        if (item.find(displayText) == std::string::npos) continue;
        text = item.substr(0, item.find('\t'));
        return;
    }
}

std::string TdmSingle::ExportFolder() const {
    const ISingleDataModuleWindow* window = SingleWindow();
    // A profile "D:/prof" and user "U1" give "D:/prof/c_data/U1", with no trailing slash.
    const std::string profile = window ? window->ProfileFolder() : TVelmoraIniC().ConfigPath();
    return WithSlash(profile) + "c_data/" + (Brokers ? Brokers->UserID : std::string());
}

std::string TdmSingle::ExportFileName(TDateTime at) const {
    int year, month, day, hour, minute, second, msec;
    DecodeDate(at, year, month, day);
    DecodeTime(at, hour, minute, second, msec);
    char stamp[32];
    // The name ends <program>_YYYYMMDDhhmmss.xlsx, so two exports in the same second share one
    // path.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", year, month, day, hour, minute, second);
    return ExportFolder() + "/" + ProgramOf(Brokers) + "_" + stamp + ".xlsx";
}

bool TdmSingle::MakeExportFolder() const {
    // One level only: a profile folder without "c_data" is not ready for
    // exports, and a user's folder is never made in a place nobody set up.
    std::error_code error;
    // An existing folder is not an error here; a missing parent is, and is_directory then also
    // rejects a path that names a file.
    std::filesystem::create_directory(ExportFolder(), error);
    return !error && std::filesystem::is_directory(ExportFolder(), error);
}

void TdmSingle::WriteRecords(TDataSet* dataSet, TComponent* owner, const std::string& caption, TExportSink& sink) {
    // Walking the records must not run the window's per-record work (colours,
    // record rights): the scroll events stay silent until the dataset is back
    // on the record it started from.
    const TDisabledControls disabled(dataSet);
    const THeldEvents quiet(dataSet, {"BeforeScroll", "AfterScroll"});
    const TBookmark start = dataSet->GetBookmark();
    // Guards unwind in reverse, so the progress form finishes, the cache is dropped and the
    // bookmark is restored while the scroll events are still held.
    const TScopeGuard back([dataSet, start] {
        if (dataSet->BookmarkValid(start)) dataSet->GotoBookmark(start);
    });
    TExportLookups lookups{dataSet, {}};
    exportLookups_ = &lookups;
    const TScopeGuard forget([this] { exportLookups_ = nullptr; });
    const TFormPtr<TfrmShowStatus> progress(NewForm<TfrmShowStatus>(owner));
    const TScopeGuard close([&progress] { progress->Finish(); });
    // The maximum is set again after FetchAll, because fetching can raise the record count.
    progress->Start(caption, 0, dataSet->RecordCount());
    FetchAll(dataSet);
    progress->StatusBar()->SetMaxValue(dataSet->RecordCount());

    // Columns are the visible fields in field order, numbered among themselves: with A and C
    // visible and B hidden, C is column 1.
    std::vector<TField*> columns;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (dataSet->Fields(i)->Visible()) columns.push_back(dataSet->Fields(i));
    for (size_t c = 0; c < columns.size(); ++c) sink.Header(static_cast<int>(c), columns[c]->DisplayLabel());
    int row = 1;
    for (; !dataSet->Eof(); dataSet->Next(), ++row) {
        for (size_t c = 0; c < columns.size(); ++c) sink.Cell(row, static_cast<int>(c), columns[c]);
        progress->Step();
    }
}

bool TdmSingle::ExportToExcel(TDataSet* dataSet, TComponent* owner, bool typed) {
    // Each default text is passed through ProgramToUI before the language file may replace it.
    const TAutomationTexts texts{
        ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sFailedCreateExcell", ProgramToUI("创建新的 EXCEL 文件")),
        ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sConvertStat", kConvertCaption),
        ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sCreateDirError", ProgramToUI("创建目录%s失败!")),
        ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sOpenDoc", ProgramToUI("转出文档: \r%s\r\r是否打开文档?")),
        ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sSaveAsError", ProgramToUI("保存为----> %s 失败!"))};
    // typed picks number cells with decimals; otherwise decimals go out as edit text.
    return ExportThroughAutomation(dataSet, owner, typed ? TAutomationCells::Typed : TAutomationCells::Plain, texts);
}

bool TdmSingle::ExportToExcelText(TDataSet* dataSet, TComponent* owner) {
    // Here the defaults are passed unconverted.
    const TAutomationTexts texts{ModuleText("sFailedCreateExcell", "创建新的 EXCEL 文件"),
                                 ModuleText("sConvertStat", kConvertCaption),
                                 ModuleText("sCreateDirError", "创建目录：%s 失败!"),
                                 ModuleText("sOpenDoc", "转出文档: \r%s\r\r是否打开文档?"),
                                 ModuleText("sSaveAsError", "保存为---->  %s 失败!")};
    return ExportThroughAutomation(dataSet, owner, TAutomationCells::DisplayTexts, texts);
}

bool TdmSingle::ExportThroughAutomation(TDataSet* dataSet, TComponent* owner, TAutomationCells cells,
                                        const TAutomationTexts& texts) {
    // A null, closed or empty dataset counts as success and makes no file.
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return true;
    const std::string folder = ExportFolder();
    const std::string path = ExportFileName(Now());
    TOLEExcel& excel = *OLEExcel1;
    // The application goes away unless the user chose to look at the file.
    bool keepOpen = false;
    // Disconnects on every return, failures included, unless the user chose to view the file.
    const TScopeGuard quit([&excel, &keepOpen] {
        if (!keepOpen) excel.Disconnect();
    });
    try {
        excel.Connect();
        excel.SetVisible(false);
        excel.NewWorkbook();
        // A workbook without a usable sheet is treated as a failed creation.
        if (!excel.Sheet().IsDispatch()) throw EOleError("Excel.Application: no sheet");
        excel.SetSheetName(ProgramOf(Brokers));
    } catch (const Exception&) {
        ShowDialog(texts.CreateError, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    try {
        TAutomationSink sink(*this, dataSet, cells);
        WriteRecords(dataSet, owner, texts.Caption, sink);
        // The folder is made after the cells are written, so a folder failure loses that work.
        if (!MakeExportFolder()) {
            ShowDialog(FormatMessage(texts.FolderError, {folder}), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
            return false;
        }
        try {
            excel.SaveWorkbook(path);
        } catch (const Exception&) {
            ShowDialog(FormatMessage(texts.SaveError, {path}), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
            return false;
        }
        // Yes leaves the application visible and running with the file open.
        if (ShowDialog(FormatMessage(texts.Question, {path}), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == MsgDlgButtonResult(TMsgDlgBtn::mbYes)) {
            excel.SetVisible(true);
            keepOpen = true;
        }
        return true;
    } catch (const Exception&) {
        // Failures while writing records return false with no dialog.
        return false;
    }
}

// The third parameter is unused. The folder is made before the writer opens the file, and
// ConstantMemory is set on the writer.
bool TdmSingle::ExportToXLSFile(TDataSet* dataSet, TComponent* owner, bool) {
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty()) return true;
    const std::string folder = ExportFolder();
    const std::string path = ExportFileName(Now());
    if (!MakeExportFolder()) {
        ShowDialog(FormatMessage(ProgramToUI(ModuleText("sCreateDirError", "创建目录：%s 失败!")), {folder}),
                   TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    std::unique_ptr<TWorkbookWriter> book;
    try {
        TWorkbookOptions options;
        options.ConstantMemory = true;
        book = std::make_unique<TWorkbookWriter>(path, options);
    } catch (const Exception&) {
        ShowMessage("create file: " + path + "  failed!");
        return false;
    }
    try {
        const std::string program = ProgramOf(Brokers);
        std::string sheetName = "Sheet1";
        try {
            // A program id the writer accepts names the sheet; otherwise it stays "Sheet1".
            TWorkbookWriter::CheckSheetName(program);
            sheetName = program;
        } catch (const ESheetError&) {
            // A program id that cannot name a sheet leaves the default name.
        }
        TDirectSink sink(*this, dataSet, book->AddSheet(sheetName));
        WriteRecords(dataSet, owner, ModuleText("sConvertStat", kConvertCaption), sink);
        book->Close();
    } catch (const Exception&) {
        const std::string text =
            ReadLangMessage(TDesignType::dtClient, "TdmSingle", "sSaveAsError", ProgramToUI("保存为----> %s 失败!"));
        ShowDialog(FormatMessage(text, {path}), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
        return false;
    }
    // The file is opened only when the user says yes and an OpenDocument callback is set.
    if (ShowDialog(FormatMessage(ProgramToUI(ModuleText("sOpenDoc", "转出文档: \r%s\r\r是否打开文档?")), {path}),
                   TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) == MsgDlgButtonResult(TMsgDlgBtn::mbYes) &&
        OpenDocument)
        OpenDocument(path);
    return true;
}
