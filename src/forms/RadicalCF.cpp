/*
 * Implements the program window core. The constructor binds every form event to its handler.
 * FormCreate resets rights, command flags and open mode and, when no host runs the window, starts
 * a development session through StartStandAlone, which ends in OpenProgram. OpenProgram runs a
 * fixed opening order: host context, configuration, session, services, system values, rights,
 * translation, data-module texts, caption and applied rights. Several of these steps are
 * overridable and do nothing here. Rights are a 64-bit set filled by ParseRights and read with
 * HasRight. The F2/F3/F4/F11 lookups arrive by key or by message and share lookupState_, which
 * GetBaseClassParam and SetReturn set around a LookupF2 call.
 */
#include "src/forms/RadicalCF.h"

#include <cctype>

#include "platform/classes/DataModule.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/core/Automation.h"
#include "platform/core/Paths.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/F2Button.h"
#include "src/data/RadicalCD.h"
#include "src/forms/FilePropertiesCF.h"
#include "src/language/CodeConverter.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/server/VelmoraINI.h"

const TClassInfo& TfrmRadical::StaticClass() {
    static const TClassInfo info("TfrmRadical", &TQVForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmRadical>(owner); });
    return info;
}

namespace {

// The development session of a start without a host: user "DS" of the
// demonstration company, whose eight-character code also names its database.
constexpr const char* kDevelopmentUser = "DS";
constexpr const char* kDevelopmentCompany = "DEMO    ";

// Function-local statics: one picker and one repaint hook per process, shared by every window and
// replaced through SetValuePickDialog and SetHostRepaint.
TValuePickDialog& ValuePickDialog() {
    static TValuePickDialog dialog;
    return dialog;
}

THostRepaint& HostRepaint() {
    static THostRepaint repaint;
    return repaint;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Element i of the session parameter array, or unassigned when it has none.
Variant SessionItem(const Variant& params, int i) {
    // Only a one-dimensional array is accepted. The index is offset by the array's low bound, so
    // element 0 is the first one whatever the bounds are.
    if (!params.IsArray() || params.DimCount() != 1 || i >= params.Count()) return {};
    return params[params.LowBound() + i];
}

// A session element as text: arrays and objects read as empty.
std::string SessionText(const Variant& v) {
    // Conversion errors are caught, so a value with no text form reads as empty instead of raising
    // during opening.
    if (v.IsArray() || v.IsDispatch()) return {};
    try {
        return v.AsString();
    } catch (const EVariantError&) {
        return {};
    }
}

// An integer written as text or held as a number; `fallback` for anything else.
int64_t IntegerOr(const Variant& v, int64_t fallback) {
    // For example, the number 5 gives 5, the text "12" gives 12, and the text "x" or an array
    // gives the fallback.
    return v.IsNumeric() ? v.AsInteger() : StrToIntDef(SessionText(v), fallback);
}

// The grid the control is or sits in, or nullptr.
TCustomGrid* GridOf(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (auto* grid = dynamic_cast<TCustomGrid*>(c)) return grid;
    return nullptr;
}

// Sets the lookup state for the length of a scope and puts 0 back after it,
// also when the lookup raises.
class TLookupStateScope {
public:
    // The constructor sets the state and the destructor always puts 0 back, so a lookup that
    // raises cannot leave the window in capture or replay mode.
    TLookupStateScope(TfrmRadical& window, uint8_t state) : window_(window) { window_.SetLookupState(state); }
    ~TLookupStateScope() { window_.SetLookupState(0); }
    TLookupStateScope(const TLookupStateScope&) = delete;
    TLookupStateScope& operator=(const TLookupStateScope&) = delete;

private:
    TfrmRadical& window_;
};

// The help topic column of a field of cdsMain: "1006" style suffix `kind` +
// characters 3 to 5 of its name, or "0000" for other fields.
std::string FieldTopic(const TDataSet* dataSet, const std::string& fieldName, char kind) {
    // For example, field "TH006" of cdsMain with kind '2' gives "2" + "006" = "2006". A field of
    // another dataset, or one whose third character is not a digit, gives "0000".
    if (!dataSet || dataSet->Name() != "cdsMain" || fieldName.size() < 3 || fieldName[2] < '0' || fieldName[2] > '9')
        return "0000";
    return kind + fieldName.substr(2, 3);
}

}  // namespace

void SetValuePickDialog(TValuePickDialog dialog) { ValuePickDialog() = std::move(dialog); }

void SetHostRepaint(THostRepaint repaint) { HostRepaint() = std::move(repaint); }

// ---- the window ----

std::bitset<64> TfrmRadical::InitialRights() {
    std::bitset<64> rights;
    // Bits 0..14 and 22..59 are set; 15..21 and 60..63 stay clear until ParseRights replaces the
    // set.
    for (int i = 0; i <= 14; ++i) rights.set(static_cast<size_t>(i));
    for (int i = 22; i <= 59; ++i) rights.set(static_cast<size_t>(i));
    return rights;
}

TfrmRadical::TfrmRadical(TComponent* owner) : TQVForm(owner), rights_(InitialRights()), brokers_(new TBrokers(this)) {
    SetBounds(0, 0, 334, 152);
    Font()->SetCharset(ANSI_CHARSET);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnPaint = [this](TObject* sender) { FormPaint(sender); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
}

TfrmRadical::~TfrmRadical() = default;

// ---- identity ----

bool TfrmRadical::IsHosted() {
    // Once modulePath_ is known, its extension decides: a module without ".exe" counts as hosted.
    // On the first call the executable's name decides. A name containing the host marker means
    // hosted; otherwise that name is stored, and later calls decide by its extension.
    if (!modulePath_.empty()) {
        const std::string name = FileNameOf(modulePath_);
        const size_t dot = name.rfind('.');
        return dot == std::string::npos || !SameText(name.substr(dot), ".exe");
    }
    const std::string exe = FileNameOf(ExePath());
    if (UpperCase(exe).find("KESTRIN") != std::string::npos) return true;
    modulePath_ = exe;
    return false;
}

std::string TfrmRadical::ProgramId() const {
    const std::string name = FileNameOf(modulePath_);
    size_t end = name.find('.');
    if (end == std::string::npos) end = name.size();
    while (end > 0 && !(name[end - 1] >= '0' && name[end - 1] <= '9')) --end;
    return UpperCase(name.substr(0, end));
}

// ---- creation and opening ----

void TfrmRadical::FormCreate(TObject* sender) {
    TQVForm::FormCreate(sender);
    // OpenProgram translates after the code-page conversion, so the show event must not translate
    // a second time.
    TranslateOnShow = false;
    rights_ = InitialRights();
    // 511 sets all nine low flag bits (2^9 - 1).
    CommandFlags = 511;
    Condition.clear();
    OpenMode = 0;
    if (!IsHosted()) StartStandAlone();
    Application()->SetHintPause(100);
    Application()->SetHintHidePause(500000);
    for (int i = 0; i < ComponentCount(); ++i) ClearImeName(Components(i));
    lookupState_ = 0;
}

void TfrmRadical::StartStandAlone() {
    try {
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        brokers_->WorkCenter = workCenter;
        // A work center started for this window alone has nobody logged in:
        // it works for the development session too.
        if (Trim(workCenter.Get("UserID").AsString()).empty()) {
            workCenter.Set("UserID", Variant(kDevelopmentUser));
            workCenter.Set("CompanyID", Variant(kDevelopmentCompany));
            workCenter.Set("DatabaseName", Variant(kDevelopmentCompany));
        }
        workCenter.Call("Connect");
        // Same layout OpenProgram reads: user, company, database, host window 0 and an empty host
        // context.
        const Variant params = Variant::ArrayOf(
            {Variant(kDevelopmentUser), Variant(kDevelopmentCompany), Variant(kDevelopmentCompany), Variant(0),
             Variant(std::string())});
        // A false result makes the first paint close the window (FormPaint).
        CloseOnPaint = !OpenProgram(params);
    } catch (const EAbort&) {
        // An abort closes the window without a message; any other error is shown in a plain error
        // box first.
        CloseOnPaint = true;
    } catch (const std::exception& e) {
        CloseOnPaint = true;
        TFormPtr<TForm> box(CreateMessageDialog(e.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}));
        box->SetCaption("Error!!");
        box->ShowModal();
    }
}

bool TfrmRadical::OpenProgram(const Variant& params) {
    // 1-2: hidden while it opens; the host context.
    Hide();
    if (!IsHosted()) {
        // Without a host, the context is a two-dimensional array with both bounds 0..0.
        HostContext = Variant::CreateArray({VarBounds{0, 0}, VarBounds{0, 0}});
    } else if (params.IsArray() && params.DimCount() == 1 && params.Count() >= 5) {
        HostContext = SessionItem(params, 4);
    } else {
        brokers_->ShowMessageByCode("E", "000038");
        // The close is posted, not sent, so it is handled after opening returns; the remaining
        // steps still run with whatever session items exist.
        PostMessage(this, WM_CLOSE);
    }
    // 3-6: configuration, session, services, system values, rights.
    LoadConfig();
    brokers_->UserID = SessionText(SessionItem(params, 0));
    brokers_->CompanyID = SessionText(SessionItem(params, 1));
    brokers_->DatabaseName = SessionText(SessionItem(params, 2));
    brokers_->ProgramID = UpperCase(ProgramId());
    brokers_->ConnectServices();
    brokers_->LoadSysParams();
    LoadUserRights();
    // 7: the window's texts for the user's language and code page.
    ConvertFormOnce();
    TranslateComponent(this, true);
    for (TFont* font : {Screen()->IconFont(), Screen()->HintFont(), Screen()->MenuFont()})
        TCodeConverter::SetModeFont(UIConvertMode(), font);
    // Turning hints off and on again makes the application build its hint window anew with the
    // hint font changed above.
    Application()->SetShowHint(false);
    Application()->SetShowHint(true);
    // 8: the data module's texts.
    if (auto* dm = dynamic_cast<TdmRadical*>(DataModule)) dm->InstallTextConversion();
    if (DataModule) TranslateModule(DataModule, true);
    // 9-10: the caption.
    SetCaption(brokers_->ProgramName + "[" + brokers_->GetSysParam("QVN002") + "]");
    QvConverter()->ConvertFormCaption(this);
    // 11-13.
    ApplyRights();
    // Element 3 of the session is the host window handle, 0 when absent or not an integer;
    // RepaintHost uses it.
    HostWindow = static_cast<intptr_t>(IntegerOr(SessionItem(params, 3), 0));
    const std::string printProgram = Trim(brokers_->PrintProgram);
    // A blank print program keeps the existing ReportSection.
    if (!printProgram.empty()) ReportSection = printProgram;
    return true;
}

void TfrmRadical::LoadConfig() {
    const TVelmoraIniC config;
    ProfilePath = config.ConfigPath();
    ClientIniPath = config.IniFileName();
    CreateGifBeforeSendEF = config.CreateGifBeforeSendEF();
}

void TfrmRadical::LoadUserRights() {
    // Date format type 1 is used when SYS001 is missing or not an integer.
    DateFormatType = static_cast<int>(IntegerOr(Variant(brokers_->GetSysParam("SYS001")), 1));
    DateSeparator = brokers_->GetSysParam("SYS002");
    auto* dm = dynamic_cast<TdmRadical*>(DataModule);
    if (!dm) return;
    dm->Brokers = brokers_;
    // Without a server connection the rights stay as they were, and SqlType is not read.
    if (!dm->ConnectServer()) return;
    brokers_->UserGroup = brokers_->ServerData.Values("USER_GROUP");
    ParseRights(brokers_->ServerData.Values("POWER_DATA"), brokers_->ServerData.Values("GROUP_LIST"),
                brokers_->ServerData.Values("EX_POWER"));
    dm->DateFormatType = DateFormatType;
    dm->DateSeparator = DateSeparator;
    SqlType = static_cast<uint8_t>(IntegerOr(dm->AppServer.Call("WhatIs", Variant("SQLTYPE")), 0));
}

// The power data: comma-separated items numbered from 0; positions count from 1.
//
//   item 1, whole item "Y"/"y"       30
//   item 2, whole item "Y"/"y"       31  rights follow the record's owner
//   always                           37  query
//   item 3, positions 2..6 "Y"       38 edit, 39 delete, 40, 41, 42 print
//   item 3, position 7 "Y" / "R"     32 / 34  first guarded control group, full / read-only
//   item 3, position 8 "Y" / "R"     33 / 35  second guarded control group
//   item 3, position 9 "Y"           36  add
//   item 3, positions 10..12 "Y"     43, 44, 45
//   item 4, positions 1..7 "Y"       46..52  records of the user's own groups
//   item 5, positions 1..7 "Y"       53..59  records of other groups
void TfrmRadical::ParseRights(const std::string& powerData, const std::string& groupList,
                              const std::string& controlRights) {
    GroupList = groupList;
    ControlRights = controlRights;
    // With no power data only bits 15..29 are set, so 0..14 and query right 37 are cleared, and
    // E/000004 is shown.
    if (powerData.empty()) {
        rights_.reset();
        for (int i = 15; i <= 29; ++i) rights_.set(static_cast<size_t>(i));
        brokers_->ShowMessageByCode("E", "000004");
        return;
    }
    const std::vector<std::string> items = SplitString(powerData, ',');
    // Missing items read as one shared empty string, so short power data grants nothing beyond its
    // end.
    auto item = [&items](size_t i) -> const std::string& {
        static const std::string none;
        return i < items.size() ? items[i] : none;
    };
    // The letter at a position (from 1) of an item, or 0 beyond its end.
    auto at = [&](size_t i, size_t position) { return position <= item(i).size() ? item(i)[position - 1] : '\0'; };
    auto addWhen = [this](bool condition, int element) {
        if (condition) rights_.set(static_cast<size_t>(element));
    };

    // Example: ",Y,,NYNNNNR" gives items "", "Y", "", "NYNNNNR": bits 0..14, 30 (item 1 "Y"), 37,
    // 38 (item 3 position 2) and 34 (position 7 "R").
    rights_.reset();
    for (int i = 0; i <= 14; ++i) rights_.set(static_cast<size_t>(i));
    addWhen(item(1) == "Y" || item(1) == "y", 30);
    addWhen(item(2) == "Y" || item(2) == "y", 31);
    rights_.set(37);
    // p = 2..6 maps to 38..42.
    for (size_t p = 2; p <= 6; ++p) addWhen(at(3, p) == 'Y', static_cast<int>(36 + p));
    addWhen(at(3, 7) == 'Y', 32);
    addWhen(at(3, 7) == 'R', 34);
    addWhen(at(3, 8) == 'Y', 33);
    addWhen(at(3, 8) == 'R', 35);
    addWhen(at(3, 9) == 'Y', 36);
    // p = 10..12 maps to 43..45.
    for (size_t p = 10; p <= 12; ++p) addWhen(at(3, p) == 'Y', static_cast<int>(33 + p));
    for (size_t p = 1; p <= 7; ++p) {
        // Items 4 and 5 map positions 1..7 to 46..52 and 53..59.
        addWhen(at(4, p) == 'Y', static_cast<int>(45 + p));
        addWhen(at(5, p) == 'Y', static_cast<int>(52 + p));
    }
}

bool TfrmRadical::HasRight(int element) const {
    // Out-of-range numbers, negative or 64 and above, read as no right instead of raising.
    return element >= 0 && element < static_cast<int>(rights_.size()) && rights_.test(static_cast<size_t>(element));
}

// ---- overridable steps that do nothing here ----

void TfrmRadical::AfterShow() {}
void TfrmRadical::ReservedHook() {}
void TfrmRadical::ApplyRights() {}
void TfrmRadical::LoadRequiredFields() {}
void TfrmRadical::SingleTableHook() {}
void TfrmRadical::ApplyCommandFlags() {}

const TClassInfo& TfrmRadical::DataModuleClass() const { return TDataModule::StaticClass(); }

int TfrmRadical::RunProgram(const std::string& programId, const std::string& parameter) {
    Variant result;
    // Runs the program with the parameter and returns ExecWork's result code; the returned value
    // is discarded.
    return brokers_->ExecWork(programId, Variant(parameter), true, result,
                              Variant::ArrayOf({Variant(0), Variant(0), Variant()}));
}

std::string TfrmRadical::GetProgramTitle(const std::string& programId) {
    return brokers_->GetProgramTitle(programId);
}

// ---- lookups ----

void TfrmRadical::LookupF2(uint16_t&, TWinControl* control) {
    // The base lookup only focuses the control. Controls inside a grid are left alone so the grid
    // keeps its own cell focus.
    if (control && !GridOf(control) && control->CanFocus()) control->SetFocus();
}

// A qualified call, so a subclass's LookupF2 override is not reached through the base F3, F4 or
// F11.
void TfrmRadical::LookupF3(uint16_t& key, TWinControl* control) { TfrmRadical::LookupF2(key, control); }

void TfrmRadical::LookupF4(uint16_t& key, TWinControl* control) { TfrmRadical::LookupF2(key, control); }

void TfrmRadical::LookupF11(uint16_t& key, TWinControl* control) { TfrmRadical::LookupF2(key, control); }

void TfrmRadical::FillFromLookup(TField* field, const std::string& table, const std::string& kind,
                                 const Variant& parameter, const std::string& fieldList) {
    if (!field) return;
    try {
        // An empty field list means the answer's first column goes to the field itself.
        const std::string names = fieldList.empty() ? field->FieldName() : fieldList;
        TWinControl* focused = ActiveControl();
        auto* edit = dynamic_cast<TCustomEdit*>(focused);
        // A combo box is not treated as an edit; its typed text is taken from the field instead.
        if (dynamic_cast<TCustomComboBox*>(focused)) edit = nullptr;
        std::string typed = edit ? edit->Text() : field->Text();
        // Commas are removed from a float typed in the edit, so grouped digits such as "1,234.5"
        // reach the lookup as "1234.5".
        if (edit && field->DataType() == TFieldType::ftFloat) typed = ReplaceAll(typed, ",", "", false);

        const Variant answer = brokers_->OpenPikvalo(table, kind, parameter, typed, false, false, Handle());
        // No answer, or an empty one, changes nothing.
        if (!answer.IsArray() || answer.DimCount() != 1 || answer.Count() == 0) return;
        TDataSet* dataSet = field->DataSet();
        // With several rows, each row is posted and followed by a newly appended record.
        const bool severalRows = answer.Count() > 1;
        for (int r = 0; r < answer.Count(); ++r) {
            const Variant row = answer[answer.LowBound() + r];
            // Name n of the list receives column n of the row; names not found in the dataset are
            // skipped, but their column is still consumed.
            const std::vector<std::string> rowNames = SplitString(names, ',');
            bool editFilled = false;
            for (size_t n = 0; n < rowNames.size(); ++n) {
                TField* target = dataSet ? dataSet->FindField(Trim(rowNames[n])) : nullptr;
                if (!target) continue;
                const std::string value = SessionText(SessionItem(row, static_cast<int>(n)));
                // Only the first found field's value is put into the focused edit and selected.
                if (edit && !editFilled) {
                    edit->SetText(value);
                    edit->SelectAll();
                    editFilled = true;
                }
                // A combo dialog that edits the field in the grid shows the value too.
                for (int i = 0; i < dataSet->ControlType()->Count(); ++i) {
                    const std::string line = dataSet->ControlType()->Strings(i);
                    if (!SameText(GetField(line, ";", 1), target->FieldName()) ||
                        !SameText(GetField(line, ";", 2), "CustomEdit"))
                        continue;
                    if (auto* dialog = dynamic_cast<TwwDBComboDlg*>(FindComponent(GetField(line, ";", 3))))
                        dialog->SetText(value);
                }
                SetFieldValue(target, value, false);
            }
            if (severalRows && dataSet) {
                dataSet->Post();
                dataSet->Append();
            }
        }
    } catch (const std::exception& e) {
        // Logged and rethrown, so the caller still sees the failure.
        WriteAlertLog("Class RadicalCF-461", e.what(), "D");
        throw;
    }
}

void TfrmRadical::LookupPhrase(TField* field) {
    if (!field) return;
    const std::string phrase = brokers_->GetPhrase(field->Text());
    // An empty phrase leaves the field unchanged.
    if (!phrase.empty()) SetFieldValue(field, phrase, false);
}

void TfrmRadical::PickFromList(const Variant& codes, const Variant& descriptions, std::string& text) {
    // No picker is shown while a lookup is captured or replayed (lookupState_ nonzero) or when
    // none is installed.
    if (lookupState_ != 0 || !ValuePickDialog()) return;
    std::string answer = text;
    // The text changes only when the picker confirms.
    if (ValuePickDialog()(this, codes, descriptions, answer)) text = answer;
}

void TfrmRadical::RebindDataSources(TDataSource* dataSource) {
    if (!dataSource) return;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        auto* current = dynamic_cast<TDataSource*>(GetObjectProp(c, "DataSource"));
        // Controls bound to a different data source of the same name (compared without regard to
        // case) are rebound to the given one.
        if (current && current != dataSource && SameText(current->Name(), dataSource->Name()))
            SetObjectProp(c, "DataSource", dataSource);
    }
}

