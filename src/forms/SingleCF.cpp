/*
 * Implements a single-record maintenance window on top of TfrmBase. It builds its menus, tool
 * buttons, head pages, UDF controls and browse grid in code, then drives add, edit, save, cancel,
 * query schemes, page navigation by keys and grid sorting and selection against the data module's
 * cdsMain. The constructor creates the members and DefineWindow wires the handlers. FormCreate
 * places the extra tool buttons, FormShow loads the colour filter and the scheme menu, and
 * AfterShow opens the stored Condition and performs the OpenMode action. Window-wide state such as
 * OpenMode, Condition, PassedValues, KeepOnAdd, closeAsked_ and EditState links these steps.
 * Import parses a document, then adds and saves one record at a time and stops at the first
 * failure.
 */
#include "src/forms/SingleCF.h"

#include "platform/classes/PropertyAccess.h"
#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/GlyphStore.h"
#include "src/controls/QvRadioGroup.h"
#include "src/controls/QvnEdit.h"
#include "src/data/SingleCD.h"
#include "src/data/libUDF.h"
#include "src/forms/SingleImport.h"
#include "src/language/CodeConverter.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/query/QvQBE.h"
#include "src/server/MT_Doc.h"

// Builds the class record once, on the first call, and returns it after that. The record holds the
// name, the TfrmBase parent record and a factory that creates a new TfrmSingle for an owner.
const TClassInfo& TfrmSingle::StaticClass() {
    static const TClassInfo info("TfrmSingle", &TfrmBase::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmSingle>(owner); });
    return info;
}

