/*
 * Builds the entry-property window for the expense-adjustment document types on top of the
 * single-table window. The constructor makes every control in code, places it on tbsHead1,
 * TabSheet1 or the browse grid and wires the events; FormCreate then creates the data module and
 * binds each control to its dsMain before the base setup runs. ApplyAccountSources runs the two
 * account-source rules after rights, add, edit and cancel, and the combo boxes run them on change
 * and exit; the rules toggle the account edits and the required list. F2 reaches LookupF2, which
 * dispatches on the control's data field, and CheckRequired adds the duplicate check for new
 * records.
 */
#include "src/programs/tovi58/TOVI58CF.h"

#include <algorithm>
#include <array>

#include "platform/classes/IntegerConsts.h"
#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "src/controls/DBLabel.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "src/controls/QvnEdit.h"
#include "src/host/DLLFunc.h"
#include "src/lib/LibRTTI.h"
#include "src/programs/tovi58/TOVI58CD.h"

// The factory lambda lets the framework create the window by class name through NewForm, with
// TfrmSingle registered as its parent class.
const TClassInfo& TfrmTOVI58::StaticClass() {
    static const TClassInfo info("TfrmTOVI58", &TfrmSingle::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmTOVI58>(owner); });
    return info;
}

namespace {

// The colour of an account edit whose source makes it required; ApplyAccountSource sets it and
// restores clBtnFace otherwise.
constexpr TColor kRequiredColour = RGB(255, 255, 175);
// The summary sources: the captions Memo1 lists and their codes, in order.
constexpr std::array<const char*, 5> kSummaryCaptions = {"单别单号", "异动日期", "备注", "业务员", "项目名称"};
// kSummaryCodes[i] is the code of kSummaryCaptions[i]. Code 4 is absent, so from the fourth entry
// on the index and the code differ: caption index 3 stores "5". These are the same five codes that
// FilterSummaryKey lets through.
constexpr std::array<const char*, 5> kSummaryCodes = {"1", "2", "3", "5", "6"};

// The owner frees the control with the window. A null parent leaves it unparented, as for
// TabSheet1, which the constructor body attaches to pgHead instead.
template <typename T>
T* Make(TComponent* owner, const char* name, TWinControl* parent) {
    T* control = new T(owner);
    control->SetName(name);
    if (parent) control->SetParent(parent);
    return control;
}

// Every button edit starts at x 104 with height 21; only `top` and `width` vary. A glyph of 0
// keeps the edit's default button image, while edMB019 passes 11 and the two account edits pass
// 84.
TQvBtnDBEdit* LookupEdit(TComponent* owner, const char* name, TWinControl* parent, const char* field,
                         const char* caption, const char* hint, const char* buttonHint, int top, int width,
                         int glyph = 0) {
    auto* edit = Make<TQvBtnDBEdit>(owner, name, parent);
    edit->SetBounds(104, top, width, 21);
    edit->SetDataField(field);
    edit->SetCaption(caption);
    edit->SetHint(hint);
    edit->SetShowHint(true);
    edit->SetButtonHint(buttonHint);
    if (glyph) edit->SetGlyphIndex(glyph);
    return edit;
}

// The text is placed 3 pixels below `top`, the row of its edit, at the given left, with a fixed
// width of 200.
TDBText* BoundText(TComponent* owner, const char* name, TWinControl* parent, const char* field, int left, int top) {
    auto* text = Make<TDBText>(owner, name, parent);
    text->SetBounds(left, top + 3, 200, 16);
    text->SetDataField(field);
    return text;
}

// Mapped items "display TAB stored".
void MapItems(TwwDBCustomComboBox* combo, std::initializer_list<std::pair<const char*, const char*>> items) {
    // Each pair becomes one item with a tab between the display and the stored text; for example
    // {"汇总", "2"} is added as "汇总\t2". The drop-down-list style keeps the user to these items.
    combo->SetMapList(true);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    for (const auto& [display, stored] : items) combo->Items()->Add(std::string(display) + "\t" + stored);
}

// Each source combo gets exactly two items: `first`, stored as "1", and the entry-setting item,
// stored as "2". ApplyAccountSource decides by whether the shown text starts with '2'.
TQvDBComboBox* SourceCombo(TComponent* owner, const char* name, TWinControl* parent, const char* field,
                           const char* caption, const char* first, int top) {
    auto* combo = Make<TQvDBComboBox>(owner, name, parent);
    combo->SetBounds(128, top, 180, 21);
    combo->SetDataField(field);
    combo->SetCaption(caption);
    MapItems(combo, {{first, "1"}, {"2.分录设置", "2"}});
    return combo;
}

// Each grid editor is created hidden, bound to `field`, and given the same stored codes as its
// head-page counterpart.
TwwDBComboBox* GridCombo(TComponent* owner, const char* name, TWinControl* parent, const char* field,
                         std::initializer_list<std::pair<const char*, const char*>> items) {
    auto* combo = Make<TwwDBComboBox>(owner, name, parent);
    combo->SetVisible(false);
    combo->SetDataField(field);
    MapItems(combo, items);
    return combo;
}

// Name edits are left out of the tab order and painted in the button face. They start at x 296,
// beside an account edit that runs from 104 to 264 (width 160).
TDBEdit* NameEdit(TComponent* owner, const char* name, TWinControl* parent, const char* field, int top) {
    auto* edit = Make<TDBEdit>(owner, name, parent);
    edit->SetBounds(296, top, 300, 21);
    edit->SetDataField(field);
    edit->SetTabStop(false);
    edit->SetColor(clBtnFace);
    return edit;
}

}  // namespace