void TfrmRadical::ArrangeToolButtons(TToolBar* toolBar) {
    if (!toolBar) return;
    int left = 0;
    for (int i = 0; i < toolBar->ButtonCount(); ++i) {
        TToolButton* button = toolBar->Buttons(i);
        // Hidden buttons take no room; the visible ones are packed from the left in their order.
        if (!button->Visible()) continue;
        button->SetLeft(left);
        left += button->Width();
    }
}

void TfrmRadical::GetBaseClassParam(TWinControl* control, TInteraParam& param) {
    // State 1 lasts only for this LookupF2 call. Whatever that call leaves in lookupParams_ is
    // returned, and the member is cleared first so that nothing from an earlier capture leaks into
    // it.
    TLookupStateScope capturing(*this, 1);
    lookupParams_ = Variant();
    uint16_t key = VK_F2;
    LookupF2(key, control);
    param.LookupParams = lookupParams_;
    param.DateFormatType = DateFormatType;
    param.DateSeparator = DateSeparator;
    // A group counts as open with either its full or its read-only right.
    param.FirstGroupOpen = HasRight(32) || HasRight(34);
    param.SecondGroupOpen = HasRight(33) || HasRight(35);
    param.LookupFlag = LookupFlag;
    param.ProgramToUI = [this](Variant& value) { value = ProgramToUI(value); };
    param.DBToUI = [this](Variant& value) { value = DBToUI(value); };
    param.Caption = Caption();
    param.UICodePage = UICodePage();
}

