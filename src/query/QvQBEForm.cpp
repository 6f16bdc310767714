/*
 * Builds, in code, a dialog for setting query conditions. It has three pages: a grid page where
 * each row holds a field, an operator, a value and an AND/OR link; an advanced page whose
 * field/operator/value picker appends lines to a memo and which also holds two sort-field lists;
 * and a detail page, shown only when chkBody is checked, with the same picker. TQBEForm owns the
 * controls and hands query work to a TQBEModel built over the grid, and SyncModel copies the
 * visible state into that model before DoCondition or ApplyScheme. TQBEDataModuleFormats wraps the
 * data module's date and year-month masks and text converters for the value boxes and for
 * validation. Saved query schemes are listed, saved, opened, renamed and deleted through AppServer
 * calls, with names passed through DBText.
 */
#include "src/query/QvQBEForm.h"

#include <algorithm>
#include <type_traits>

#include "platform/classes/IntegerConsts.h"
#include "platform/core/Automation.h"
#include "platform/core/DateTime.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/ExtPage.h"
#include "src/controls/GlyphStore.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QvnEdit.h"
#include "src/data/RadicalCD.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibStrs.h"
#include "src/lib/SqlLiteral.h"
#include "src/query/ChkList.h"
#include "src/query/NewControl.h"
#include "src/query/DocuConditionCF.h"
#include "src/server/Brokers.h"

// The class info is a function-local static, so it is built once on the first call and names
// TQVForm's info as its parent.
const TClassInfo& TQBEForm::StaticClass() {
    static const TClassInfo info("TQBEForm", &TQVForm::StaticClass(), nullptr);
    return info;
}

namespace {

// Odd data rows and the grid background use this colour; even rows get kEvenRowColor through
// OnGetCellColors.
constexpr TColor kOddRowColor = 15532027;    // red 251, green 255, blue 236
constexpr TColor kEvenRowColor = 15202766;   // red 206, green 249, blue 231

// The built-in message lines; a language file may give its own.
const char* const kMessageLines[] = {
    "请输入条件值!",
    "保存查询方案失败!",
    "方案名",
    "建立日期",
    "开启查询方案失败!",
    "是否删除查询方案: ",
    "日期不正确!",
    "年月不正确!",
    "方案名不可空白!",
    "方案名不可超过20个字!",
    "方案名已存在!",
    "查询方案更名失败!",
};

// The sheet is owned by owner and freed with it; SetPageControl is what turns it into a tab of
// pages.
TTabSheet* MakePage(TComponent* owner, TPageControl* pages, const std::string& name, const std::string& caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    return page;
}

// Only separators and blanks: the masked value box shows nothing typed.
bool OnlySeparators(const std::string& text, const std::string& separator) {
    // An empty text also returns true, because all_of over an empty range is true. With separator
    // "/", the text "  /  /  " returns true. With an empty separator only blanks count.
    return std::all_of(text.begin(), text.end(), [&](char c) {
        return c == ' ' || (!separator.empty() && c == separator[0]);
    });
}

// The operator box offers the displays of the first nine lines of the grid's
// operator table (all but "存在于"), in the interface language.
void FillBoxOperators(TStrings& items, const TStrings& table) {
    // Clearing first keeps a refill from duplicating entries. Each line's text before its first
    // tab is kept; a line with no tab is kept whole, because find returns npos and substr(0, npos)
    // takes everything.
    items.Clear();
    for (int i = 0; i < 9 && i < table.Count(); ++i) items.Add(table.Strings(i).substr(0, table.Strings(i).find('\t')));
}

// The display text of the operator table's first line ("等于").
std::string FirstOperator(const TStrings& table) {
    // Returns an empty string when the table has no lines, so callers then write an empty operator
    // cell.
    return table.Count() > 0 ? table.Strings(0).substr(0, table.Strings(0).find('\t')) : std::string();
}

}  // namespace

// ---- the data module's formats ------------------------------------------------

TQBEDataModuleFormats::TQBEDataModuleFormats(const TdmRadical& dataModule)
    : dm_(dataModule), scratch_(std::make_unique<TClientDataSet>(nullptr)) {
    // A one-field scratch data set with one appended record gives YMText a real TField to run the
    // data module's set-text converter on, without touching live data; Append leaves the record
    // writable.
    scratch_->FieldDefs().Add("YM", TFieldType::ftString, 20);
    scratch_->CreateDataSet();
    scratch_->Append();
}

TQBEDataModuleFormats::~TQBEDataModuleFormats() = default;

// Names match case-insensitively and an existing entry is updated in place, so each field name
// appears at most once; a new name is appended. The search is linear.
void TQBEDataModuleFormats::SetFormat(const std::string& fieldName, TQBEFieldFormat format) {
    for (auto& entry : formats_)
        if (SameText(entry.first, fieldName)) {
            entry.second = format;
            return;
        }
    formats_.emplace_back(fieldName, format);
}

// A field that was never registered reports None, which PrepareValueBox treats as no mask and no
// converters.
TQBEFieldFormat TQBEDataModuleFormats::FormatOf(const TField& field) const {
    for (const auto& entry : formats_)
        if (SameText(entry.first, field.FieldName())) return entry.second;
    return TQBEFieldFormat::None;
}

// The data module is asked on each call, so comparisons in ValidateValue and PrepareValueBox
// follow its current mask.
std::string TQBEDataModuleFormats::DateFieldEditMask() const {
    std::string mask;
    dm_.DateFieldEditMask(mask);
    return mask;
}

std::string TQBEDataModuleFormats::YMFieldEditMask() const {
    std::string mask;
    dm_.YMFieldEditMask(mask);
    return mask;
}

// Writes the text through the data module's year-month set-text handler into the scratch field and
// reads back the stored string. The const_cast is needed because dm_ is held const while the
// handler is not. ValidateValue expects the result to carry the month at characters 4 and 5.
std::string TQBEDataModuleFormats::YMText(const std::string& text) const {
    TField* field = scratch_->Fields(0);
    const_cast<TdmRadical&>(dm_).YMFieldSetText(field, text);
    return field->AsString();
}

// ---- the window ---------------------------------------------------------------

TQBEForm::TQBEForm(TComponent* owner, const TQBEContext& context) : TQVForm(owner), context_(context) {
    SetName("QBEForm");
    // The controls must exist before the model is made, because the model takes a reference to
    // sg1, which CreateComponents creates.
    CreateComponents();
    // formats_ exists only when there is a data module; ValidateValue and PrepareValueBox check it
    // for null before using it.
    if (context_.DataModule) formats_ = std::make_unique<TQBEDataModuleFormats>(*context_.DataModule);
    TQBEEnvironment env;
    env.Converter = QvConverter();
    env.Formats = formats_.get();
    env.HeadPickList = context_.HeadPickList;
    env.DateFormatType = context_.DateFormatType;
    env.DateSeparator = context_.DateSeparator;
    env.SqlType = context_.SqlType;
    if (context_.DataModule && context_.DataModule->Brokers) env.DatabaseName = context_.DataModule->Brokers->DatabaseName;
    model_ = std::make_unique<TQBEModel>(*sg1, env);
    // The model's dialog hook shows this form modally and reports true only when it closed with
    // mrOk.
    model_->OnShowDialog = [this] { return ShowModal() == mrOk; };
    OnShow = [this](TObject*) { FormShow(); };
    OnActivate = [this](TObject*) { FormActivate(); };
    // KeyPreview lets this handler see Escape before the focused control does. Zeroing the key
    // keeps it from travelling further, and mrCancel closes the dialog.
    OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key != VK_ESCAPE || lstCondition->IsEditing()) return;   // Escape there drops the new name
        key = 0;
        SetModalResult(mrCancel);
    };
    // Closing hides any item tip, so a hint window does not stay on screen after the dialog goes.
    OnClose = [this](TObject*, TCloseAction&) { ReleaseItemTip(); };
    // FormCreate runs last because it reads the model's operator table and binds the grid events.
    FormCreate();
}