// Members are initialised in declaration order, so TabSheet1 already exists when cboMB034 and the
// rest of its page are parented to it. tbsHead1 and tbsBrowse come from the base window.
TfrmTOVI58::TfrmTOVI58(TComponent* owner)
    : TfrmSingle(owner),
      edMB002(LookupEdit(this, "edMB002", tbsHead1, "MB002", "单别", "[F2]单别信息查询", "单别信息查询", 16, 60)),
      txtMB002C(BoundText(this, "txtMB002C", tbsHead1, "MB002C", 196, 16)),
      edMB003(LookupEdit(this, "edMB003", tbsHead1, "MB003", "凭证单别", "[F2]单别信息查询", "单别信息查询", 44, 60)),
      txtMB003C(BoundText(this, "txtMB003C", tbsHead1, "MB003C", 196, 44)),
      lblMB048(Make<TDBLabel>(this, "lblMB048", tbsHead1)),
      rdgMB048(Make<TQvDBRadioGroup>(this, "rdgMB048", tbsHead1)),
      chkMB021(Make<TFDbCheckBox>(this, "chkMB021", tbsHead1)),
      edMB018(LookupEdit(this, "edMB018", tbsHead1, "MB018", "借方摘要来源", "[F2] 摘要来源查询", "摘要来源查询", 148, 80)),
      edMB022(LookupEdit(this, "edMB022", tbsHead1, "MB022", "贷方摘要来源", "[F2] 摘要来源查询", "摘要来源查询", 176, 80)),
      edMB019(LookupEdit(this, "edMB019", tbsHead1, "MB019", "备注", "[F2] 常用语查询", "常用语查询", 204, 400, 11)),
      TabSheet1(Make<TTabSheet>(this, "TabSheet1", nullptr)),
      cboMB034(SourceCombo(this, "cboMB034", TabSheet1, "MB034", "费用会计科目来源", "1.费用项目科目", 16)),
      edMB006(LookupEdit(this, "edMB006", TabSheet1, "MB006", "费用会计科目", "[F2] 会计科目信息查询", "会计科目信息查询", 44, 160, 84)),
      edMB006C(NameEdit(this, "edMB006C", TabSheet1, "MB006C", 44)),
      cboMB035(SourceCombo(this, "cboMB035", TabSheet1, "MB035", "对方会计科目来源", "1.费用调整单单身", 80)),
      edMB012(LookupEdit(this, "edMB012", TabSheet1, "MB012", "对方会计科目", "[F2] 会计科目信息查询", "会计科目信息查询", 108, 160, 84)),
      edMB012C(NameEdit(this, "edMB012C", TabSheet1, "MB012C", 108)),
      Memo1(Make<TMemo>(this, "Memo1", TabSheet1)),
      cboMB048G(GridCombo(this, "cboMB048G", tbsBrowse, "MB048", {{"逐张", "1"}, {"汇总", "2"}})),
      cboMB034G(GridCombo(this, "cboMB034G", tbsBrowse, "MB034", {{"1.费用项目科目", "1"}, {"2.分录设置", "2"}})),
      cboMB035G(GridCombo(this, "cboMB035G", tbsBrowse, "MB035", {{"1.费用调整单单身", "1"}, {"2.分录设置", "2"}})) {
    SetName("frmTOVI58");
    // Made by the module's controller: hosted from the start, so creating the
    // window never starts it on its own (the controller sets the path again).
    if (!ModuleFileName().empty()) SetModulePath(ModuleFileName());
    SetCaption("设置分录性质-费用调整单");
    SetBounds(Left(), Top(), 648, 435);
    pnlHead->SetHeight(0);

    // Pages: tbsHead1, TabSheet1, tbsUDF, tbsBrowse.
    TabSheet1->SetPageControl(pgHead);
    TabSheet1->SetPageIndex(1);
    TabSheet1->SetCaption("科目信息");

    // Values pair with Items by position, so choosing 汇总 stores "2" in MB048. This matches the
    // mapping of cboMB048G in the grid.
    rdgMB048->SetBounds(104, 72, 200, 40);
    rdgMB048->SetDataField("MB048");
    rdgMB048->SetColumns(2);
    rdgMB048->Items()->Add("逐张");
    rdgMB048->Items()->Add("汇总");
    rdgMB048->Values()->Add("1");
    rdgMB048->Values()->Add("2");
    lblMB048->SetCaption("凭证生成方式");
    lblMB048->SetPos(TDBLabelPos::psLeft);
    lblMB048->SetGap(4);
    lblMB048->SetFocusControl(rdgMB048);
    chkMB021->SetBounds(104, 120, 160, 17);
    chkMB021->SetDataField("MB021");
    chkMB021->SetCaption("同单号科目汇总");
    // MB021 stores "Y" or "N". A new record gets "Y" from the module's defaults, so it starts
    // checked.
    chkMB021->SetValueChecked("Y");
    chkMB021->SetValueUnchecked("N");

    // Memo1 is never shown. Its lines form the caption column that PickSummarySource offers, in
    // the order of kSummaryCodes.
    Memo1->SetVisible(false);
    for (const char* caption : kSummaryCaptions) Memo1->Lines()->Add(caption);

    // Tab order belongs to each parent, so the numbering restarts at 0 for the controls on
    // TabSheet1.
    int order = 0;
    for (TWinControl* control : std::initializer_list<TWinControl*>{edMB002, edMB003, rdgMB048, chkMB021, edMB018,
                                                                   edMB022, edMB019})
        control->SetTabOrder(order++);
    order = 0;
    for (TWinControl* control : std::initializer_list<TWinControl*>{cboMB034, edMB006, cboMB035, edMB012})
        control->SetTabOrder(order++);

    cboMB034->OnChange = [this](TObject* s) { cboMB034Change(s); };
    cboMB035->OnChange = [this](TObject* s) { cboMB035Change(s); };
    cboMB034->OnExit = [this](TObject* s) { cboMB034Exit(s); };
    cboMB035->OnExit = [this](TObject* s) { cboMB035Exit(s); };
    edMB018->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { edMB018KeyDown(s, k, sh); };
    edMB018->OnKeyPress = [this](TObject* s, char32_t& k) { edMB018KeyPress(s, k); };
    edMB022->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { edMB022KeyDown(s, k, sh); };
    edMB022->OnKeyPress = [this](TObject* s, char32_t& k) { edMB022KeyPress(s, k); };
    // The menu item and the button share miCancelClick, which goes through the overridden
    // CancelRecord so the account rules follow every cancel.
    miCancel->OnClick = [this](TObject* s) { miCancelClick(s); };
    btnCancel->OnClick = [this](TObject* s) { miCancelClick(s); };
    // OnCreate runs FormCreate after construction; only there does the data module exist, so the
    // data sources cannot be bound in this constructor.
    OnCreate = [this](TObject* s) { FormCreate(s); };
    pgHead->SetActivePage(tbsHead1);
}