void TfrmRadical::SetReturn(TWinControl* control, const TInteraResult& result) {
    // State 2 lets the LookupF2 call consume lookupReturn_ instead of opening a lookup.
    TLookupStateScope replaying(*this, 2);
    lookupReturn_ = result.Rows;
    uint16_t key = VK_F2;
    LookupF2(key, control);
}

// ---- help ----

void TfrmRadical::ShowHelp() {
    const std::string id = ProgramId();
    if (id.size() < 4 || !brokers_->WorkCenter.IsDispatch()) return;
    // For example, id "ABCI010": letter 'I' gives digits "1" and "1", plus the last two characters
    // "10", giving topic "1110", sent with group "ABC". Letters other than I, Q, A and M show no
    // help.
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(id[3])));
    char digit = 0;
    if (letter == 'I' || letter == 'Q') digit = '1';
    else if (letter == 'A') digit = '6';
    else if (letter == 'M') digit = '8';
    if (!digit) return;
    const std::string topic = std::string(1, digit) + (letter == 'I' ? "1" : "4") + id.substr(id.size() - 2);
    brokers_->WorkCenter.Call("CallHelp", Variant::ArrayOf({Variant(id.substr(0, 3)), Variant(HelpTopic(topic))}));
}

std::string TfrmRadical::HelpTopic(const std::string& topic) {
    TWinControl* focused = ActiveControl();
    // When the window is inactive or nothing is focused, the general topic (suffix "0000") is
    // used.
    if (!Active() || !focused) return topic + "0000";
    // A control's own help keyword wins over any field topic.
    if (!focused->HelpKeyword().empty()) return focused->HelpKeyword();
    if (TCustomGrid* grid = GridOf(focused)) {
        auto* dbGrid = dynamic_cast<TwwDBGrid*>(grid);
        TField* field = dbGrid ? dbGrid->SelectedField() : nullptr;
        if (!field) return topic + "0000";
        return topic + FieldTopic(field->DataSet(), field->FieldName(), '2');
    }
    // Field controls outside grids are found through their DataField property; a control without
    // one gets the general topic.
    const std::string fieldName = GetPropValue(focused, "DataField").IsEmpty()
                                      ? std::string()
                                      : GetPropValue(focused, "DataField").AsString();
    if (fieldName.empty()) return topic + "0000";
    auto* source = dynamic_cast<TDataSource*>(GetObjectProp(focused, "DataSource"));
    return topic + FieldTopic(source ? source->DataSet() : nullptr, fieldName, '1');
}