namespace {

// Holds one query-dialog factory for the whole process. It stays empty until SetQueryDialogFactory
// assigns one, and ApplyRights tests it before calling it.
TQueryDialogFactory& QueryDialogFactory() {
    static TQueryDialogFactory factory;
    return factory;
}

// Holds one scheme restorer for the whole process. RunSavedScheme returns early while it is empty.
TSchemeRestorer& SchemeRestorer() {
    static TSchemeRestorer restore;
    return restore;
}

// Creates a menu item owned by owner and adds it to parent. Successive calls on the same parent
// therefore keep their call order in that menu.
TMenuItem* NewItem(TComponent* owner, TMenuItem* parent, const char* name, const char* caption,
                   TShortCut shortCut = 0) {
    auto* item = new TMenuItem(owner);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

// The button is left without a parent; DefineWindow and FormCreate place it on ToolBar1 later. An
// image of -1 is used for the calculator and colour buttons, whose real indices are set in
// FormCreate.
TToolButton* NewButton(TComponent* owner, const char* name, const char* hint, int image) {
    auto* button = new TToolButton(owner);
    button->SetName(name);
    button->SetHint(hint);
    button->SetImageIndex(image);
    return button;
}

// The page is attached to pages at once, so its index depends on the order in which pages are
// created.
TTabSheet* NewPage(TComponent* owner, TPageControl* pages, const char* name, const char* caption) {
    auto* page = new TTabSheet(owner);
    page->SetName(name);
    page->SetCaption(caption);
    page->SetPageControl(pages);
    return page;
}

// The field names of a comma list, trimmed.
std::vector<std::string> FieldNames(const std::string& list) {
    std::vector<std::string> names;
    for (const std::string& name : SplitString(list, ','))
        if (!Trim(name).empty()) names.push_back(Trim(name));
    return names;
}

// Compares names with SameText, so "NAME" matches "name". An empty list never matches.
bool InList(const std::string& list, const std::string& name) {
    for (const std::string& item : FieldNames(list))
        if (SameText(item, name)) return true;
    return false;
}

// The fields listed for cdsMain in a required-field text ("ds:f,f;ds:f").
std::string MainRequiredFields(const std::string& requiredFields) {
    for (const std::string& item : SplitString(requiredFields, ';')) {
        const size_t colon = item.find(':');
        if (colon != std::string::npos && SameText(Trim(item.substr(0, colon)), "cdsMain")) return item.substr(colon + 1);
    }
    return {};
}

// Decides whether + * / in FormKeyPress opens the calculator. Only integer, float and currency
// types count, and a null field counts as not numeric.
bool NumericField(const TField* field) {
    if (!field) return false;
    switch (field->DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency:
        case TFieldType::ftLargeint:
            return true;
        default:
            return false;
    }
}

// The field a data control or the grid edits, or nullptr.
TField* ControlField(TWinControl* control) {
    if (auto* grid = dynamic_cast<TwwDBGrid*>(control)) return grid->SelectedField();
    if (auto* edit = dynamic_cast<TDBEdit*>(control)) return edit->Field();
    return nullptr;
}

// The walk starts at the control itself and goes up through its parents. An editor placed inside a
// grid therefore counts as being in the grid.
bool InsideGrid(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (dynamic_cast<TCustomGrid*>(c)) return true;
    return false;
}

// Focus in a radio group sits on one of its buttons, so the walk goes up to the nearest group of
// either kind and may return the control itself. It returns nullptr when no group is found.
TControl* RadioGroupOf(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (dynamic_cast<TQvRadioGroup*>(c) || dynamic_cast<TCustomRadioGroup*>(c)) return c;
    return nullptr;
}

// Glyph numbers of the glyph store.
constexpr int kGlyphSortAscending = 80, kGlyphSortDescending = 81, kGlyphCalculator = 82, kGlyphColorFilter = 83;

// Appends the glyphs to the image list at its size; a glyph the store cannot
// read leaves its place empty rather than failing the window.
void AddGlyphs(TImageList& images, std::initializer_list<int> numbers) {
    // Each number adds exactly one image, loaded or blank. This keeps the indices in step:
    // gdHeadCalcTitleImage relies on 0 for ascending and 1 for descending, and FormCreate relies
    // on the calculator being first and the colour filter second.
    for (int number : numbers) {
        TBitmap bitmap;
        try {
            // The glyph is requested at the smaller of the list's width and height.
            if (LoadBmp(bitmap, number, std::min(images.Width(), images.Height()))) {
                images.AddMasked(bitmap, bitmap.TransparentColor());
                continue;
            }
        } catch (const EInvalidGraphic&) {
        }
        // The blank is reached both when LoadBmp returns false and when it throws EInvalidGraphic.
        // Other exceptions pass on to the caller.
        TBitmap blank;
        blank.SetSize(images.Width(), images.Height());
        images.AddMasked(blank, clNone);
    }
}

}  // namespace

// Replaces the process-wide factory. ApplyRights uses it only for a window that has no QueryDialog
// yet.
void SetQueryDialogFactory(TQueryDialogFactory factory) { QueryDialogFactory() = std::move(factory); }

// Replaces the process-wide restorer. RunSavedScheme reads it on every call, so open windows see
// the change too.
void SetSchemeRestorer(TSchemeRestorer restore) { SchemeRestorer() = std::move(restore); }

// ---- the window definition ----

TfrmSingle::TfrmSingle(TComponent* owner)
    : TfrmBase(owner),
      pnlHead(new TPanel(this)),
      pgHead(new TExtPageControl(this)),
      tbsHead1(NewPage(this, pgHead, "tbsHead1", "详细字段")),
      tbsUDF(NewPage(this, pgHead, "tbsUDF", "自定义信息")),
      tbsBrowse(NewPage(this, pgHead, "tbsBrowse", "信息浏览")),
      gdHead(new TFDBGrid(this)),
      btnOK(NewButton(this, "btnOK", "保存", 10)),
      btnCancel(NewButton(this, "btnCancel", "取消", 11)),
      btnColorQuery(NewButton(this, "btnColorQuery", "颜色筛选", -1)),
      btnCalc(NewButton(this, "btnCalc", "计算器", -1)),
      mnCondition(new TPopupMenu(this)),
      popPrint(new TPopupMenu(this)),
      miDirectPrint(NewItem(this, popPrint->Items(), "miDirectPrint", "直接打印")),
      miPriewPrint(NewItem(this, popPrint->Items(), "miPriewPrint", "打印预览")),
      miVoucherFormatsPrint(NewItem(this, popPrint->Items(), "miVoucherFormatsPrint", "凭证格式")),
      pmColorCondition(new TPopupMenu(this)),
      SortMapList(new TImageList(this)),
      imgSingle(new TImageList(this)),
      miPreview(NewItem(this, MenuItem1, "miPreview", "预览(&B)")),
      miPrint(NewItem(this, MenuItem1, "miPrint", "打印(&T)")),
      miVoucherFormats(NewItem(this, MenuItem1, "miVoucherFormats", "凭证格式")),
      N1(NewItem(this, MenuItem11, "N1", "-")),
      miOK(NewItem(this, MenuItem11, "miOK", "确定", ShortCut(VK_F12, {}))),
      miCancel(NewItem(this, MenuItem11, "miCancel", "取消")),
      miExport(NewItem(this, MainMenu->Items(), "miExport", "汇出(&E)")),
      miTable2Excel(NewItem(this, miExport, "miTable2Excel", "资料转Excel(含格式)",
                            ShortCut(VK_F1, {TShiftStateItem::ssCtrl}))),
      miTable2Excel2(NewItem(this, miExport, "miTable2Excel2", "资料转Excel(不含格式)",
                             ShortCut(VK_F2, {TShiftStateItem::ssCtrl}))),
      P1(NewItem(this, MainMenu->Items(), "P1", "整批处理(&P)")),
      miBBPrint(NewItem(this, P1, "miBBPrint", "整批打印")),
      N2(NewItem(this, P1, "N2", "-")),
      miBBSelectAll(NewItem(this, P1, "miBBSelectAll", "全选")),
      miBBUnSelectAll(NewItem(this, P1, "miBBUnSelectAll", "全不选")),
      miTools(NewItem(this, MainMenu->Items(), "miTools", "工具(&T)")),
      miCacl(NewItem(this, miTools, "miCacl", "计算器")),
      miOptions(NewItem(this, miTools, "miOptions", "选项(&O)")) {
    // DefineWindow runs after every member of the initializer list exists. MenuItem1, MenuItem11
    // and MainMenu can be used in that list because the TfrmBase part is fully built before these
    // members.
    DefineWindow();
}

TfrmSingle::~TfrmSingle() = default;

void TfrmSingle::DefineWindow() {
    // Keeps the current position and sets the size to 733 by 447.
    SetBounds(Left(), Top(), 733, 447);
    Font()->SetName("MS Sans Serif");
    Font()->SetHeight(-11);
    // Sets the widths of at most the first five status panels; with fewer panels only those
    // present are set. FormResize later overrides panel 1.
    const int widths[] = {45, 280, 65, 50, 50};
    for (int i = 0; i < Status->Panels()->Count() && i < 5; ++i) Status->Panels()->Items(i)->SetWidth(widths[i]);

    // The exit menu stays last of the menu bar.
    MainMenu->Items()->Remove(MenuItem16);
    // Removing and re-adding moves the exit item behind miExport, P1 and miTools, which the
    // constructor appended to the menu bar.
    MainMenu->Items()->Add(MenuItem16);
    // The print items sit after miDelete, the record items follow them.
    for (TMenuItem* item : {miPreview, miPrint, miVoucherFormats}) {
        // Removing the item first keeps it out of the IndexOf(miDelete) count. The offsets 0, 1
        // and 2 give preview, print and voucher formats in that order; for example, with miDelete
        // at 4 they land at 5, 6 and 7.
        MenuItem1->Remove(item);
        // The items start disabled; ApplyCommandFlags enables them when printing is allowed.
        item->SetEnabled(false);
        MenuItem1->Insert(MenuItem1->IndexOf(miDelete) + 1 + (item == miPreview ? 0 : item == miPrint ? 1 : 2), item);
    }
    miPrior->SetShortCut(ShortCut('P', {TShiftStateItem::ssCtrl}));
    miNext->SetShortCut(ShortCut('N', {TShiftStateItem::ssCtrl}));
    miOK->SetImageIndex(10);
    miCancel->SetImageIndex(11);

    pnlHead->SetName("pnlHead");
    pnlHead->SetParent(this);
    pnlHead->SetAlign(TAlign::alTop);
    pnlHead->SetHeight(16);
    // The panel starts hidden, but ShowState still enables and disables it by right 0.
    pnlHead->SetVisible(false);
    pnlHead->SetCaption("");
    pnlHead->Font()->SetName("宋体");
    pnlHead->Font()->SetHeight(-13);

    pgHead->SetName("pgHead");
    pgHead->SetParent(this);
    pgHead->SetAlign(TAlign::alClient);
    pgHead->SetTabStop(false);
    pgHead->Font()->SetName("宋体");
    pgHead->Font()->SetHeight(-13);
    // OnChanging records the page being left so that ApplyPageRights, called from OnChange, can
    // return to it.
    pgHead->OnChanging = [this](TObject* sender, bool& allow) { pgHeadChanging(sender, allow); };
    pgHead->OnChange = [this](TObject* sender) { pgHeadChange(sender); };
    // The UDF page is hidden here, and ApplyRights hides it again after the base rights have run.
    tbsUDF->SetTabVisible(false);
    pgHead->SetActivePage(tbsHead1);

    gdHead->SetName("gdHead");
    gdHead->SetParent(tbsBrowse);
    gdHead->SetAlign(TAlign::alClient);
    gdHead->SetColor(15532027);
    // The grid is read-only by default. gdHeadColEnter lifts this only for the select column.
    gdHead->SetReadOnly(true);
    gdHead->SetTitleAlignment(TAlignment::taCenter);
    gdHead->SetTitleButtons(true);
    using O = TwwDBGridOption;
    // dgMultiSelect is switched on here, but LoadConfig removes it again after the base
    // configuration.
    gdHead->SetOptions({O::dgEditing, O::dgTitles, O::dgIndicator, O::dgColumnResize, O::dgColLines, O::dgRowLines,
                        O::dgTabs, O::dgAlwaysShowSelection, O::dgConfirmDelete, O::dgCancelOnExit, O::dgWordWrap,
                        O::dgMultiSelect});
    // Title image 0 is the ascending arrow and image 1 the descending arrow, as AddGlyphs loads
    // them into SortMapList.
    gdHead->SetTitleImageList(SortMapList);
    gdHead->OnCalcCellColors = [this](TObject* s, TField* f, TGridDrawState st, bool h, TFont* font, TBrush* brush) {
        gdHeadCalcCellColors(s, f, st, h, font, brush);
    };
    gdHead->OnCalcTitleAttributes = [this](TObject* s, const std::string& f, TFont* font, TBrush* brush,
                                           TAlignment& a) { gdHeadCalcTitleAttributes(s, f, font, brush, a); };
    gdHead->OnTitleButtonClick = [this](TObject* s, const std::string& f) { gdHeadTitleButtonClick(s, f); };
    gdHead->OnColEnter = [this](TObject* s) { gdHeadColEnter(s); };
    gdHead->OnDblClick = [this](TObject* s) { gdHeadDblClick(s); };
    gdHead->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { gdHeadKeyDown(s, k, sh); };
    gdHead->OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { gdHeadKeyUp(s, k, sh); };
    gdHead->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        gdHeadMouseDown(s, b, sh, x, y);
    };
    gdHead->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { gdHeadMouseMove(s, sh, x, y); };
    gdHead->OnCalcTitleImage = [this](TObject* s, TField* f, TwwTitleImageAttributes& a) {
        gdHeadCalcTitleImage(s, f, a);
    };