TfrmTOVI58::~TfrmTOVI58() = default;

// FormCreate instantiates this class. Data casts DataModule back to it and gives null before
// FormCreate has run.
const TClassInfo& TfrmTOVI58::DataModuleClass() const { return TdmTOVI58::StaticClass(); }

TdmTOVI58* TfrmTOVI58::Data() const { return dynamic_cast<TdmTOVI58*>(DataModule); }

void TfrmTOVI58::FormCreate(TObject* sender) {
    // The window owns the module. The controls are bound before TfrmSingle::FormCreate runs.
    DataModule = dynamic_cast<TDataModule*>(DataModuleClass().Create(this));
    // Every control of the definition shows a field of the module's dsMain.
    TDataSource* source = Data()->dsMain;
    // SetObjectProp sets the published "DataSource" property by name. One loop therefore serves
    // edits, texts, combo boxes, the radio group, the check box and the grid gdHead alike.
    for (TComponent* control : std::initializer_list<TComponent*>{
             edMB002, txtMB002C, edMB003, txtMB003C, rdgMB048, chkMB021, edMB018, edMB022, edMB019, cboMB034, edMB006,
             edMB006C, cboMB035, edMB012, edMB012C, cboMB048G, cboMB034G, cboMB035G, gdHead})
        SetObjectProp(control, "DataSource", source);
    TfrmSingle::FormCreate(sender);
}