// ---- conversions ----

Variant TfrmRadical::ConvertValue(int direction, const Variant& value) const {
    return QvConverter()->ConvertValue(direction, value);
}

Variant TfrmRadical::DBToUI(const Variant& value) const { return QvConverter()->DBToUI(value); }

Variant TfrmRadical::ProgramToUI(const Variant& value) const { return QvConverter()->ProgramToUI(value); }

Variant TfrmRadical::UIToProgram(const Variant& value) const { return QvConverter()->UIToProgram(value); }

std::string TfrmRadical::ProgramTextToUI(const std::string& text) const {
    return QvConverter()->ProgramToUI(Variant(text)).AsString();
}

// ---- handlers ----

void TfrmRadical::FormShow(TObject* sender) {
    TQVForm::FormShow(sender);
    // A minimized window is restored before AfterShow runs.
    if (WindowState() == TWindowState::wsMinimized) SetWindowState(TWindowState::wsNormal);
    AfterShow();
    Activate();
}

void TfrmRadical::FormClose(TObject*, TCloseAction&) {
    auto* dm = dynamic_cast<TdmRadical*>(DataModule);
    if (!dm) return;
    // Both server connections of the data module are closed when the window closes.
    if (dm->MIDAS->Connected()) dm->MIDAS->Close();
    if (dm->scLookUpData->Connected()) dm->scLookUpData->Close();
}