    // The sort arrows of the titles and the two extra tool-bar images (the
    // calculator first, the colour filter second).
    SortMapList->SetName("SortMapList");
    imgSingle->SetName("imgSingle");
    AddGlyphs(*SortMapList, {kGlyphSortAscending, kGlyphSortDescending});
    AddGlyphs(*imgSingle, {kGlyphCalculator, kGlyphColorFilter});

    // OK and Cancel go on ToolBar1 now. The buttons and their menu items share the same two
    // handlers.
    for (TToolButton* button : {btnOK, btnCancel}) button->SetParent(ToolBar1);
    btnOK->OnClick = [this](TObject* s) { miOKClick(s); };
    btnCancel->OnClick = [this](TObject* s) { miCancelClick(s); };
    miOK->OnClick = [this](TObject* s) { miOKClick(s); };
    miCancel->OnClick = [this](TObject* s) { miCancelClick(s); };

    mnCondition->SetName("mnCondition");
    popPrint->SetName("popPrint");
    pmColorCondition->SetName("pmColorCondition");
    // The drop-down of colour conditions is owner-drawn; the colour filter's Load fills it in
    // FormShow.
    pmColorCondition->SetOwnerDraw(true);
    // Clicking btnPrint prints directly, and its drop-down offers direct print and preview through
    // popPrint.
    btnPrint->SetStyle(TToolButtonStyle::tbsDropDown);
    btnPrint->SetDropdownMenu(popPrint);
    btnPrint->OnClick = [this](TObject* s) { miPrintClick(s); };
    miPrint->OnClick = [this](TObject* s) { miPrintClick(s); };
    miDirectPrint->OnClick = [this](TObject* s) { miPrintClick(s); };
    miPreview->OnClick = [this](TObject* s) { miPreviewClick(s); };
    miPriewPrint->OnClick = [this](TObject* s) { miPreviewClick(s); };
    popPrint->OnPopup = [this](TObject* s) { popPrintPopup(s); };
    MenuItem1->OnClick = [this](TObject* s) { MenuItem1Click(s); };
    P1->OnClick = [this](TObject* s) { P1Click(s); };
    miBBPrint->OnClick = [this](TObject* s) { miBBPrintClick(s); };
    miBBSelectAll->OnClick = [this](TObject* s) { miBBSelectAllClick(s); };
    miBBUnSelectAll->OnClick = [this](TObject* s) { miBBUnSelectAllClick(s); };
    miTable2Excel->OnClick = [this](TObject* s) { miTable2ExcelClick(s); };
    miTable2Excel2->OnClick = [this](TObject* s) { miTable2Excel2Click(s); };
    miCacl->OnClick = [this](TObject* s) { btnCalcClick(s); };
    miOptions->OnClick = [this](TObject* s) { miOptionsClick(s); };
    btnCalc->OnClick = [this](TObject* s) { btnCalcClick(s); };
    btnColorQuery->OnClick = [this](TObject* s) { btnColorQueryClick(s); };
    btnColorQuery->SetStyle(TToolButtonStyle::tbsDropDown);
    btnColorQuery->SetDropdownMenu(pmColorCondition);
    // The button stays hidden until FormShow finds a loaded colour form.
    btnColorQuery->SetVisible(false);