TQBEForm::~TQBEForm() = default;

void TQBEForm::CreateComponents() {
    SetCaption("设置查询条件");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(618);
    SetClientHeight(443);
    // Needed for the form's OnKeyDown Escape handler in the constructor.
    SetKeyPreview(true);

    Panel2 = NewControl<TPanel>(this, this, "Panel2");
    Panel2->SetAlign(TAlign::alTop);
    Panel2->SetHeight(33);
    Panel2->SetCaption("");
    cbTopRow = NewControl<TQvComboBox>(this, Panel2, "cbTopRow");
    cbTopRow->SetCaption("总信息笔数限制");
    cbTopRow->SetBounds(110, 6, 80, 21);
    cbTopRow->Items()->SetText("500\n0\n100\n200\n1000\n1500");
    // The shown limit starts at 500, matching the first item of the list.
    cbTopRow->SetText("500");
    cbTopRow->OnKeyPress = [](TObject*, char32_t& key) {
        // Only digits and backspace (8) pass; zeroing the key drops anything else.
        if (key != 8 && (key < U'0' || key > U'9')) key = 0;
    };

    Panel1 = NewControl<TPanel>(this, this, "Panel1");
    Panel1->SetAlign(TAlign::alBottom);
    Panel1->SetHeight(41);
    Panel1->SetCaption("");
    BBOK = NewControl<TButton>(this, Panel1, "BBOK");
    BBOK->SetCaption("确定(&O)");
    // After OnClick runs DoCondition, the mrOk result closes the modal dialog.
    BBOK->SetModalResult(mrOk);
    BBOK->SetBounds(430, 8, 80, 25);
    BBOK->OnClick = [this](TObject*) { DoCondition(); };
    BBCancel = NewControl<TButton>(this, Panel1, "BBCancel");
    BBCancel->SetCaption("取消(&C)");
    // As the cancel button, Escape presses it and closes with mrCancel.
    BBCancel->SetCancel(true);
    BBCancel->SetModalResult(mrCancel);
    BBCancel->SetBounds(520, 8, 80, 25);

    pnlCondition = NewControl<TPanel>(this, this, "pnlCondition");
    pnlCondition->SetAlign(TAlign::alLeft);
    pnlCondition->SetWidth(160);
    pnlCondition->SetCaption("");
    lblCondition = NewControl<TLabel>(this, pnlCondition, "lblCondition");
    lblCondition->SetAlign(TAlign::alTop);
    lblCondition->SetCaption(" 查询方案");
    ToolBar1 = NewControl<TToolBar>(this, pnlCondition, "ToolBar1");
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetFlat(true);
    ToolBar1->SetButtonWidth(25);
    ToolBar1->SetButtonHeight(24);
    const auto toolButton = [this](const std::string& name, const std::string& caption, const std::string& hint) {
        auto* b = NewControl<TToolButton>(this, ToolBar1, name);
        b->SetCaption(caption);
        b->SetHint(hint);
        return b;
    };
    btnInsert = toolButton("btnInsert", "保存(&N)", "保存");
    btnOpen = toolButton("btnOpen", "开启(&O)", "开启");
    btnDelete = toolButton("btnDelete", "删除(&D)", "删除");
    ToolButton1 = toolButton("ToolButton1", "", "");
    mnList = NewControl<TPopupMenu>(this, nullptr, "mnList");
    // Each menu item is a radio item tied to a view index from 0 to 3, which SetListView maps to a
    // list view style.
    const auto viewItem = [this](const std::string& name, const std::string& caption, int view) {
        auto* item = new TMenuItem(this);
        item->SetName(name);
        item->SetCaption(caption);
        item->SetRadioItem(true);
        item->OnClick = [this, view](TObject*) { SetListView(view); };
        mnList->Items()->Add(item);
        return item;
    };
    N7 = viewItem("N7", "大型图标(&G)", 0);
    N8 = viewItem("N8", "小型图标(&M)", 1);
    N9 = viewItem("N9", "清单(&L)", 2);
    N10 = viewItem("N10", "详细信息(&D)", 3);
    // Index 0 starts checked, so the first NextListView step moves to the small-icon view at index
    // 1.
    N7->SetChecked(true);
    ToolButton1->SetStyle(TToolButtonStyle::tbsDropDown);
    ToolButton1->SetDropdownMenu(mnList);
    // The images are added after all the tool buttons exist, because AddToolImages sets their
    // image indexes.
    AddToolImages();
    btnInsert->OnClick = [this](TObject*) { SaveScheme(); };
    btnOpen->OnClick = [this](TObject*) { OpenScheme(); };
    btnDelete->OnClick = [this](TObject*) { DeleteScheme(); };
    ToolButton1->OnClick = [this](TObject*) { NextListView(); };
    lstCondition = NewControl<TListView>(this, pnlCondition, "lstCondition");
    lstCondition->SetAlign(TAlign::alClient);
    lstCondition->OnDblClick = [this](TObject*) { OpenScheme(); };
    // RenameScheme may put the old caption back into text, which undoes the edit.
    lstCondition->OnEdited = [this](TObject*, TListItem* item, std::string& text) { RenameScheme(item, text); };

    Splitter1 = NewControl<TSplitter>(this, this, "Splitter1");
    Splitter1->SetAlign(TAlign::alLeft);

    ExtPageControl1 = NewControl<TExtPageControl>(this, this, "ExtPageControl1");
    ExtPageControl1->SetAlign(TAlign::alClient);
    ExtPageControl1->SetOwnerDraw(true);
    TabSheet1 = MakePage(this, ExtPageControl1, "TabSheet1", "一般选项");
    Advanced.Page = MakePage(this, ExtPageControl1, "TabSheet2", "高级设置");
    Detail.Page = MakePage(this, ExtPageControl1, "TabSheet3", "单身设置");
    // Each page switch recomputes which button Enter presses.
    ExtPageControl1->OnChange = [this](TObject*) { SetDefaultButton(); };

    sg1 = NewControl<TStringAlignGrid>(this, TabSheet1, "sg1");
    sg1->SetAlign(TAlign::alClient);
    sg1->SetColCount(4);
    sg1->SetRowCount(2);
    sg1->SetFixedCols(0);
    sg1->SetFixedRows(1);
    sg1->SetDefaultRowHeight(20);
    // The range-for with an init-statement gives columns 0 to 3 the widths 131, 88, 187 and 32,
    // stepping col after each.
    for (int col = 0; const int width : {131, 88, 187, 32}) sg1->SetColWidths(col++, width);
    sg1->SetColor(kOddRowColor);
    sg1->SetOptions({TGridOption::goFixedVertLine, TGridOption::goFixedHorzLine, TGridOption::goVertLine,
                     TGridOption::goHorzLine, TGridOption::goRangeSelect, TGridOption::goRowSizing,
                     TGridOption::goColSizing, TGridOption::goEditing, TGridOption::goTabs,
                     TGridOption::goAlwaysShowEditor});
    sg1->SetAutoAdvance(true);
    moMsgLNG = NewControl<TMemo>(this, TabSheet1, "moMsgLNG");
    // The hidden memo holds the message lines that FormCreate loads and that MessageLine reads by
    // index.
    moMsgLNG->SetVisible(false);

    // The advanced page gets plain control names; the detail page's controls get the suffix "2" at
    // the end of the constructor.
    CreateConditionPage(Advanced, "", Advanced.Page);
    chkBody = NewControl<TBitCheckBox>(this, Advanced.Page, "chkBody");
    chkBody->SetCaption("含单身筛选条件");
    chkBody->SetBounds(8, 160, 140, 17);
    // chkBody starts hidden; FormActivate resets it only while it is visible.
    chkBody->SetVisible(false);
    chkBody->OnClick = [this](TObject*) { ShowDetailPage(chkBody->Checked()); };
    Label1 = NewControl<TLabel>(this, Advanced.Page, "Label1");
    Label1->SetCaption("设置排序字段");
    Label1->SetBounds(8, 184, 120, 13);
    ListBox1 = NewControl<TFCheckListBox>(this, Advanced.Page, "ListBox1");
    ListBox1->SetCheckStyle(0);
    ListBox1->SetMultiSelect(true);
    ListBox1->SetBounds(8, 200, 180, 130);
    SpeedButton1 = NewControl<TSpeedButton>(this, Advanced.Page, "SpeedButton1");
    SpeedButton1->SetCaption(">");
    SpeedButton1->SetBounds(196, 230, 24, 24);
    SpeedButton2 = NewControl<TSpeedButton>(this, Advanced.Page, "SpeedButton2");
    SpeedButton2->SetCaption("<");
    SpeedButton2->SetBounds(196, 270, 24, 24);
    ListBox2 = NewControl<TFCheckListBox>(this, Advanced.Page, "ListBox2");
    // Each check in ListBox2 is read as the sort entry's Descending flag by SyncModel and
    // SchemeText, and is written back by RestoreScheme.
    ListBox2->SetCheckStyle(4);
    ListBox2->SetDragReorder(true);
    ListBox2->SetBounds(228, 200, 190, 130);
    SpeedButton1->OnClick = [this](TObject*) { AddSortFields(); };
    SpeedButton2->OnClick = [this](TObject*) { RemoveSortField(); };
    ListBox1->OnDblClick = [this](TObject*) { AddSortFields(); };
    ListBox2->OnDblClick = [this](TObject*) { RemoveSortField(); };
    // Moving over either list shows the tip for the item under the pointer; ShowItemTip releases
    // the tip when no item is there.
    for (TFCheckListBox* list : {ListBox1, ListBox2})
        list->OnMouseMove = [this, list](TObject*, TShiftState, int x, int y) { ShowItemTip(list, list->ItemAtPos({x, y})); };
    // Moving onto the page background, off both lists, hides the tip.
    Advanced.Page->OnMouseMove = [this](TObject*, TShiftState, int, int) { ReleaseItemTip(); };
    CreateConditionPage(Detail, "2", Detail.Page);
}