void TfrmRadical::FormDestroy(TObject*) {}

void TfrmRadical::FormKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    switch (key) {
        case VK_F1:
            ShowHelp();
            break;
        case VK_F2:
            // A real F2 press resets the lookup state so it is always a plain lookup, never a
            // capture or replay.
            lookupState_ = 0;
            LookupF2(key, ActiveControl());
            break;
        case VK_F3:
            LookupF3(key, ActiveControl());
            break;
        case VK_F4:
            LookupF4(key, ActiveControl());
            break;
        case VK_F11:
            LookupF11(key, ActiveControl());
            break;
        case 'V': {
            using S = TShiftStateItem;
            // Exactly Ctrl+Alt with V: a held Shift does not open the properties.
            if (shift * TShiftState{S::ssShift, S::ssCtrl, S::ssAlt} == TShiftState{S::ssCtrl, S::ssAlt})
                ShowModuleProperties();
            break;
        }
        default:
            break;
    }
}

void TfrmRadical::FormKeyPress(TObject*, char32_t& key) {
    // Enter moves focus to the next control outside grids; zeroing the key stops it from acting
    // further in the control.
    if (key != U'\r' || GridOf(ActiveControl())) return;
    key = 0;
    SelectNext(ActiveControl(), true, true);
}

void TfrmRadical::FormPaint(TObject*) {
    // Closing from the first paint lets a failed opening finish before the window goes.
    if (CloseOnPaint) Close();
}