    // The user-defined field controls, hidden until LoadUserRights binds them.
    auto addUDFEdit = [this](int n, int caption) {
        auto* edit = new TQvBtnDBEdit(this);
        edit->SetName("edUDF" + FormatIntZero(2, n));
        edit->SetParent(tbsUDF);
        edit->SetVisible(false);
        edit->SetCaption("自定义项" + std::to_string(caption));
        UDFEdits.push_back(edit);
    };
    for (int n = 1; n <= 12; ++n) addUDFEdit(n, n);
    for (int n = 51; n <= 62; ++n) addUDFEdit(n, n - 38);
    // These 12 combos are named cboUDF plus the padded number. AddComboRequired skips any combo
    // with that name.
    for (int n = 1; n <= 12; ++n) {
        auto* combo = new TQvDBComboBox(this);
        combo->SetName("cboUDF" + FormatIntZero(2, n));
        combo->SetParent(tbsUDF);
        combo->SetStyle(TComboBoxStyle::csDropDownList);
        UDFCombos.push_back(combo);
    }

    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnDestroy = [this](TObject* sender) { FormDestroy(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
    OnResize = [this](TObject* sender) { FormResize(sender); };
}

// Returns nullptr when DataModule is null or is not a TdmSingle, and every caller in this file
// checks for that.
TdmSingle* TfrmSingle::SingleData() const { return dynamic_cast<TdmSingle*>(DataModule); }

// Reports the dataset's own state, insert or edit. EditState is the window's state and can change
// before the dataset does. Without a data module the result is false.
bool TfrmSingle::Editing() const {
    const TdmBase* dm = BaseData();
    if (!dm) return false;
    const TDataSetState state = dm->cdsMain->State();
    return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// ---- creation, show and close ----

void TfrmSingle::FormCreate(TObject* sender) {
    // Starts with an empty page list; LoadUserRights fills it.
    PageLastControls.clear();
    if (const TdmBase* dm = BaseData()) gdHead->SetDataSource(dm->dsMain);
    // The colour filter and the calculator join the tool bar after ToolButton6,
    // with their images appended to the tool bar's.
    const int firstImage = ImageList1->Count();
    for (int i = 0; i < imgSingle->Count(); ++i) {
        TBitmap image;
        if (imgSingle->GetBitmap(i, image)) ImageList1->AddMasked(image, image.TransparentColor());
    }
    btnCalc->SetImageIndex(firstImage);
    btnColorQuery->SetImageIndex(firstImage + 1);
    // Collects the buttons after ToolButton6. If ToolButton6 is not on the bar, nothing is
    // collected and the two new buttons end up last.
    std::vector<TToolButton*> after;
    bool past = false;
    for (int i = 0; i < ToolBar1->ButtonCount(); ++i) {
        TToolButton* button = ToolBar1->Buttons(i);
        if (past) after.push_back(button);
        if (button == ToolButton6) past = true;
    }
    // The later buttons are taken off and put back after the two new buttons, so the order becomes
    // ToolButton6, colour filter, calculator, then the rest.
    for (TToolButton* button : after) button->SetParent(nullptr);
    btnColorQuery->SetParent(ToolBar1);
    btnCalc->SetParent(ToolBar1);
    for (TToolButton* button : after) button->SetParent(ToolBar1);
    ArrangeToolButtons(ToolBar1);
    // The base FormCreate runs only after the tool bar is arranged.
    TfrmBase::FormCreate(sender);
}

void TfrmSingle::FormShow(TObject* sender) {
    // Clears ConditionApplied, which is read after the base FormShow. AfterShow sets it when it
    // opens the stored Condition.
    ConditionApplied = false;
    const TColorFilter& colors = ColorFilter();
    bool colorForm = false;
    // colorForm is true only when colour management is on, a loader is set and the loader reports
    // success. The button also needs btnQuery to be visible.
    if (ColorManage && colors.Load) colorForm = colors.Load(*this, pmColorCondition);
    btnColorQuery->SetVisible(ColorManage && btnQuery->Visible() && colorForm);
    ArrangeToolButtons(ToolBar1);

    TfrmBase::FormShow(sender);

    // Rebuilds the scheme drop-down on every show, so schemes saved in the meantime appear.
    BuildSchemeMenu();
    if (ConditionApplied)
        if (TdmSingle* dm = SingleData()) dm->ApplyRecordColour();
    std::string hint;
    // Reads the hints from the language file and falls back to the given text.
    GetLangText("TfrmSingle", "sColorQuery", hint, true, "颜色筛选");
    btnColorQuery->SetHint(hint);
    GetLangText("TfrmSingle", "sCalculator", hint, true, "计算器");
    btnCalc->SetHint(hint);
    // Once ImportRecords has set ImportDone, showing the window closes it instead of loading the
    // link fields.
    if (ImportDone) {
        Close();
        return;
    }
    LoadLinkFields();
}

void TfrmSingle::AfterShow() {
    TfrmBase::AfterShow();
    // The print code arrives at the very end of OpenProgram, after the last
    // refresh of the commands: the print commands learn of it here.
    ApplyCommandFlags();
    TdmSingle* dm = SingleData();
    if (!dm) return;
    // In OpenMode 11, Condition holds the import document rather than a filter, so it is not
    // opened. An open failure is logged and then thrown on.
    if (!Condition.empty() && OpenMode != 11) {
        ConditionApplied = true;
        try {
            OpenMain(dm->cdsMain, Condition, "");
        } catch (const std::exception& e) {
            WriteAlertLog("Class BaseCF-476", e.what(), "D");
            throw;
        }
    }
    // The query model is prepared again against the freshly opened cdsMain.
    if (QueryModel) QueryModel->Prepare(dm->cdsMain, dm->MainTable, SqlType != 0, dm->ExtraColumns(), dm->KeyFields());
    AfterShowHook();
    // Condition is copied and then cleared, so a later show does not reopen it. The copy still
    // carries the document for import.
    const std::string condition = Condition;
    Condition.clear();
    // Modes 1 and 3 add or edit; mode 5 prints without preview; modes 7 and 8 add or edit with
    // preset values. Other modes do nothing here.
    switch (OpenMode) {
        case 1:
            AddRecord(true);
            break;
        case 3:
            EditRecord();
            break;
        case 5:
            PrintPreview = false;
            PrintRecord();
            break;
        case 7:
            AddWithValues(OpenValue);
            break;
        case 8:
            EditWithValues(OpenValue);
            break;
        default:
            break;
    }
    // Mode 10 skips the UDF hints, and mode 11 imports the saved document text.
    if (OpenMode != 10) SetUDFHints();
    if (OpenMode == 11) ImportRecords(condition);
}

// Does nothing here. AfterShow calls it after the query model is prepared and before the OpenMode
// action.
void TfrmSingle::AfterShowHook() {}

void TfrmSingle::AddWithValues(const Variant& values) {
    // PassedValues makes a successful SaveRecord close the window. The values reach the data
    // module before AddRecord starts the insert.
    PassedValues = true;
    if (TdmSingle* dm = SingleData()) dm->PresetValues = values;
    AddRecord(true);
}

void TfrmSingle::EditWithValues(const Variant& values) {
    // Same as AddWithValues, except the preset values are applied to an edit of the current
    // record.
    PassedValues = true;
    if (TdmSingle* dm = SingleData()) dm->PresetValues = values;
    EditRecord();
}

void TfrmSingle::FormClose(TObject* sender, TCloseAction& action) {
    TfrmBase::FormClose(sender, action);
    // The base handler runs first, then the close is forced to free the window. ReturnCode is 1
    // for modes 7 and 8 and 2 otherwise.
    action = TCloseAction::caFree;
    ReturnCode = OpenMode == 7 || OpenMode == 8 ? 1 : 2;
}

void TfrmSingle::FormCloseQuery(TObject* sender, bool& canClose) {
    // closeAsked_ is true only while the base close query runs, and the guard resets it even if
    // that throws. SaveRecord reads it so that it does not call Close from inside a close.
    closeAsked_ = true;
    const TScopeGuard asked([this] { closeAsked_ = false; });
    TfrmBase::FormCloseQuery(sender, canClose);
}

void TfrmSingle::FormDestroy(TObject* sender) {
    PageLastControls.clear();
    // The page list is cleared and the UDF rules are released before the TfrmRadical destroy
    // handler runs.
    udfRules_.reset();
    TfrmRadical::FormDestroy(sender);
}

void TfrmSingle::FormResize(TObject* sender) {
    TfrmRadical::FormResize(sender);
    // Panel 1 takes the rest of the width; for example, a 733-wide window gives 443. Windows with
    // fewer than two panels are left alone.
    if (Status->Panels()->Count() > 1) Status->Panels()->Items(1)->SetWidth(Width() - 290);
}

// ---- set-up steps ----

void TfrmSingle::LoadUserRights() {
    TfrmBase::LoadUserRights();
    // Page 0 is activated before the last controls are gathered. PageLastControls then names the
    // controls whose Enter moves to the next page, and LastControl is the one whose Enter saves.
    pgHead->SetActivePageIndex(0);
    const TPageLastControls last = GetLastControlsOfPages(pgHead);
    PageLastControls = last.Names;
    LastControl = last.LastControl;
    SetUpUDFControls();
}

void TfrmSingle::LoadConfig() {
    TfrmBase::LoadConfig();
    // Removes the multi-select option that DefineWindow set, after the base configuration has been
    // loaded.
    gdHead->SetOptions(gdHead->Options() - TwwDBGridOptions{TwwDBGridOption::dgMultiSelect});
}

void TfrmSingle::ApplyRights() {
    TfrmBase::ApplyRights();
    AddComboRequired();
    TdmSingle* dm = SingleData();
    // The dialog is created at most once per window. The model comes back through the out
    // parameter and is kept only when a dialog was created.
    if (!QueryDialog && QueryDialogFactory()) {
        TQBEModel* model = nullptr;
        QueryDialog = QueryDialogFactory()(*this, model);
        QueryModel = QueryDialog ? model : nullptr;
    }
    // Runs on every ApplyRights, even when the dialog already existed.
    if (QueryModel && dm)
        QueryModel->Prepare(dm->cdsMain, dm->MainTable, SqlType != 0, dm->ExtraColumns(), dm->KeyFields());
    tbsUDF->SetTabVisible(false);
    if (dm) dm->ApplyHomeCurrencyFormats();
    // Colour management defaults to off and fast input defaults to on; LookupFlag stores the
    // result as 1 or 0.
    ColorManage = GetUserSettingFlag("InputSettings003", "IsColorManage", false);
    LookupFlag = GetUserSettingFlag("InputSettings004", "FastInputEnabled", true) ? 1 : 0;
}

void TfrmSingle::LoadRequiredFields() {
    TfrmBase::LoadRequiredFields();
    // Grid settings are stored under the grid's component name.
    UserSettings().ApplyToGrid(gdHead, gdHead->Name());
}

void TfrmSingle::AddComboRequired() {
    // Combos become required only when the system and interface code pages are not both 936.
    if (SysCodePage() == "936" && UICodePage() == "936") return;
    const TdmBase* dm = BaseData();
    if (!dm) return;
    // The listed main fields are read once, before the loop.
    const std::string required = MainRequiredFields(RequiredFields());
    // Each visible, enabled, editable non-UDF combo bound to a writable cdsMain field not yet
    // listed is added. For example, a combo on STATUS with the list "a,b" adds "cdsMain:STATUS".
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* combo = dynamic_cast<TwwDBCustomComboBox*>(Components(i));
        if (!combo || !combo->Visible() || !combo->Enabled() || combo->ReadOnly()) continue;
        // Upper-casing makes the UDF test match cboUDF in any letter case.
        if (UpperCase(combo->Name()).find("CBOUDF") != std::string::npos) continue;
        if (!combo->DataSource() || combo->DataSource()->DataSet() != dm->cdsMain) continue;
        const TField* field = dm->cdsMain->FindField(combo->DataField());
        if (!field || field->ReadOnly() || InList(required, field->FieldName())) continue;
        AddRequired("cdsMain:" + field->FieldName());
    }
}

void TfrmSingle::ColourRequiredFields() {
    const TdmBase* dm = BaseData();
    // Required fields are painted light yellow first and key fields cyan second, so a field that
    // is both ends up cyan. The grid is then repainted so its key titles match.
    SetFieldControlsColor(this, MainRequiredFields(RequiredFields()), ",", RGB(255, 255, 175));
    if (dm) SetFieldControlsColor(this, dm->KeyFields(), ",", RGB(0, 200, 200));
    gdHead->Invalidate();
}

// ---- states, pages and commands ----

void TfrmSingle::ShowState(int kind) {
    // Kind 1 counts as not editing and every other kind as editing. Kind 2 also disables the
    // key-field controls.
    const bool editing = kind != 1;
    const int last = pgHead->PageCount() - 1;
    // Bit-map and speed buttons anywhere on a head page or on pnlHead work only while editing.
    auto onHead = [this, last](const TControl* control) {
        for (const TControl* c = control->Parent(); c; c = c->Parent()) {
            if (c == pnlHead) return true;
            if (auto* page = dynamic_cast<const TTabSheet*>(c); page && page->PageControl() == pgHead)
                return page->PageIndex() < last;
        }
        return false;
    };
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* button = dynamic_cast<TControl*>(Components(i));
        if ((dynamic_cast<TSpeedButton*>(button) || dynamic_cast<TBitBtn*>(button)) && onHead(button))
            button->SetEnabled(editing);
    }
    if (const TdmBase* dm = BaseData()) SetFieldControlsEnabled(this, dm->KeyFields(), ",", kind != 2);
    // Only pages before the last, and at most indices 0 to 14, follow editing and HasRight(k).
    // With three pages, for example, pages 0 and 1 are enabled for editing and page 2 only while
    // browsing.
    for (int k = 0; k < last && k <= 14; ++k) pgHead->Pages(k)->SetEnabled(editing && HasRight(k));
    if (last >= 0) pgHead->Pages(last)->SetEnabled(!editing);
    pnlHead->SetEnabled(editing && HasRight(0));
    TfrmBase::ShowState(kind);
}

// Remembers the page being left; ApplyPageRights may return to it.
void TfrmSingle::pgHeadChanging(TObject*, bool&) { SavedFocusPage = pgHead->ActivePage(); }

void TfrmSingle::pgHeadChange(TObject*) { ApplyPageRights(true); }

void TfrmSingle::ApplyPageRights(bool) {
    // Goes back only when the saved page still belongs to pgHead; a null page does nothing.
    auto back = [this] {
        if (SavedFocusPage && SavedFocusPage->PageControl() == pgHead) pgHead->SetActivePage(SavedFocusPage);
    };
    // While editing, landing on the browse page returns to the saved page when FocusPageOne is
    // set.
    if (Editing() && pgHead->ActivePage() == tbsBrowse && FocusPageOne) back();
    const int k = pgHead->ActivePageIndex();
    // For pages 1 to 14 the check uses right 15 + k; page 2, for example, checks right 17, and
    // when it holds the page is left again.
    if (k >= 1 && k <= 14 && HasRight(15 + k)) back();
}

void TfrmSingle::GoToPage(int index) {
    // An out-of-range index is ignored, so asking for the page after the last one does nothing.
    if (index < 0 || index >= pgHead->PageCount()) return;
    pgHead->ChangeActivePage(pgHead->Pages(index));
}

void TfrmSingle::FocusGrid() {
    if (gdHead->CanFocus()) gdHead->SetFocus();
}

void TfrmSingle::ApplyCommandFlags() {
    TfrmBase::ApplyCommandFlags();
    const TdmBase* dm = BaseData();
    // The window's state: the commands are set as editing begins, before the
    // dataset itself goes into edit.
    const bool editing = Editing() || EditState() != 0;
    const bool hasRecords = dm && dm->cdsMain->Active() && !dm->cdsMain->IsEmpty();
    // Printing needs btnPrint still enabled after the base pass, a report section, no editing,
    // records present, CanPrint and bit 16 of CommandFlags.
    const bool print = btnPrint->Enabled() && !ReportSection.empty() && !editing && hasRecords && CanPrint &&
                       (CommandFlags & 16) != 0;
    btnPrint->SetEnabled(print);
    for (TMenuItem* item : {miPrint, miPreview, miVoucherFormats}) item->SetEnabled(print);
    btnOK->SetEnabled(editing);
    btnCancel->SetEnabled(editing);
    miOK->SetEnabled(editing);
    miCancel->SetEnabled(editing);
    // Excel export needs records, no editing and CanPrint, but not the print section or flag.
    const bool exportable = hasRecords && !editing && CanPrint;
    miTable2Excel->SetEnabled(exportable);
    miTable2Excel2->SetEnabled(exportable);
    // The colour query follows the query button's enabled and visible state.
    btnColorQuery->SetEnabled(btnQuery->Enabled() && btnQuery->Visible());
    UpdateBatchMenu();
    // The browse page's tab is hidden while editing.
    tbsBrowse->SetTabVisible(!editing);
}

bool TfrmSingle::KeepEditing() { return false; }

// ---- keys ----

void TfrmSingle::FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    // Without a data module every key goes straight to the base handler.
    if (DataModule) {
        using S = TShiftStateItem;
        const bool ctrl = shift.Contains(S::ssCtrl);
        // Ctrl+Shift+Tab and Ctrl+PgUp go back a page.
        const bool backTab = ctrl && shift.Contains(S::ssShift) && key == VK_TAB;
        const bool editing = EditState() != 0;
        if (backTab || (ctrl && key == VK_PRIOR)) {
            TTabSheet* target = pgHead->FindNextPage(pgHead->ActivePage(), false, true);
            // Editing on page 0 does not wrap onto the browse page. It searches back from the page
            // before tbsBrowse for a visible tab; with a hidden UDF page at 1, for example, the
            // search lands on page 0 and the window stays there.
            if (editing && pgHead->ActivePageIndex() == 0) {
                target = nullptr;
                for (int k = tbsBrowse->PageIndex() - 1; k >= 0 && !target; --k)
                    if (pgHead->Pages(k)->TabVisible()) target = pgHead->Pages(k);
            }
            if (target) pgHead->ChangeActivePage(target);
            // The key is consumed even when there was no page to change to.
            key = 0;
            return;
        }
        if ((ctrl && !shift.Contains(S::ssShift) && key == VK_TAB) || (ctrl && key == VK_NEXT)) {
            // While editing the browse page is never next: the round starts again at page 0.
            TTabSheet* next = pgHead->FindNextPage(pgHead->ActivePage(), true, true);
            // While editing, an answer that is missing, is the browse page or wrapped back to an
            // index at or below the current one is replaced by page 0.
            if (editing && (!next || next == tbsBrowse || next->PageIndex() <= pgHead->ActivePageIndex()))
                next = pgHead->Pages(0);
            if (next) pgHead->ChangeActivePage(next);
            key = 0;
            return;
        }
        // Enter in the grid on the browse page opens page 0 and applies the page rights.
        if (key == VK_RETURN && InsideGrid(ActiveControl()) && pgHead->ActivePage() == tbsBrowse) {
            pgHead->SetActivePageIndex(0);
            ApplyPageRights(true);
            key = 0;
            return;
        }
    }
    TfrmBase::FormKeyDown(sender, key, shift);
}