void TfrmTOVI58::LoadConfig() {
    TfrmSingle::LoadConfig();
    // When adding, focus starts at the document-type field, which is part of the record's
    // identity; when editing, it starts at the radio group.
    FirstAddControl = edMB002;
    FirstEditControl = rdgMB048;
    // MB012 starts out required here. ApplyAccountSource later adds or removes "cdsMain:MB006" and
    // "cdsMain:MB012" in the same "dataset:field" form, depending on the source.
    MergeRequired("cdsMain:MB003,MB012");
}

void TfrmTOVI58::ApplyRights() {
    TfrmSingle::ApplyRights();
    // The account rules run after the base has applied rights, so the account edits end in the
    // state their source gives.
    ApplyAccountSources();
}

bool TfrmTOVI58::AddRecord(bool newSeries) {
    // The base result is passed on unchanged, and the rules run whether or not the add succeeded;
    // EditRecord and CancelRecord do the same.
    const bool added = TfrmSingle::AddRecord(newSeries);
    ApplyAccountSources();
    return added;
}

bool TfrmTOVI58::EditRecord() {
    const bool editing = TfrmSingle::EditRecord();
    ApplyAccountSources();
    return editing;
}

void TfrmTOVI58::ApplyAccountSources() {
    cboMB034Change(cboMB034);
    cboMB035Change(cboMB035);
}

bool TfrmTOVI58::CheckRequired(TDataSet* dataSet) {
    if (!TfrmSingle::CheckRequired(dataSet)) return false;
    TdmTOVI58* data = Data();
    // A missing module, another dataset, or any state other than insert returns true here. The
    // duplicate check is reached only after the base required check has passed.
    if (!data || dataSet != data->cdsMain || dataSet->State() != TDataSetState::dsInsert) return true;
    return data->CheckDuplicate();
}

// ---- account sources ----

void TfrmTOVI58::cboMB034Change(TObject*) { ApplyAccountSource(cboMB034, edMB006, "MB006"); }
void TfrmTOVI58::cboMB035Change(TObject*) { ApplyAccountSource(cboMB035, edMB012, "MB012"); }
// Leaving a combo box reruns its rule. The change handlers ignore the sender.
void TfrmTOVI58::cboMB034Exit(TObject* sender) { cboMB034Change(sender); }
void TfrmTOVI58::cboMB035Exit(TObject* sender) { cboMB035Change(sender); }

void TfrmTOVI58::ApplyAccountSource(const TQvDBComboBox* combo, TQvBtnDBEdit* edit, const char* fieldName) {
    const std::string required = std::string("cdsMain:") + fieldName;
    // The rule tests whether the shown text starts with '2', as the display "2.分录设置" does. Any
    // other text, including an empty one, takes the disabling branch below.
    if (combo->Text().rfind('2', 0) == 0) {
        edit->SetReadOnly(false);
        edit->SetEnabled(true);
        edit->SetColor(kRequiredColour);
        AddRequired(required);
        return;
    }
    TdmTOVI58* data = Data();
    // Without a module the state counts as inactive, so nothing is cleared.
    const TDataSetState state = data ? data->cdsMain->State() : TDataSetState::dsInactive;
    TField* field = data ? data->cdsMain->FieldByName(fieldName) : nullptr;
    // Clearing needs both the window's edit state and an editing dataset. For example, switching
    // cboMB034 from the "2" item to the "1" item while editing empties MB006. The module's
    // validation then clears MB006C as well, since an empty code clears its name.
    if (EditState() != 0 && (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) &&
        !field->AsString().empty())
        SetFieldValue(field, "", false);
    edit->SetEnabled(false);
    edit->SetReadOnly(true);
    edit->SetColor(clBtnFace);
    RemoveRequired(required);
}

void TfrmTOVI58::miCancelClick(TObject*) { CancelRecord(true); }

bool TfrmTOVI58::CancelRecord(bool ask) {
    const bool cancelled = TfrmSingle::CancelRecord(ask);
    ApplyAccountSources();
    return cancelled;
}

// ---- summary sources ----