void TfrmRadical::FormResize(TObject*) { RepaintHost(); }

void TfrmRadical::RepaintHost() const {
    // Nothing is repainted unless the session supplied a host window and a repaint hook is
    // installed.
    if (HostWindow != 0 && HostRepaint()) HostRepaint()(HostWindow);
}

void TfrmRadical::SetBounds(int left, int top, int width, int height) {
    // The move is judged before the base class changes Left and Top; a size change alone is
    // repainted through FormResize.
    const bool moved = left != Left() || top != Top();
    TQVForm::SetBounds(left, top, width, height);
    if (moved) RepaintHost();
}

void TfrmRadical::WndProc(TMessage& message) {
    // Messages in the lookup range are handled here and never reach the base window procedure. Any
    // one besides F2, F3 and F4 runs the F11 lookup.
    if (message.Msg >= WM_LOOKUP_F2 && message.Msg <= WM_LOOKUP_F11) {
        TWinControl* control = LookupMessageControl(this, message.LParam);
        uint16_t key = 0;
        switch (message.Msg) {
            case WM_LOOKUP_F2:
                // As with the key, an F2 message resets the lookup state.
                lookupState_ = 0;
                key = VK_F2;
                LookupF2(key, control);
                break;
            case WM_LOOKUP_F3:
                key = VK_F3;
                LookupF3(key, control);
                break;
            case WM_LOOKUP_F4:
                key = VK_F4;
                LookupF4(key, control);
                break;
            default:
                key = VK_F11;
                LookupF11(key, control);
                break;
        }
        return;
    }
    TQVForm::WndProc(message);
}

void TfrmRadical::ShowModuleProperties() {
    std::string file = modulePath_;
    // A start without a host keeps only the executable's name.
    if (file.find('/') == std::string::npos && FileNameOf(ExePath()) == file) file = ExePath();
    auto* dialog = dynamic_cast<TfrmFileProperties*>(FindComponent("frmFileProperties"));
    // An open properties dialog is reused; once it has freed itself on close, a new one is
    // created.
    if (!dialog) dialog = NewForm<TfrmFileProperties>(this);
    dialog->ShowFile(file);
}