void TfrmSingle::FormKeyPress(TObject* sender, char32_t& key) {
    TWinControl* control = ActiveControl();
    const TdmBase* dm = BaseData();
    if (!control || !dm) {
        TfrmRadical::FormKeyPress(sender, key);
        return;
    }
    // + * and / on a numeric field open the calculator for that control and are not typed. Any
    // other control types them as usual.
    if (key == U'+' || key == U'*' || key == U'/') {
        if (NumericField(ControlField(control))) {
            key = 0;
            RunCalculator(control);
            return;
        }
    }
    // Enter is handled here only outside memos, and only while cdsMain is open and not browsing.
    if (key == U'\r' && !dynamic_cast<TMemo*>(control) && !dynamic_cast<TDBMemo*>(control) && dm->cdsMain->Active() &&
        dm->cdsMain->State() != TDataSetState::dsBrowse) {
        key = 0;
        // Matches the control's name in PageLastControls without regard to case; a null control
        // never matches.
        auto named = [this](const TControl* c) {
            for (const std::string& name : PageLastControls)
                if (c && SameText(name, c->Name())) return true;
            return false;
        };
        // Moves to the next page and selects the first tab stop on it. On the last page GoToPage
        // ignores the index, so the selection stays on the current page.
        auto nextPage = [this] {
            const int next = pgHead->ActivePageIndex() + 1;
            GoToPage(next);
            if (TTabSheet* page = pgHead->ActivePage()) page->SelectNext(nullptr, true, true);
        };
        TControl* group = RadioGroupOf(control);
        // A radio group takes the focus through its buttons: a button of the
        // last control's group is on the last control.
        if (control == LastControl || (group && group == LastControl)) {
            // Enter on the last control saves instead of moving on.
            SaveRecord();
        } else if (named(control)) {
            nextPage();
        } else if (group) {
            // A group listed in PageLastControls moves to the next page; otherwise focus moves to
            // the next control.
            if (named(group)) nextPage();
            else SelectNext(control, true, true);
        } else {
            // The base handler receives its own copy of Enter. The key itself stays 0 on every
            // path.
            char32_t enter = U'\r';
            TfrmRadical::FormKeyPress(sender, enter);
        }
        return;
    }
    TfrmRadical::FormKeyPress(sender, key);
}