void TfrmTOVI58::edMB018KeyDown(TObject*, uint16_t&, TShiftState) { mb018Before_ = edMB018->Text(); }
void TfrmTOVI58::edMB018KeyPress(TObject*, char32_t& key) { FilterSummaryKey(mb018Before_, key); }
void TfrmTOVI58::edMB022KeyDown(TObject*, uint16_t&, TShiftState) { mb022Before_ = edMB022->Text(); }
void TfrmTOVI58::edMB022KeyPress(TObject*, char32_t& key) { FilterSummaryKey(mb022Before_, key); }

void TfrmTOVI58::FilterSummaryKey(const std::string& before, char32_t& key) {
    // Backspace always passes, so codes can be removed. Because of the short-circuit, the
    // narrowing cast only ever sees one of the five ASCII digits.
    if (key == U'\b') return;
    const bool code = key == U'1' || key == U'2' || key == U'3' || key == U'5' || key == U'6';
    if (!code || before.find(static_cast<char>(key)) != std::string::npos) key = 0;
}

void TfrmTOVI58::PickSummarySource(TField* field, TWinControl* control) {
    std::vector<Variant> captions, codes;
    for (int i = 0; i < Memo1->Lines()->Count(); ++i) captions.emplace_back(Memo1->Lines()->Strings(i));
    for (const char* code : kSummaryCodes) codes.emplace_back(code);
    std::string answer;
    // An empty answer is treated as no pick, and the field is left unchanged.
    PickFromList(Variant::ArrayOf(std::move(captions)), Variant::ArrayOf(std::move(codes)), answer);
    // The edit's own text is preferred over the field's value, so characters typed but not yet
    // posted count. For example, with "13" in the edit, picking "5" writes "135" if three
    // characters fit the field size, while picking "3" changes nothing.
    const std::string text = dynamic_cast<TCustomEdit*>(control) ? static_cast<TCustomEdit*>(control)->Text()
                                                                  : field->AsString();
    if (answer.empty() || text.find(answer) != std::string::npos) return;
    // Only a code is appended, and only while it fits the field: a caption
    // from the first column would corrupt the sources.
    const bool isCode = std::find(kSummaryCodes.begin(), kSummaryCodes.end(), answer) != kSummaryCodes.end();
    if (!isCode || static_cast<int>(Utf8Length(text + answer)) > field->Size()) return;
    field->SetAsString(text + answer);
}

// ---- lookups ----

void TfrmTOVI58::PickAccount(TField* field, TWinControl* control) {
    // The control's current text goes to the tree as the starting code. Per the window's rules,
    // the tree answers that same code when nothing is chosen, so the field keeps its value.
    const std::string current = GetPropValue(control, "Text").AsString();
    TBrokers* broker = Brokers();
    // An automation object is created for each lookup. Assigning an empty Variant releases it
    // before the answer is written to the field.
    Variant tree = CreateOleObject("TrelviC.Class1");
    const Variant answer = tree.Call(
        "ShowTree", Variant::ArrayOf({"ACTMA", broker->CompanyID, broker->DatabaseName, current,
                                      Variant::ArrayOf({"ACTMA", "09", ""}), broker->UserID}));
    tree = Variant();
    SetFieldValue(field, answer.AsString(), false);
}

void TfrmTOVI58::LookupF2(uint16_t& key, TWinControl* control) {
    // The single-table step first: a read-only control ends the lookup,
    // user-defined edits have their own.
    TfrmSingle::LookupF2(key, control);
    // A key of 0 means the base step has ended the lookup. Controls whose names start with
    // "EDUDF", in any case, are left to the base.
    if (key == 0 || !control || UpperCase(control->Name()).rfind("EDUDF", 0) == 0) return;
    TdmTOVI58* data = Data();
    if (!data || !control) return;
    // DataField is read by property name, so any data-aware control works here. A control without
    // a data field, or with one that is not in cdsMain, gets no lookup.
    const Variant fieldName = GetPropValue(control, "DataField");
    TField* field = fieldName.IsEmpty() ? nullptr : data->cdsMain->FindField(fieldName.AsString());
    if (!field) return;
    const std::string name = UpperCase(field->FieldName());
    // The field name is upper-cased before the dispatch. Fields not listed here, such as MB048,
    // get no lookup. The lookup kinds for the type fields differ from those the data module uses
    // for validation.
    if (name == "MB002")
        FillFromLookup(field, "CMSMQ", "19", Variant::ArrayOf({"K5", ""}), "");
    else if (name == "MB003")
        FillFromLookup(field, "CMSMQ", "23", Variant::ArrayOf({"91", "1"}), "");
    else if (name == "MB006" || name == "MB012")
        PickAccount(field, control);
    else if (name == "MB018" || name == "MB022")
        PickSummarySource(field, control);
    else if (name == "MB019")
        LookupPhrase(field);
}