void TQBEForm::AddToolImages() {
    auto* images = NewControl<TImageList>(this, nullptr, "imgTools");
    images->SetWidth(16);
    images->SetHeight(16);
    // If the theme images raise EInvalidGraphic, the toolbar falls back to captions with wider
    // buttons, and no image list is attached.
    try {
        AddToolBarImages(*images);   // document-save is 10, edit-delete 3, document-properties 2
        TBitmap open;
        // The loaded bitmap is added last, which is why btnOpen takes the last index in the list.
        if (LoadBmp(open, 84, 16)) images->AddMasked(open, open.TransparentColor());
    } catch (const EInvalidGraphic&) {
        // Without the icon theme the buttons say what they do.
        ToolBar1->SetShowCaptions(true);
        ToolBar1->SetButtonWidth(60);
        return;
    }
    ToolBar1->SetImages(images);
    btnInsert->SetImageIndex(10);
    btnOpen->SetImageIndex(images->Count() - 1);
    btnDelete->SetImageIndex(3);
    ToolButton1->SetImageIndex(2);
}

void TQBEForm::CreateConditionPage(TQBEConditionPage& page, const std::string& suffix, TTabSheet* sheet) {
    // Each page has its own one-field client data set whose "QBE" field buffers the value being
    // picked. The combo and the check box are both bound to it, so whichever one is visible writes
    // the same value.
    page.cdsTemp = NewControl<TClientDataSet>(this, nullptr, "cdsTemp" + suffix);
    page.cdsTemp->FieldDefs().Add("QBE", TFieldType::ftString, 255);
    page.cdsTemp->CreateDataSet();
    page.dsTemp = NewControl<TDataSource>(this, nullptr, "dsTemp" + suffix);
    page.dsTemp->SetDataSet(page.cdsTemp);
    page.cboField = NewControl<TComboBox>(this, sheet, "cboField" + suffix);
    page.cboField->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    page.cboField->SetBounds(8, 8, 180, 21);
    page.CbOperator = NewControl<TComboBox>(this, sheet, "CbOperator" + suffix);
    page.CbOperator->SetStyle(TComboBoxStyle::csDropDownList);
    page.CbOperator->SetBounds(196, 8, 90, 21);
    page.cboValue = NewControl<TwwDBComboBox>(this, sheet, "cboValue" + suffix);
    page.cboValue->SetDataSource(page.dsTemp);
    page.cboValue->SetDataField("QBE");
    page.cboValue->SetBounds(294, 8, 130, 21);
    page.ckbValue = NewControl<TFDbCheckBox>(this, sheet, "ckbValue" + suffix);
    page.ckbValue->SetDataSource(page.dsTemp);
    page.ckbValue->SetDataField("QBE");
    // Y and N are only the starting values; PrepareValueBox replaces them for fields that report a
    // CheckBox control type.
    page.ckbValue->SetValueChecked("Y");
    page.ckbValue->SetValueUnchecked("N");
    page.ckbValue->SetBounds(294, 8, 130, 21);
    page.ckbValue->SetVisible(false);
    page.rgLogic = NewControl<TRadioGroup>(this, sheet, "rgLogic" + suffix);
    // Sized first: the group places its buttons when its items come, not when it is resized.
    page.rgLogic->SetBounds(8, 34, 180, 38);
    page.rgLogic->SetCaption("条件关系");
    page.rgLogic->Items()->SetText("AND\nOR");
    page.rgLogic->SetColumns(2);
    page.rgLogic->SetEnabled(false);
    page.BBClear = NewControl<TButton>(this, sheet, "BBClear" + suffix);
    page.BBClear->SetCaption("清除(&L)");
    page.BBClear->SetBounds(262, 42, 75, 25);
    page.BbAssign = NewControl<TButton>(this, sheet, "BbAssign" + suffix);
    page.BbAssign->SetCaption("添加(&A)");
    page.BbAssign->SetBounds(344, 42, 75, 25);
    page.Memo = NewControl<TMemo>(this, sheet, suffix.empty() ? "Memo1" : "Memo2");
    page.Memo->SetScrollBars(TScrollStyle::ssVertical);
    page.Memo->SetBounds(8, 76, 410, 80);
    // The handlers capture a pointer to the page struct, which is a member of the form and lives
    // as long as the form does.
    TQBEConditionPage* p = &page;
    page.cboField->OnChange = [this, p](TObject*) { PrepareValueBox(*p); };
    page.BbAssign->OnClick = [this, p](TObject*) { AssignCondition(*p); };
    // Clearing the memo also disables the AND/OR choice again.
    page.BBClear->OnClick = [p](TObject*) {
        p->Memo->Clear();
        p->rgLogic->SetEnabled(false);
    };
    // The AND/OR choice is enabled only while the memo holds non-blank text.
    page.Memo->OnChange = [p](TObject*) { p->rgLogic->SetEnabled(!Trim(p->Memo->Text()).empty()); };
}