// ---- commands ----

bool TfrmSingle::AddRecord(bool newSeries) {
    TdmSingle* dm = SingleData();
    // Kept values are cleared only for a new series. SaveRecord's KeepOnAdd path calls
    // AddRecord(false), which keeps them.
    if (newSeries && dm) dm->ClearKeptValues();
    pgHead->SetActivePageIndex(0);
    const bool result = TfrmBase::AddRecord(newSeries);
    // Focus goes to the first add control only if it can take it.
    if (FirstAddControl && FirstAddControl->CanFocus()) FirstAddControl->SetFocus();
    return result;
}

bool TfrmSingle::EditRecord() {
    // Editing starts on page 0 when FocusPageOne is set or the browse page is showing.
    if (FocusPageOne || pgHead->ActivePage() == tbsBrowse) pgHead->SetActivePageIndex(0);
    if (ColorManage && ColorFilter().Reset) {
        try {
            ColorFilter().Reset(*this);
        } catch (const std::exception&) {
            // The highlighting is cosmetic; editing goes on without it.
        }
    }
    const bool result = TfrmBase::EditRecord();
    if (FirstEditControl && FirstEditControl->CanFocus()) FirstEditControl->SetFocus();
    return result;
}

bool TfrmSingle::SaveRecord() {
    TdmSingle* dm = SingleData();
    if (!dm) return false;
    TClientDataSet* main = dm->cdsMain;
    // Whether this is an insert is read before posting, because Post and SaveData can change the
    // state. State 2 is treated as an insert.
    const bool inserting = EditState() == 2;
    bool result = false;
    try {
        if (Editing()) main->Post();
        if (inserting) dm->BeforeSaveNew();
        // The steps are post if the dataset is editing, then BeforeSaveNew for inserts, then
        // SaveData.
        result = dm->SaveData(main);
    } catch (const EAbort&) {
        // A check refused the record and has told the user why.
        SaveFailed = true;
        // On EAbort the record is neither re-opened nor reported, because the check has already
        // spoken to the user.
        return false;
    } catch (const std::exception& e) {
        // Other failures are logged and then take the failure path below.
        WriteAlertLog("SingleCF-SaveRecord", e.what(), "D");
        result = false;
    }
    if (result) {
        // With passed values, the window closes after saving unless the save came from the close
        // question.
        if (PassedValues) {
            SetEditState(0);
            // Saving on the way out (the close question's Yes): that close goes on by itself.
            if (!closeAsked_) Close();
        } else if (KeepOnAdd && inserting) {
            AddRecord(false);
        } else {
            SetEditState(0);
        }
    } else {
        // On failure a message is shown and the dataset returns to edit so the user can correct
        // the record.
        Brokers()->ShowMessageByCode("E", "000008");
        if (main->Active() && !Editing()) main->Edit();
    }
    SaveFailed = !result;
    return result;
}

bool TfrmSingle::CancelRecord(bool ask) {
    const bool confirmed = TfrmBase::CancelRecord(ask);
    // The browse filter is reset to "1=1" only when the cancel was confirmed. The record colour is
    // reapplied either way.
    if (confirmed) CurrentWhere = "1=1";
    if (TdmSingle* dm = SingleData()) dm->ApplyRecordColour();
    return confirmed;
}

void TfrmSingle::miOKClick(TObject*) { SaveRecord(); }

void TfrmSingle::miCancelClick(TObject*) { CancelRecord(true); }

bool TfrmSingle::QueryRecords() {
    if (QueryModel) {
        // The top-row limit comes from system parameter SYS151 before the dialog runs.
        QueryModel->SetTopRowsFromSysValue(Brokers()->GetSysParam("SYS151"));
        const TQBEModel::TResult answer = QueryModel->Execute();
        // Only an accepted dialog reloads the data. The browse page and grid focus follow in every
        // case, and the result is always true.
        if (answer.Accepted) LoadQueryResult(answer.Where, answer.Order, QueryModel->GetTopRows());
    }
    pgHead->SetActivePage(tbsBrowse);
    FocusGrid();
    return true;
}

void TfrmSingle::LoadQueryResult(const std::string& condition, const std::string& order, int topRows) {
    TdmSingle* dm = SingleData();
    if (!dm) return;
    try {
        THourGlass hourGlass;
        // Only SqlType 0 sends the top-row count to the server before opening.
        if (SqlType == 0) dm->AppServer.Call("SetTopRow", Variant(topRows));
        OpenMain(dm->cdsMain, TranslateCondition(condition), order);
        SetEditState(0);
    } catch (const EAbort&) {
        // EAbort passes through untouched. Other errors are shown as an error dialog plus a
        // warning, and the earlier edit state stays.
        throw;
    } catch (const std::exception& e) {
        MsgDlg(ProgramToUI(Variant(std::string(e.what()))).AsString(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        Brokers()->ShowMessageByCode("W", "000001", {}, false);
    }
}

void TfrmSingle::BuildSchemeMenu() {
    // The query button first goes back to a plain button. It becomes a drop-down only when the
    // scheme table loads and holds rows.
    mnCondition->Items()->Clear();
    btnQuery->SetStyle(TToolButtonStyle::tbsButton);
    btnQuery->SetDropdownMenu(nullptr);
    TdmSingle* dm = SingleData();
    if (!dm || !dm->AppServer.IsDispatch()) return;
    TClientDataSet* schemes = dm->cdsSaveCondition;
    try {
        // A load failure is logged, and the query button stays plain.
        dm->AppServer.Call("LoadTable", Variant::ArrayOf({Variant(Brokers()->UserID), Variant(Brokers()->ProgramID)}));
        schemes->Close();
        schemes->Open();
    } catch (const std::exception& e) {
        WriteAlertLog("SingleCF-Schemes", e.what(), "D");
        return;
    }
    if (schemes->IsEmpty()) return;
    btnQuery->SetStyle(TToolButtonStyle::tbsDropDown);
    btnQuery->SetDropdownMenu(mnCondition);
    int index = 0;
    // Items are named mnu0, mnu1 and so on. Captions are converted from database to interface
    // text, and RunSavedScheme converts them back to find the row.
    for (schemes->First(); !schemes->Eof(); schemes->Next()) {
        auto* item = new TMenuItem(this);
        item->SetName("mnu" + std::to_string(index++));
        item->SetCaption(DBToUI(Variant(schemes->FieldByName("NCONDITION")->Text())).AsString());
        item->OnClick = [this, item](TObject*) { RunSavedScheme(item); };
        mnCondition->Items()->Add(item);
    }
    ArrangeToolButtons(ToolBar1);
}

void TfrmSingle::RunSavedScheme(TMenuItem* item) {
    TdmSingle* dm = SingleData();
    if (!item || !dm || !QueryModel) return;
    TClientDataSet* schemes = dm->cdsSaveCondition;
    const std::string name = UIToProgram(Variant(item->Caption())).AsString();
    // A scheme not found under this caption, user and program is ignored silently.
    if (!schemes->Active() ||
        !schemes->Locate("NCONDITION;CREATOR;PROGRAMME",
                         Variant::ArrayOf({Variant(name), Variant(Brokers()->UserID), Variant(Brokers()->ProgramID)})))
        return;
    if (!SchemeRestorer()) return;
    // The restorer receives the saved page number and condition text. The scheme is then applied
    // and loaded like an accepted query.
    SchemeRestorer()(*QueryModel, static_cast<int>(schemes->FieldByName("ActivePage")->Value().AsInteger()),
                     schemes->FieldByName("VCONDITION")->Text());
    const TQBEModel::TResult answer = QueryModel->ApplyScheme();
    LoadQueryResult(answer.Where, answer.Order, QueryModel->GetTopRows());
    pgHead->SetActivePage(tbsBrowse);
    FocusGrid();
}

// ---- required fields ----

bool TfrmSingle::CheckRequired(TDataSet* dataSet) {
    const TdmBase* dm = BaseData();
    // For cdsMain the key fields are checked as required before the base check runs. A failure
    // stops there. Other datasets go straight to the base.
    if (dm && dataSet == dm->cdsMain && !CheckRequiredFields(dataSet, "cdsMain:" + dm->KeyFields())) return false;
    return TfrmBase::CheckRequired(dataSet);
}

// ---- the grid ----

bool TfrmSingle::OnSelectColumn() const {
    const TdmSingle* dm = SingleData();
    // False when the data module has no select field, so the grid never treats a null field as the
    // select column.
    return dm && dm->SelectField() && gdHead->SelectedField() == dm->SelectField();
}

void TfrmSingle::gdHeadCalcTitleAttributes(TObject*, const std::string& fieldName, TFont*, TBrush* brush,
                                           TAlignment&) {
    // Key-field titles get the same cyan as their controls in ColourRequiredFields.
    if (const TdmBase* dm = BaseData(); dm && InList(dm->KeyFields(), fieldName)) brush->SetColor(RGB(0, 200, 200));
}

void TfrmSingle::gdHeadCalcCellColors(TObject*, TField* field, TGridDrawState, bool, TFont* font, TBrush* brush) {
    // The font is reset first, so only the cases below change it.
    font->SetColor(clBlack);
    font->SetStyle({});
    if (!field) return;
    // Link fields are drawn blue and underlined only in browse state. The colour filter runs last
    // and may override them.
    if (EditState() == 0 && IsLinkField(field)) {
        font->SetColor(clBlue);
        font->SetStyle({TFontStyle::fsUnderline});
    }
    const TdmBase* dm = BaseData();
    if (ColorManage && dm && dm->cdsMainColor->Active() && ColorFilter().CellColors)
        ColorFilter().CellColors(*this, field, font, brush);
}

void TfrmSingle::gdHeadTitleButtonClick(TObject*, const std::string& fieldName) {
    TdmSingle* dm = SingleData();
    if (!dm) return;
    TField* field = dm->cdsMain->FindField(fieldName);
    // Clicking the select column's title never sorts. Any other name goes to SortByField,
    // including one whose field was not found (nullptr).
    if (field && field == dm->SelectField()) return;
    dm->SortByField(field);
}

void TfrmSingle::gdHeadCalcTitleImage(TObject*, TField* field, TwwTitleImageAttributes& attributes) {
    const TdmSingle* dm = SingleData();
    if (!dm || !field || field != dm->SortField()) return;
    // Only the sort column shows an arrow: 0 for ascending and 1 for descending, in SortMapList's
    // order.
    attributes.ImageIndex = dm->SortDescending() ? 1 : 0;
}

void TfrmSingle::gdHeadDblClick(TObject*) {
    // A double click on the select column toggles the selection; anywhere else it opens page 0.
    if (OnSelectColumn()) {
        ToggleCurrentSelection();
        return;
    }
    pgHead->SetActivePageIndex(0);
}

void TfrmSingle::gdHeadKeyDown(TObject*, uint16_t& key, TShiftState shift) {
    // Space on the select column toggles the selection, and the commands are refreshed so the
    // batch menu reflects it.
    if (key == VK_SPACE && OnSelectColumn()) {
        key = 0;
        ToggleCurrentSelection();
        ApplyCommandFlags();
    }
    // In browse state, holding Ctrl while a link hint is shown turns the cursor into a hand.
    if (EditState() == 0 && shift.Contains(TShiftStateItem::ssCtrl) && linkHintShown_) gdHead->SetCursor(crHandPoint);
}

// Only the select column can be edited, so its selection can be toggled while every other column
// stays read-only.
void TfrmSingle::gdHeadColEnter(TObject*) { gdHead->SetReadOnly(!OnSelectColumn()); }

// ---- what the data module asks ----

void TfrmSingle::RefreshColorData(bool added) {
    // After an add, only the current record's colour data is opened; otherwise the data is
    // reopened with the current filter and order.
    if (added)
        OpenColorDataForCurrent();
    else
        OpenColorData(CurrentWhere, CurrentOrder);
}

void TfrmSingle::ClearRecordColours() {
    // Does nothing when the colour filter has no hook for this.
    if (ColorFilter().ClearRecord) ColorFilter().ClearRecord(*this);
}

void TfrmSingle::TakeRecordColours(TDataSet* colorData) {
    if (ColorFilter().TakeRecord) ColorFilter().TakeRecord(*this, colorData);
}

void TfrmSingle::ApplyFieldDefaults() { UserSettings().ApplyDefaultTexts(this); }

bool TfrmSingle::BrowseRecordSelected() const { return gdHead->IsSelected(); }

void TfrmSingle::RefreshBrowseLayout() { gdHead->Invalidate(); }

// Sorting is allowed only in browse state.
bool TfrmSingle::SortAllowed() const { return EditState() == 0; }

// ---- import ----

void TfrmSingle::ImportRecords(const std::string& documentText) {
    TdmSingle* dm = SingleData();
    if (!dm) return;
    auto report = [this](const std::string& text) {
        Brokers()->ShowMessageByCode("E", "000032", {Variant(ProgramToUI(Variant(text)).AsString())});
    };
    // A report text from the interface language's file (program text, so the
    // report converts it once), with its arguments.
    auto message = [this](const char* key, const char* chinese, const std::vector<Variant>& args) {
        std::string format;
        GetLangText("TfrmSingle", key, format, false, chinese);
        return FormatMessage(format, args);
    };
    // Whatever happens to a document that was handed over, the window closes after showing.
    ImportDone = !Trim(documentText).empty();
    // Switching off KeepOnAdd stops SaveRecord from starting a new insert after each imported
    // record.
    KeepOnAdd = false;
    TImportDocument document;
    try {
        // A document that cannot be parsed is reported and nothing is added.
        document = ParseImportDocument(documentText);
    } catch (const EImportError& e) {
        report(e.Message());
        return;
    }

    TClientDataSet* main = dm->cdsMain;
    // The body dataset is looked up by the name cdsBody1 and may be null. Any body field in the
    // document then fails the check below.
    auto* body = dynamic_cast<TDataSet*>(dm->FindComponent("cdsBody1"));
    // Every named field must exist before anything is added.
    for (const std::string& name : document.HeadFields)
        if (!main->FindField(name)) {
            report(message("sImportHeadField", "导入文档的表头栏位%s不存在", {Variant(name)}));
            return;
        }
    for (const std::string& name : document.BodyFields)
        if (!body || !body->FindField(name)) {
            report(message("sImportBodyField", "导入文档的表身栏位%s不存在", {Variant(name)}));
            return;
        }
    // A value longer than its field would be cut by the field: refuse it instead.
    auto checkLength = [&message](TDataSet* dataSet, const TImportValues& values) -> std::string {
        for (const auto& [name, value] : values) {
            const TField* field = dataSet->FindField(name);
            // Only string fields with a positive size are checked, counting characters in UTF-8.
            // Size 10 with an 11-character value, for example, is refused.
            if (field && field->DataType() == TFieldType::ftString && field->Size() > 0 &&
                Utf8Length(value) > static_cast<size_t>(field->Size()))
                return message("sImportTooLong", "栏位%s的值超过%d个字符", {Variant(name), Variant(field->Size())});
        }
        return {};
    };
    auto assign = [](TDataSet* dataSet, const TImportValues& values) {
        for (const auto& [name, value] : values) SetFieldValue(dataSet->FindField(name), value, false);
    };

    int saved = 0;
    // Lengths are checked for the head and every body row before AddRecord, so a refused record
    // never opens an insert.
    for (size_t r = 0; r < document.Records.size(); ++r) {
        const TImportRecord& record = document.Records[r];
        std::string problem = checkLength(main, record.Head);
        for (size_t b = 0; problem.empty() && b < record.Body.size(); ++b) problem = checkLength(body, record.Body[b]);
        bool ok = problem.empty();
        if (ok) {
            try {
                // Each record starts a new series, which opens page 0 and clears the kept values.
                AddRecord(true);
                assign(main, record.Head);
                // Without body fields the body rows carry nothing to store.
                if (!document.BodyFields.empty())
                    for (const TImportValues& row : record.Body) {
                        body->Append();
                        assign(body, row);
                        body->Post();
                    }
                // Without PassedValues or KeepOnAdd, a successful save just returns the window to
                // state 0.
                ok = SaveRecord();
                if (!ok) problem = message("sImportSaveFailed", "保存失败", {});
            } catch (const EAbort&) {
                ok = false;
                problem = message("sImportCheckFailed", "资料检查未通过", {});
            } catch (const std::exception& e) {
                ok = false;
                problem = e.what();
            }
        }
        if (!ok) {
            // Nothing of the failed record stays behind.
            if (Editing()) main->Cancel();
            main->CancelUpdates();
            SetEditState(0);
            // The record number is 1-based. If the third record fails after two were saved, for
            // example, the report names record 3 and 2 saved.
            report(message("sImportRecordFailed", "第%d笔资料导入失败: %s; 已保存%d笔",
                           {Variant(static_cast<int64_t>(r + 1)), Variant(problem), Variant(saved)}));
            return;
        }
        ++saved;
    }
}