void TQBEForm::FormCreate() {
    // Both pages start with the first operator and AND selected, plus one appended record, so the
    // value field can be written; PrepareValueBox calls Edit only from the browse state.
    for (TQBEConditionPage* page : {&Advanced, &Detail}) {
        FillBoxOperators(*page->CbOperator->Items(), model_->OperatorTable());
        page->CbOperator->SetItemIndex(0);
        page->rgLogic->SetItemIndex(0);
        page->cdsTemp->Append();
    }
    // firstActivation_ lets FormActivate grow the memo exactly once.
    firstActivation_ = true;
    ExtPageControl1->SetActivePage(TabSheet1);
    Detail.Page->SetTabVisible(false);
    // Converted starts false so that Prepare runs the interface-language conversion once.
    Converted = false;

    std::string text;
    const char* headers[][2] = {{"Cells00", "查询字段"}, {"Cells10", "操作符"}, {"Cells20", "条件"}};
    for (int col = 0; col < 3; ++col) {
        // Each header is looked up in the language file under keys such as "Cells00", and the
        // built-in caption is the fallback.
        GetLangText("TQBEForm", headers[col][0], text, false, headers[col][1]);
        sg1->SetCells(col, 0, text);
    }
    // Row 1 starts linked with AND.
    sg1->SetCells(3, 1, "AND");
    std::string defaults;
    // The built-in lines are joined with CRLF, so a language file without "moMsgLngLines" gives
    // the memo the lines in kMessageLines order, which MessageLine indexes.
    for (const char* line : kMessageLines) defaults += std::string(line) + "\r\n";
    GetLangText("TQBEForm", "moMsgLngLines", text, false, defaults);
    moMsgLNG->Lines()->SetText(text);

    TCanvas measure;
    measure.Font()->Assign(Font());
    // Under code pages 936 and 950 the row height is measured on a Chinese sample with 2 pixels of
    // padding; otherwise it is measured on "Test" with 5.
    const bool chinese = UICodePage() == "936" || UICodePage() == "950";
    const int itemHeight = chinese ? measure.TextHeight("测试") + 2 : measure.TextHeight("Test") + 5;
    Advanced.cboField->SetItemHeight(itemHeight);
    Detail.cboField->SetItemHeight(itemHeight);
    BindGrid();
}

void TQBEForm::BindGrid() {
    sg1->OnSelectCell = [this](TObject*, int col, int row, bool&) { SelectCell(col, row); };
    sg1->OnPickListSelect = [this](TObject*, int col, int row) {
        // Picks outside the field column are ignored, as is picking the field the cell already
        // held when it was selected (LastLabel, set by SelectCell), so re-picking the same field
        // does not reset the row.
        if (col != 0 || sg1->Cells(0, row) == model_->LastLabel()) return;
        model_->FieldChosen(row);
        // The flag follows the field just chosen, not the one the cell held when selected.
        const TRecordInfo* info = model_->RecordInfos().Find(Trim(sg1->Cells(0, row)));
        numericEntry_ = info && IsGridNumericKind(info->FieldType);
    };
    sg1->OnValidateEdit = [this](TObject*, int col, int row, std::string& value, bool& accept) {
        // Only the value column is checked; the field, operator and logic cells are accepted as
        // typed.
        if (col == 2) ValidateValue(row, value, accept);
    };
    sg1->OnKeyPress = [this](TObject*, char32_t& key) {
        // In a numeric row's value column only digits, '.' and backspace pass. ValidateValue later
        // clears text that is not a number.
        if (numericEntry_ && sg1->Col() == 2 && key != 8 && key != U'.' && (key < U'0' || key > U'9')) key = 0;
    };
    sg1->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) { GridKeyDown(key, shift); };
    sg1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        int col = 0, row = 0;
        // A click on the operator, value or logic cell of a row that has a field drops blank rows
        // elsewhere in the grid.
        if (sg1->MouseToCell(x, y, col, row) && col >= 1 && row >= 1 && !Trim(sg1->Cells(0, row)).empty())
            RemoveEmptyRows();
    };
    // Leaving the logic column (3) when MayAddRow allows it sends the cursor to column 0 of row
    // index RowCount(), one past the current last row.
    sg1->OnAdvanceCell = [this](TObject*, int col, int, int& nextCol, int& nextRow) {
        if (col != 3) return;
        if (MayAddRow()) {
            nextCol = 0;
            nextRow = sg1->RowCount();
        }
    };
    // Fixed header cells keep their default look. Rows 1, 3, ... take the odd colour and rows 2,
    // 4, ... the even one, always with black text.
    sg1->OnGetCellColors = [](TObject*, int, int row, TGridDrawState state, TBrush* brush, TFont* font) {
        if (state.Contains(TGridDrawStateItem::gdFixed)) return;
        brush->SetColor(row % 2 == 1 ? kOddRowColor : kEvenRowColor);
        font->SetColor(clBlack);
    };
}

// ---- grid page ----

void TQBEForm::SelectCell(int col, int row) {
    // Row 0 is the header and is ignored, as is a row past the end.
    if (row < 1 || row >= sg1->RowCount()) return;
    // Entering a row fills a blank operator with the table's first operator and a blank logic cell
    // with AND.
    if (Trim(sg1->Cells(1, row)).empty() && model_->OperatorTable().Count() > 0)
        sg1->SetCells(1, row, FirstOperator(model_->OperatorTable()));
    if (Trim(sg1->Cells(3, row)).empty()) sg1->SetCells(3, row, "AND");
    // Only the field column refreshes numericEntry_ and LastLabel, which the pick-list handler
    // compares against.
    if (col != 0) return;
    const TRecordInfo* info = model_->RecordInfos().Find(Trim(sg1->Cells(0, row)));
    numericEntry_ = info && IsGridNumericKind(info->FieldType);
    model_->SetLastLabel(sg1->Cells(0, row));
}

void TQBEForm::ValidateValue(int row, std::string& value, bool& accept) {
    // In a numeric cell, non-blank text that is not an SQL number is cleared and accept stays
    // true, so "12a" becomes an empty value with no message.
    if (sg1->NumericOf(2, row) && !Trim(value).empty()) {
        if (!IsSqlNumber(Trim(value))) value.clear();
        return;
    }
    const std::string mask = sg1->EditMaskOf(2, row);
    // An unmasked cell, a form without formats, or a value made only of separators and blanks
    // (nothing typed) is accepted as it is.
    if (mask.empty() || !formats_ || OnlySeparators(value, context_.DateSeparator)) return;
    if (mask == formats_->DateFieldEditMask()) {
        // The date must convert to exactly 8 characters that form a valid date; otherwise an error
        // is shown and the edit is refused.
        const std::string ymd = DateTextToYMD(Trim(value), context_.DateFormatType, context_.DateSeparator);
        if (ymd.size() != 8 || !IsValidYMD(ymd)) {
            MsgDlg(MessageLine(kQBEBadDate), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            accept = false;
        }
    } else if (mask == formats_->YMFieldEditMask()) {
        // The year-month text goes through the data module's converter, and the month is read from
        // characters 4 and 5. A result of 5 characters or fewer, or a month such as 00 or 13, is
        // refused.
        const std::string ym = formats_->YMText(value);
        const int month = ym.size() >= 6 ? std::atoi(ym.substr(4, 2).c_str()) : 0;
        if (ym.size() <= 5 || month < 1 || month > 12) {
            MsgDlg(MessageLine(kQBEBadYearMonth), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            accept = false;
        }
    }
}

bool TQBEForm::RemoveEmptyRows() {
    bool changed = false;
    // The walk runs from the bottom up so deletions do not shift rows that are still to be
    // visited.
    for (int row = sg1->RowCount() - 1; row >= 1; --row) {
        if (!Trim(sg1->Cells(0, row)).empty()) continue;
        // Rows with a blank field are deleted while more than one data row remains; the last data
        // row is cleared instead, so the grid always keeps the header plus one row.
        if (sg1->RowCount() > 2) {
            sg1->DeleteRow(row);
            changed = true;
        } else if (!sg1->Rows(1).empty()) {
            const std::vector<std::string> cells = sg1->Rows(1);
            if (std::any_of(cells.begin(), cells.end(), [](const std::string& c) { return !c.empty(); })) {
                sg1->ClearRow(1);
                // Clearing row 1 also resets the value cell's per-field settings, so a mask or
                // numeric mode from the old field does not stay behind.
                sg1->ResetCellSettings(2, 1);
                changed = true;
            }
        }
    }
    return changed;
}

bool TQBEForm::MayAddRow() const {
    // A new row is allowed only when row 1's field pick list has entries, the cursor is on the
    // last row, and every row has a field.
    const TStrings* fields = sg1->PickListOf(0, 1);
    if (!fields || fields->Count() == 0) return false;
    if (sg1->Row() != sg1->RowCount() - 1) return false;
    for (int row = 1; row < sg1->RowCount(); ++row)
        if (Trim(sg1->Cells(0, row)).empty()) return false;
    // With a single data row, its operator and logic cells must also be filled.
    if (sg1->RowCount() == 2 && (Trim(sg1->Cells(1, 1)).empty() || Trim(sg1->Cells(3, 1)).empty())) return false;
    return true;
}

void TQBEForm::GridKeyDown(uint16_t& key, TShiftState shift) {
    if (key == VK_UP || key == VK_DOWN) {
        // If the arrow key removed blank rows, the key is swallowed so the cursor does not move
        // onto rows that have shifted.
        if (RemoveEmptyRows()) {
            key = 0;
            return;
        }
    }
    // Ctrl+Delete closes the editor, then deletes the current row, or clears the only data row and
    // resets its value cell.
    if (key == VK_DELETE && shift.Contains(TShiftStateItem::ssCtrl)) {
        sg1->HideEditor(false);
        if (sg1->RowCount() > 2)
            sg1->DeleteRow(sg1->Row());
        else {
            sg1->ClearRow(1);
            sg1->ResetCellSettings(2, 1);
        }
        key = 0;
        return;
    }
    // Down on a complete last row appends a row prefilled with the first operator and AND, and
    // moves the cursor to it in the same column.
    if (key == VK_DOWN && MayAddRow()) {
        const int row = sg1->RowCount();
        sg1->InsertRow(row);
        sg1->SetCells(1, row, FirstOperator(model_->OperatorTable()));
        sg1->SetCells(3, row, "AND");
        sg1->MoveTo(sg1->Col(), row);
        key = 0;
    }
}

// ---- advanced page ----

void TQBEForm::PrepareValueBox(TQBEConditionPage& page) {
    // The advanced page reads the model's main field box and the detail page reads the detail box.
    const TQBEFieldBox& box = &page == &Advanced ? model_->FieldBox() : model_->DetailFieldBox();
    // Handlers, mask, converters and value are reset first, so the previous field's input rules do
    // not carry over to the new one.
    page.cboValue->OnKeyPress = nullptr;
    page.cboValue->OnExit = nullptr;
    // Edit is needed only from the browse state; after Append the record is already being
    // inserted.
    if (page.cdsTemp->State() == TDataSetState::dsBrowse) page.cdsTemp->Edit();
    TField* value = page.cdsTemp->FieldByName("QBE");
    value->Clear();
    value->SetEditMask("");
    value->OnGetText = nullptr;
    value->OnSetText = nullptr;
    page.cboValue->SetVisible(true);
    page.ckbValue->SetVisible(false);
    const int index = page.cboField->ItemIndex();
    // With no valid selection the plain combo stays visible and empty.
    if (index < 0 || index >= box.Count()) return;
    // Bare-value kinds accept digits, '-', '.' and backspace, and refuse a second '.'.
    if (IsBareValueKind(box.FieldType(index)))
        page.cboValue->OnKeyPress = [p = &page](TObject*, char32_t& key) {
            const bool digit = key >= U'0' && key <= U'9';
            if (key == U'.' && p->cboValue->Text().find('.') != std::string::npos) key = 0;
            else if (!digit && key != 8 && key != U'-' && key != U'.') key = 0;
        };
    // Only the advanced page has a data set, so masks, converters and control-type lookups apply
    // to that page alone; the detail page keeps the plain box.
    TDataSet* dataSet = &page == &Advanced ? model_->DataSet() : nullptr;
    TField* field = dataSet ? dataSet->FindField(box.FieldName(index)) : nullptr;
    TdmRadical* dm = context_.DataModule;
    if (field && dm && formats_) {
        std::string mask;
        // Date and year-month fields get a mask and both converters; year fields get converters
        // but no mask; None leaves the mask empty.
        switch (formats_->FormatOf(*field)) {
            case TQBEFieldFormat::Date:
                dm->DateFieldEditMask(mask);
                value->OnGetText = [dm](TField* s, std::string& t, bool d) { dm->DateFieldGetText(s, t, d); };
                value->OnSetText = [dm](TField* s, const std::string& t) { dm->DateFieldSetText(s, t); };
                break;
            case TQBEFieldFormat::YearMonth:
                dm->YMFieldEditMask(mask);
                value->OnGetText = [dm](TField* s, std::string& t, bool d) { dm->YMFieldGetText(s, t, d); };
                value->OnSetText = [dm](TField* s, const std::string& t) { dm->YMFieldSetText(s, t); };
                break;
            case TQBEFieldFormat::Year:
                value->OnGetText = [dm](TField* s, std::string& t, bool d) { dm->YearFieldGetText(s, t, d); };
                value->OnSetText = [dm](TField* s, const std::string& t) { dm->YearFieldSetText(s, t); };
                break;
            case TQBEFieldFormat::None: break;
        }
        value->SetEditMask(mask);
        // For the date mask, leaving a box that shows only separators clears the field, so an
        // untouched mask is not taken as a value.
        if (!mask.empty() && mask == formats_->DateFieldEditMask())
            page.cboValue->OnExit = [p = &page, sep = context_.DateSeparator](TObject*) {
                if (OnlySeparators(p->cboValue->Text(), sep)) p->cdsTemp->FieldByName("QBE")->Clear();
            };
    }
    std::vector<std::string> params;
    // The data set reports the field's control type and its parameters. A "CustomEdit" whose first
    // parameter names a combo on the form's owner lends its style, map list and items; otherwise
    // the value box is a simple empty combo.
    const std::string kind = dataSet ? dataSet->ControlTypeOf(box.FieldName(index), &params) : std::string();
    auto* combo = SameText(kind, "CustomEdit") && !params.empty() && Owner()
                      ? dynamic_cast<TwwDBCustomComboBox*>(Owner()->FindComponent(params[0]))
                      : nullptr;
    if (combo) {
        page.cboValue->SetStyle(combo->Style());
        page.cboValue->SetMapList(combo->MapList());
        page.cboValue->Items()->Assign(combo->Items());
    } else {
        page.cboValue->SetStyle(TComboBoxStyle::csSimple);
        page.cboValue->SetMapList(false);
        page.cboValue->Items()->Clear();
    }
    // A "CheckBox" type with at least two parameters gives the checked and unchecked values, and
    // the check box replaces the combo.
    if (SameText(kind, "CheckBox") && params.size() >= 2) {
        page.ckbValue->SetValueChecked(params[0]);
        page.ckbValue->SetValueUnchecked(params[1]);
        page.ckbValue->SetVisible(true);
        page.cboValue->SetVisible(false);
    }
}

void TQBEForm::AssignCondition(TQBEConditionPage& page) {
    // UpdateRecord writes the typed text into the QBE field. If focus has moved by the time it
    // returns, nothing is added.
    if (ActiveControl()) {
        TWinControl* focused = ActiveControl();
        if (page.cdsTemp->State() != TDataSetState::dsBrowse) page.cdsTemp->UpdateRecord();
        if (ActiveControl() != focused) return;
    }
    // The value is cut to 255 characters, the QBE field's size.
    const std::string value = page.cdsTemp->FieldByName("QBE")->AsString().substr(0, 255);
    if (value.empty()) {
        MsgDlg(MessageLine(kQBEValueEmpty), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        // The visible value control gets focus so the user can type the missing value.
        TWinControl* box = page.ckbValue->Visible() ? static_cast<TWinControl*>(page.ckbValue) : page.cboValue;
        if (box->CanFocus()) box->SetFocus();
        return;
    }
    // Item index 1 means OR; anything else, including no selection, means AND.
    const std::string logic = page.rgLogic->ItemIndex() == 1 ? "OR" : "AND";
    const int field = page.cboField->ItemIndex(), op = page.CbOperator->ItemIndex();
    const bool added = &page == &Advanced ? model_->AddConditionLine(field, op, value, logic)
                                          : model_->AddDetailConditionLine(field, op, value, logic);
    // The memo is replaced by the model's whole condition text, and only when the model reports
    // that the line was added.
    if (added) page.Memo->SetText(&page == &Advanced ? model_->ConditionText : model_->DetailConditionText);
}

// The selected field items are copied from ListBox1 into the sort list ListBox2.
void TQBEForm::AddSortFields() { AddSelectedItems(*ListBox1, *ListBox2); }

// Removes ListBox2's selected sort entry.
void TQBEForm::RemoveSortField() { DeleteSelectedItem(*ListBox2); }

void TQBEForm::ShowItemTip(TFCheckListBox* list, int index) {
    // Pointing at the item whose tip is already shown does nothing, so the tip does not flicker.
    if (list == tipList_ && index == tipIndex_) return;
    ReleaseItemTip();
    // Off any item, the old tip is released and no new one is shown.
    if (!list || index < 0 || index >= list->Items()->Count()) return;
    std::string text = list->Items()->Strings(index);
    std::replace(text.begin(), text.end(), '\t', ' ');
    TCanvas measure;
    measure.Font()->Assign(list->Font());
    const TRect item = list->ItemRect(index);
    // The text starts after the check box plus an 8-pixel margin. A tip is shown only when the
    // text does not fit, e.g. a 30-pixel box gives 38 + 150 > 160 for a 160-pixel item.
    const int textLeft = list->CheckStyle() > 0 ? list->BoxSize() + 8 : 8;
    if (textLeft + measure.TextWidth(text) <= item.Width()) return;
    // The item's place on the screen.
    int left = item.Left, top = item.Top;
    // The item's Left and Top are added up through the parent chain to place the tip over the
    // item.
    for (const TControl* c = list; c; c = c->Parent()) {
        left += c->Left();
        top += c->Top();
    }
    // A single hint window is created on first use and is owned by the form.
    if (!itemTip_) {
        itemTip_ = new THintWindow(this);
        itemTip_->SetName("ItemTip");
    }
    itemTip_->Font()->Assign(list->Font());
    TRect rect = itemTip_->CalcHintRect(Screen()->Width(), text);
    // The tip is at least as wide as the item. Under code page 437 it is 4 pixels taller, and it
    // is shifted left so it stays within the screen width, never going below 0.
    const int width = std::max(rect.Width(), item.Width());
    const int height = rect.Height() + (UICodePage() == "437" ? 4 : 0);
    left = std::max(std::min(left, Screen()->Width() - width), 0);
    itemTip_->ActivateHint(Bounds(left, top, width, height), text);
    itemTip_->SetColor(14548991);   // red 255, green 255, blue 221
    // The shown list and index are remembered for the repeat check at the top.
    tipList_ = list;
    tipIndex_ = index;
}

void TQBEForm::ReleaseItemTip() {
    // The remembered item is reset so the next ShowItemTip for that same item shows the tip again.
    if (itemTip_) itemTip_->ReleaseHint();
    tipList_ = nullptr;
    tipIndex_ = -1;
}

void TQBEForm::ShowDetailPage(bool show) {
    // Checking the box shows and activates the detail page; unchecking hides it and returns to the
    // advanced page.
    Detail.Page->SetTabVisible(show);
    ExtPageControl1->SetActivePage(show ? Detail.Page : Advanced.Page);
    SetDefaultButton();
}

// Enter presses OK only away from the grid page, so on the grid it stays with the grid's editor.
void TQBEForm::SetDefaultButton() { BBOK->SetDefault(ExtPageControl1->ActivePage() != TabSheet1); }

// ---- lifecycle ----

void TQBEForm::Prepare(TDataSet* dataSet, const std::string& mainTable, bool hideLimit, const std::string& selectList,
                       const std::string& keyList) {
    // The model builds its field lists first; the combos and ListBox1 are then filled from them.
    model_->PrepareFields(dataSet, mainTable, hideLimit, selectList, keyList);
    for (TQBEConditionPage* page : {&Advanced, &Detail}) {
        const TQBEFieldBox& box = page == &Advanced ? model_->FieldBox() : model_->DetailFieldBox();
        page->cboField->Items()->Clear();
        for (const std::string& item : box.Items()) page->cboField->Items()->Add(item);
    }
    ListBox1->Items()->Clear();
    for (const std::string& item : model_->FieldBox().Items()) ListBox1->Items()->Add(item);
    // The first field is selected and its value box prepared, so the advanced page opens ready for
    // input.
    if (Advanced.cboField->Items()->Count() > 0) {
        Advanced.cboField->SetItemIndex(0);
        PrepareValueBox(Advanced);
    }
    // The limit panel is hidden once and the form shrinks by its 33-pixel height; the Visible test
    // keeps a second call from shrinking it again.
    if (hideLimit && Panel2->Visible()) {
        Panel2->SetVisible(false);
        SetClientHeight(ClientHeight() - 33);
    }
    ExtPageControl1->SetActivePage(TabSheet1);
    lstCondition->Columns()->Clear();
    // The name column is right-justified and the date column left-justified, with captions taken
    // from the message lines.
    for (int line : {kQBENameColumn, kQBEDateColumn}) {
        auto* column = lstCondition->Columns()->Add();
        column->SetCaption(MessageLine(line));
        column->SetAlignment(line == kQBENameColumn ? TAlignment::taRightJustify : TAlignment::taLeftJustify);
    }
    // LoadSchemes runs before Converted is set, so on the first call the scheme captions are shown
    // as stored.
    LoadSchemes();
    // The form's interface text is converted only once per form, after which the model is told its
    // texts are converted.
    if (!Converted) {
        QvConverter()->ConvertFormExcept(this, Variant::ArrayOf({Variant(std::string())}), true);
        Converted = true;
        model_->SetTextsConverted();
    }
    // The model's starting grid rows are filled last, after the fields are known.
    model_->FillInitialRows();
}

void TQBEForm::FormShow() {
    TQVForm::FormShow(this);
    // Under code page 950 the limit box becomes an editable drop-down.
    if (UICodePage() == "950") cbTopRow->SetStyle(TComboBoxStyle::csDropDown);
}

void TQBEForm::FormActivate() {
    // On the first activation the grid page is shown and the advanced memo grows by 10 pixels.
    if (firstActivation_) {
        ExtPageControl1->SetActivePage(TabSheet1);
        Advanced.Memo->SetHeight(Advanced.Memo->Height() + 10);
    }
    // While chkBody is visible, every activation unchecks it and hides the detail page, leaving
    // the advanced page if the detail page was active.
    if (chkBody->Visible()) {
        if (ExtPageControl1->ActivePage() == Detail.Page) ExtPageControl1->SetActivePage(Advanced.Page);
        Detail.Page->SetTabVisible(false);
        chkBody->SetChecked(false);
    }
    SetDefaultButton();
    firstActivation_ = false;
}

int TQBEForm::GetTopRows() const {
    // The model parses the limit from the combo's current text.
    model_->TopRowText = cbTopRow->Text();
    return model_->GetTopRows();
}

void TQBEForm::SetTopRows(int n) {
    model_->SetTopRows(n);
    cbTopRow->Items()->Assign(&model_->TopRowItems());
    // If n is not in the model's item list, IndexOf gives -1 and nothing is selected.
    cbTopRow->SetItemIndex(cbTopRow->Items()->IndexOf(std::to_string(n)));
}

void TQBEForm::SetTopRowsFromSysValue(const std::string& sys151) {
    // The current text is handed to the model before it applies the system value, and the combo is
    // then rebuilt from the result.
    model_->TopRowText = cbTopRow->Text();
    model_->SetTopRowsFromSysValue(sys151);
    SetTopRows(model_->GetTopRows());
}

void TQBEForm::SyncModel() {
    const TTabSheet* page = ExtPageControl1->ActivePage();
    // The model numbers the pages 0 for the grid, 1 for the advanced page and 2 for the detail
    // page.
    model_->ActivePage = page == TabSheet1 ? 0 : page == Advanced.Page ? 1 : 2;
    model_->TopRowText = cbTopRow->Text();
    model_->ConditionText = Advanced.Memo->Text();
    model_->DetailConditionText = Detail.Memo->Text();
    model_->DetailOption = chkBody->Checked();
    model_->SortEntries.clear();
    for (int i = 0; i < ListBox2->Items()->Count(); ++i)
        model_->SortEntries.push_back({ListBox2->Items()->Strings(i), ListBox2->Checked(i)});
}

// The model acts on a fresh copy of the page, memos, detail flag and sort list.
void TQBEForm::DoCondition() {
    SyncModel();
    model_->DoCondition();
}

// Unlike ApplyScheme, this does not sync, so the model runs on whatever state it already holds.
TQBEModel::TResult TQBEForm::Execute() { return model_->Execute(); }

TQBEModel::TResult TQBEForm::ApplyScheme() {
    SyncModel();
    return model_->ApplyScheme();
}

// ---- scheme list view ----

void TQBEForm::SetListView(int view) {
    // view must lie from 0 to 3; the check marks follow the chosen style.
    static constexpr TViewStyle kViews[] = {TViewStyle::vsIcon, TViewStyle::vsSmallIcon, TViewStyle::vsList,
                                            TViewStyle::vsReport};
    lstCondition->SetViewStyle(kViews[view]);
    TMenuItem* items[] = {N7, N8, N9, N10};
    for (int i = 0; i < 4; ++i) items[i]->SetChecked(i == view);
}

void TQBEForm::NextListView() {
    TMenuItem* items[] = {N7, N8, N9, N10};
    int current = 0;
    // The last checked item counts as current, and the step wraps from 3 back to 0.
    for (int i = 0; i < 4; ++i)
        if (items[i]->Checked()) current = i;
    SetListView((current + 1) % 4);
}

std::string TQBEForm::MessageLine(int index) const {
    const TStrings* lines = moMsgLNG->Lines();
    // Lines from the language file come first, then the built-in ones; an index past both gives an
    // empty string, e.g. index 20.
    if (index >= 0 && index < lines->Count()) return lines->Strings(index);
    return index >= 0 && index < static_cast<int>(std::size(kMessageLines)) ? kMessageLines[index] : std::string();
}

// ---- schemes ----

std::string TQBEForm::UserID() const {
    // Both IDs are empty without a data module or brokers. The program ID is upper-cased for every
    // server call and lookup.
    return context_.DataModule && context_.DataModule->Brokers ? context_.DataModule->Brokers->UserID : std::string();
}

std::string TQBEForm::ProgramID() const {
    return context_.DataModule && context_.DataModule->Brokers ? UpperCase(context_.DataModule->Brokers->ProgramID)
                                                               : std::string();
}

std::string TQBEForm::DBText(const std::string& text) const { return QvConverter()->UIToDB(Variant(text)).AsString(); }
std::string TQBEForm::UIText(const std::string& text) const { return QvConverter()->DBToUI(Variant(text)).AsString(); }

// On the grid page the scheme holds the limit and all four cells of every data row, saved as kind
// 0. Otherwise it holds the memos, the sort entries and the detail flag, saved as kind 1 or 2 for
// the active page.
std::string TQBEForm::SchemeText() const {
    TQueryScheme scheme;
    scheme.TopRow = cbTopRow->Text();
    const TTabSheet* page = ExtPageControl1->ActivePage();
    if (page == TabSheet1) {
        for (int row = 1; row < sg1->RowCount(); ++row)
            scheme.Rows.push_back({sg1->Cells(0, row), sg1->Cells(1, row), sg1->Cells(2, row), sg1->Cells(3, row)});
        return SchemeToText(0, scheme);
    }
    scheme.Condition = Advanced.Memo->Text();
    for (int i = 0; i < ListBox2->Items()->Count(); ++i)
        scheme.Sort.push_back({ListBox2->Items()->Strings(i), ListBox2->Checked(i)});
    scheme.DetailOption = chkBody->Checked();
    scheme.DetailCondition = Detail.Memo->Text();
    return SchemeToText(page == Advanced.Page ? 1 : 2, scheme);
}

void TQBEForm::LoadSchemes() {
    TdmRadical* dm = context_.DataModule;
    // Nothing is loaded without a data module whose AppServer is a dispatch object.
    if (!dm || !dm->AppServer.IsDispatch()) return;
    const TViewStyle view = lstCondition->ViewStyle();
    // The list is filled in list style under an hourglass; the scope guard restores both the style
    // and the cursor, even when the call throws.
    lstCondition->SetViewStyle(TViewStyle::vsList);
    lstCondition->ClearItems();
    const TCursor cursor = Screen()->Cursor();
    Screen()->SetCursor(crHourGlass);
    const TScopeGuard restore([this, view, cursor] {
        lstCondition->SetViewStyle(view);
        Screen()->SetCursor(cursor);
    });
    try {
        // The server call loads this user's and program's schemes into cdsSaveCondition, and the
        // close and reopen fetch them.
        dm->AppServer.Call("LoadTable", Variant::ArrayOf({UserID(), ProgramID()}));
        TClientDataSet* schemes = dm->cdsSaveCondition;
        schemes->Close();
        schemes->Open();
        for (schemes->First(); !schemes->Eof(); schemes->Next()) {
            TListItem* item = lstCondition->AddItem();
            item->SetImageIndex(0);
            const std::string name = schemes->FieldByName("NCONDITION")->AsString();
            // Captions go through ProgramToUI only once the form is converted. The YMD creation
            // date is shown in order 1 with "/".
            item->SetCaption(Converted ? QvConverter()->ProgramToUI(Variant(name)).AsString() : name);
            const std::string created = schemes->FieldByName("CREATE_DATE")->AsString();
            item->SubItems()->Add(FormatDateByOrder(1, "/", YMDToDate(created)));
        }
        FitSchemeColumns();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw Exception(e.Message());
    }
}

void TQBEForm::SaveScheme() {
    TdmRadical* dm = context_.DataModule;
    if (!dm) return;
    sg1->HideEditor(true);   // a refused cell edit raises the silent abort: nothing is saved
    // Cancelling the name dialog saves nothing.
    const TSchemeNameAnswer answer = AskSchemeName(this, dm->Brokers, Caption());
    if (!answer.Accepted) return;
    const TTabSheet* active = ExtPageControl1->ActivePage();
    const int page = active == TabSheet1 ? 0 : active == Advanced.Page ? 1 : 2;
    bool saved = false;
    try {
        // The server returns an empty string on success. The date is the data module's Today when
        // that is set, otherwise today's date formatted in order 1 with no separator.
        const Variant result = dm->AppServer.Call(
            "InsertConTable", Variant::ArrayOf({DBText(answer.Name), UserID(), dm->Today.empty() ? FormatDateByOrder(1, "", Today()) : dm->Today,
                                                ProgramID(), DBText(SchemeText()), page, answer.Replace}));
        saved = result.AsString().empty();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        saved = false;   // the server's text is not shown; the message says what failed
    }
    if (!saved) {
        MsgDlg(MessageLine(kQBESaveFailed), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }
    // The list is reloaded and the owner notified only after a successful save.
    LoadSchemes();
    if (context_.OnSchemesChanged) context_.OnSchemesChanged();
}

bool TQBEForm::LocateScheme(const std::string& caption) const {
    TdmRadical* dm = context_.DataModule;
    // Finds the cached row by name converted to database text, user and program, and only while
    // the cache is open.
    if (!dm || !dm->cdsSaveCondition->Active()) return false;
    return dm->cdsSaveCondition->Locate("NCONDITION;CREATOR;PROGRAMME",
                                        Variant::ArrayOf({DBText(caption), UserID(), ProgramID()}));
}

void TQBEForm::OpenScheme() {
    TListItem* item = lstCondition->Selected();
    if (!item || !LocateScheme(item->Caption())) return;
    TClientDataSet* schemes = context_.DataModule->cdsSaveCondition;
    // The located row supplies the page kind and the scheme text; a failed restore shows the
    // open-failed message.
    if (!RestoreScheme(static_cast<int>(schemes->FieldByName("ActivePage")->AsInteger()), schemes->FieldByName("VCONDITION")->AsString()))
        MsgDlg(MessageLine(kQBEOpenFailed), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

void TQBEForm::DeleteScheme() {
    TdmRadical* dm = context_.DataModule;
    TListItem* item = lstCondition->Selected();
    if (!dm || !item) return;
    // The question text ends with the scheme's caption, and only Yes goes on.
    if (MsgDlg(MessageLine(kQBEDeleteQuestion) + item->Caption(), TMsgDlgType::mtConfirmation,
               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    const std::string error =
        dm->AppServer.Call("DeleteConTable", Variant::ArrayOf({DBText(item->Caption()), UserID(), ProgramID()})).AsString();
    // Any server error text is thrown as an Exception before the reload.
    if (!error.empty()) throw Exception(error);
    LoadSchemes();
    if (context_.OnSchemesChanged) context_.OnSchemesChanged();
}

void TQBEForm::FitSchemeColumns() {
    TCanvas measure;
    measure.Font()->Assign(lstCondition->Font());
    // Each of the first two columns fits its widest text, header included, plus 12; a 40-pixel
    // header with a 70-pixel longest name gives 82.
    for (int col = 0; col < lstCondition->Columns()->Count() && col < 2; ++col) {
        TListColumn* column = lstCondition->Columns()->Items(col);
        int width = measure.TextWidth(column->Caption());
        for (int i = 0; i < lstCondition->ItemCount(); ++i) {
            const TListItem* item = lstCondition->Items(i);
            const std::string text = col == 0 ? item->Caption()
                                     : item->SubItems()->Count() > 0 ? item->SubItems()->Strings(0)
                                                                      : std::string();
            width = std::max(width, measure.TextWidth(text));
        }
        column->SetWidth(width + 12);   // the text and its margins
    }
}

TListItem* TQBEForm::FindSchemeItem(const std::string& caption) const {
    // Captions are compared exactly, with case.
    for (int i = 0; i < lstCondition->ItemCount(); ++i)
        if (lstCondition->Items(i)->Caption() == caption) return lstCondition->Items(i);
    return nullptr;
}

void TQBEForm::RenameScheme(TListItem* item, std::string& text) {
    const std::string oldName = item->Caption();
    const auto refuse = [&](int line) {
        MsgDlg(MessageLine(line), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        text = oldName;
    };
    // Checks run in order: blank, more than 20 characters (counted as UTF-8 characters), or a name
    // held by another item. Each refusal shows its message and puts the old name back.
    if (Trim(text).empty()) return refuse(kQBENameEmpty);
    if (Utf8Length(text) > 20) return refuse(kQBENameTooLong);
    if (TListItem* other = FindSchemeItem(text); other && other != item) return refuse(kQBENameTaken);
    // An unchanged name makes no server call.
    if (text == oldName) return;
    TdmRadical* dm = context_.DataModule;
    if (!dm) return refuse(kQBERenameFailed);
    // The server is given the old and the new key, each as name, user and program.
    const std::string error = dm->AppServer
                                  .Call("ChangeConName", Variant::ArrayOf({DBText(oldName), UserID(), ProgramID()}),
                                        Variant::ArrayOf({DBText(text), UserID(), ProgramID()}))
                                  .AsString();
    // On a server error the old name is restored before the error text is thrown.
    if (!error.empty()) {
        refuse(kQBERenameFailed);
        throw Exception(error);
    }
    // The cached row is renamed too, so LocateScheme finds the new name without a reload.
    if (LocateScheme(oldName)) {
        TClientDataSet* schemes = dm->cdsSaveCondition;
        schemes->Edit();
        schemes->FieldByName("NCONDITION")->SetAsString(DBText(text));
        schemes->Post();
    }
    if (context_.OnSchemeRenamed) context_.OnSchemeRenamed(oldName, text);
}

// A restore error other than EAbort returns false, and OpenScheme then shows the open-failed
// message.
bool TQBEForm::RestoreScheme(int page, const std::string& schemeText) {
    try {
        const auto toUI = [this](const std::string& t) { return UIText(t); };
        if (page == 0) {
            ExtPageControl1->SetActivePage(TabSheet1);
            const TQueryScheme scheme = SchemeFromText(0, schemeText, toUI);
            // The grid is cut back to one cleared data row before the scheme's rows are written.
            sg1->HideEditor(false);
            while (sg1->RowCount() > 2) sg1->DeleteRow(sg1->RowCount() - 1);
            sg1->ClearRow(1);
            cbTopRow->SetText(scheme.TopRow);
            for (size_t k = 0; k < scheme.Rows.size(); ++k) {
                // Each scheme row after the first gets a new row; the cursor moves there and
                // FieldChosen sets up that row for its field before all four cells are written.
                if (k > 0) sg1->InsertRow(sg1->RowCount());
                const int row = sg1->RowCount() - 1;
                sg1->MoveTo(0, row);
                sg1->HideEditor(false);   // the editor holds the cell's old text
                sg1->SetCells(0, row, scheme.Rows[k][0]);
                model_->FieldChosen(row);
                for (int col = 0; col < 4; ++col) sg1->SetCells(col, row, scheme.Rows[k][static_cast<size_t>(col)]);
                // A blank value cell is written back as an empty string.
                if (Trim(sg1->Cells(2, row)).empty()) sg1->SetCells(2, row, std::string());
            }
            return true;
        }
        ExtPageControl1->SetActivePage(Advanced.Page);
        // The detail page is made active only if its tab was already visible; the scheme's own
        // detail flag is applied after that.
        if (page == 2 && Detail.Page->TabVisible()) ExtPageControl1->SetActivePage(Detail.Page);
        ListBox2->Items()->Clear();
        const TQueryScheme scheme = SchemeFromText(page, schemeText, toUI);
        cbTopRow->SetText(scheme.TopRow);
        Advanced.Memo->SetText(scheme.Condition);
        // Each sort entry's Descending flag is restored as its check mark.
        for (const TQBESortEntry& entry : scheme.Sort) {
            const int index = ListBox2->Items()->Add(entry.Item);
            ListBox2->SetChecked(index, entry.Descending);
        }
        chkBody->SetChecked(scheme.DetailOption);
        Detail.Page->SetTabVisible(scheme.DetailOption);
        Detail.Memo->SetText(scheme.DetailCondition);
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
        return false;
    }
}
