/*
 * Builds the base record window in code and drives its record commands against the main client
 * dataset cdsMain of the TdmBase data module. The constructor creates the status bar, tool bar and
 * menu through DefineWindow. Buttons and menu items call the same handlers, which lead to
 * AddRecord, EditRecord, DeleteRecord and CancelRecord. Numbered user rights become CanAdd,
 * CanQuery, CanEdit, CanDelete and CanPrint, set per record by UpdateRecordRights when right 31 is
 * held. ApplyCommandFlags combines them with the dataset state, the CommandFlags bits and the
 * ControlRights list, and every SetEditState reruns it through ShowState. editState_ (0 browse, 1
 * edit, 2 insert) gates the required-field checks, the close and Esc questions and the field
 * popups, and opening cdsMain through OpenMain also opens the colour dataset with the same
 * condition.
 */
#include "src/forms/BaseCF.h"

#include <algorithm>
#include <vector>

#include "platform/classes/PropertyAccess.h"
#include "platform/core/Automation.h"
#include "platform/core/Desktop.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/GlyphStore.h"
#include "src/controls/QvnEdit.h"
#include "src/data/KnlBase.h"
#include "src/data/KnlRadical.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/lib/SqlLiteral.h"
#include "src/query/QvQBE.h"
#include "src/query/QvSearch.h"
#include "src/server/MT_Doc.h"
#include "src/server/UserSettings.h"

// The parent's class info is linked in, so type queries see TfrmBase as a TfrmRadical. The
// function-local static is built once, on the first call.
const TClassInfo& TfrmBase::StaticClass() {
    // Abstract (saving belongs to the subclass): no factory.
    static const TClassInfo info("TfrmBase", &TfrmRadical::StaticClass());
    return info;
}

namespace {

// Holds the find-dialog runner, which starts as RunFindDialog. SetSearchDialog replaces it and
// mnSearchClick calls it. As a function-local static it is constructed on first use, so it can be
// set before any window exists.
TSearchDialogRun& SearchDialogRun() {
    static TSearchDialogRun run = RunFindDialog;
    return run;
}

// Holds how ViewDocument opens a checked-out file. SetDocumentOpener is the only other writer and
// puts OpenWithDesktop back when given an empty function, so calling it never meets an empty
// std::function.
std::function<void(const std::string&)>& DocumentOpener() {
    static std::function<void(const std::string&)> open = OpenWithDesktop;
    return open;
}

// Returns the pointer it was given, so one expression in the constructor's initialiser list can
// both create a component and name it.
template <typename T>
T* Named(T* component, const char* name) {
    component->SetName(name);
    return component;
}

// One entry of a field-list text: a dataset name and its field names.
struct TFieldListEntry {
    std::string DataSet;
    std::vector<std::string> Fields;
};

// "ds:f1,f2;ds2:f3" read entry by entry (trimmed); entries without a dataset
// or without fields are left out, empty field names dropped.
std::vector<TFieldListEntry> ReadFieldList(const std::string& text) {
    // Example: " cdsMain: MB001, ,MB002 ; bad ; :X" yields a single entry, cdsMain with MB001 and
    // MB002. "bad" has no colon and ":X" has no dataset. Only the first colon splits an item, so
    // any later colon stays inside a field name.
    std::vector<TFieldListEntry> entries;
    for (const std::string& raw : SplitString(text, ';')) {
        const std::string item = Trim(raw);
        const size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        TFieldListEntry entry{Trim(item.substr(0, colon)), {}};
        for (const std::string& name : SplitString(item.substr(colon + 1), ','))
            if (!Trim(name).empty()) entry.Fields.push_back(Trim(name));
        if (!entry.DataSet.empty() && !entry.Fields.empty()) entries.push_back(std::move(entry));
    }
    return entries;
}

// The match is case-insensitive and the first matching entry wins. The pointer refers into
// `entries`, so the vector must outlive it and stay unchanged.
const TFieldListEntry* FindEntry(const std::vector<TFieldListEntry>& entries, const std::string& dataSet) {
    for (const TFieldListEntry& entry : entries)
        if (SameText(entry.DataSet, dataSet)) return &entry;
    return nullptr;
}

// The short hint: the hint up to its first "|".
std::string ShortHint(const std::string& hint) { return hint.substr(0, hint.find('|')); }

// The value of a key field as an SQL literal: numeric fields plainly (when the
// text really is a number), everything else quoted.
std::string KeyLiteral(const TField* field) {
    // Example: an ftInteger field reading "12" gives 12, while a string field reading "12" gives
    // the quoted literal. When IsSqlNumber rejects the text of a numeric field, the break lets it
    // fall through to quoting as well.
    const std::string text = field->AsString();
    switch (field->DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftFloat:
        case TFieldType::ftBytes:
            if (IsSqlNumber(text)) return text;
            break;
        default:
            break;
    }
    return QuotedStr(text);
}

// The text of `format` with its first "%s" replaced by `value`.
// A text of the find dialog from the interface language's file, else the
// window's own.
std::string SearchDialogText(const char* key, const std::string& text) {
    // The find dialog's texts are read from the "TfrmSearchDlg" section for the client design
    // type. `text` is the fallback when the language file has no entry.
    return ReadLangMessage(TDesignType::dtClient, "TfrmSearchDlg", key, text);
}

// Example: format "Not found: %s" with value "abc" gives "Not found: abc". A format without "%s"
// comes back unchanged. Only the first "%s" is replaced, and a "%s" inside the value is not
// expanded again.
std::string FormatOne(const std::string& format, const std::string& value) {
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + value + format.substr(at + 2);
}

}  // namespace

// An empty runner makes mnSearchClick return without doing anything, because it tests the runner
// before calling it.
void SetSearchDialog(TSearchDialogRun run) { SearchDialogRun() = std::move(run); }

// The dialog is created once, owned by the window and found again by its name on later calls. All
// settings and handlers are applied again on every run, so changes to window.SearchDialog and a
// different grid take effect each time.
void RunFindDialog(TfrmBase& window, TwwDBGrid* grid) {
    auto* dialog = dynamic_cast<TqvSearchDialog*>(window.FindComponent("qvSearchDialog1"));
    // The dialog and its TQvUserIntl companion are created and linked together only on this first
    // call.
    if (!dialog) {
        dialog = new TqvSearchDialog(&window);
        dialog->SetName("qvSearchDialog1");
        auto* intl = new TQvUserIntl(&window);
        intl->SetName("QvUserIntl1");
        SetupRecordWindowSearch(*dialog, *intl);
    }
    const TSearchDialogSettings& s = window.SearchDialog;
    dialog->SetCaption(SearchDialogText("sCaption", s.Caption));
    dialog->SetCaseSensitive(s.CaseSensitive);
    dialog->SetDirection(s.Forward ? TSearchDirection::sdForward : TSearchDirection::sdBackward);
    dialog->SetOrigin(s.FromCursor ? TSearchOrigin::soFromCursor : TSearchOrigin::soFromBeginning);
    dialog->SetSortFields(s.SortByFieldName ? TSearchSortFields::sfSortByFieldName : TSearchSortFields::sfSortByFieldNo);
    dialog->SetShowMessages(s.ShowMessages);
    dialog->Messages()->SetSearchedTextBlank(SearchDialogText("SearchedTextBlank", s.SearchedTextBlank));
    dialog->Messages()->SetSearchedTextNotFound(SearchDialogText("SearchedTextNotFound", s.SearchedTextNotFound));
    dialog->SetSearchGrid(grid);
    // The handler preselects the field the grid had selected, as qvSearchDialog1InitDialog reports
    // it. It also converts the dialog's font and captions.
    dialog->OnInitDialog = [&window, grid](TqvSearchDialog*, TfrmSearchDlg* form) {
        form->SelectField(window.qvSearchDialog1InitDialog(form, grid));
    };
    dialog->OnSelectField = [&window, grid](TqvSearchDialog*, TfrmSearchDlg*, const std::string& fieldName,
                                            const std::string&) { window.qvSearchDialog1SelectField(grid, fieldName); };
    // A refused text ends the Next action silently: the window has said why.
    dialog->BeforeSearch = [&window](TqvSearchDialog*, TfrmSearchDlg* form) {
        if (!window.qvSearchDialog1BeforeSearch(form->cbbText->Text())) throw EAbort("");
    };
    // `found` goes to the window, which reports a failed search with the searched text.
    dialog->AfterSearch = [&window](TqvSearchDialog*, TfrmSearchDlg* form, bool& found) {
        window.qvSearchDialog1AfterSearch(form->cbbText->Text(), found);
    };
    dialog->Execute();
}


// An empty function restores the desktop opener instead of storing an empty function.
void SetDocumentOpener(std::function<void(const std::string& path)> open) {
    DocumentOpener() = open ? std::move(open) : OpenWithDesktop;
}

// ---- the window definition ----

TfrmBase::TfrmBase(TComponent* owner)
    : TfrmRadical(owner),
      Status(Named(new TStatusBar(this), "Status")),
      ImageList1(Named(new TImageList(this), "ImageList1")),
      ToolBar1(Named(new TToolBar(this), "ToolBar1")),
      btnAdd(Named(new TToolButton(this), "btnAdd")),
      btnQuery(Named(new TToolButton(this), "btnQuery")),
      btnEdit(Named(new TToolButton(this), "btnEdit")),
      btnDelete(Named(new TToolButton(this), "btnDelete")),
      btnPrint(Named(new TToolButton(this), "btnPrint")),
      ToolButton6(Named(new TToolButton(this), "ToolButton6")),
      btnFirst(Named(new TToolButton(this), "btnFirst")),
      btnPrior(Named(new TToolButton(this), "btnPrior")),
      btnNext(Named(new TToolButton(this), "btnNext")),
      btnLast(Named(new TToolButton(this), "btnLast")),
      btnReFresh(Named(new TToolButton(this), "btnReFresh")),
      ToolButton12(Named(new TToolButton(this), "ToolButton12")),
      MainMenu(Named(new TMainMenu(this), "MainMenu")),
      MenuItem1(Named(new TMenuItem(this), "MenuItem1")),
      miAdd(Named(new TMenuItem(this), "miAdd")),
      miQuery(Named(new TMenuItem(this), "miQuery")),
      miEdit(Named(new TMenuItem(this), "miEdit")),
      miDelete(Named(new TMenuItem(this), "miDelete")),
      miViewItem(Named(new TMenuItem(this), "miViewItem")),
      miFirst(Named(new TMenuItem(this), "miFirst")),
      miPrior(Named(new TMenuItem(this), "miPrior")),
      miNext(Named(new TMenuItem(this), "miNext")),
      miLast(Named(new TMenuItem(this), "miLast")),
      NG(Named(new TMenuItem(this), "NG")),
      MenuItem11(Named(new TMenuItem(this), "MenuItem11")),
      miToolBar(Named(new TMenuItem(this), "miToolBar")),
      miManager(Named(new TMenuItem(this), "miManager")),
      mnSearch(Named(new TMenuItem(this), "mnSearch")),
      MenuItem16(Named(new TMenuItem(this), "MenuItem16")),
      miExit(Named(new TMenuItem(this), "miExit")) {
    // DefineWindow runs only after the initialiser list has created every member component, so all
    // the pointers it uses are set.
    DefineWindow();
    // The form events are routed to this window's handlers. Each handler first calls the
    // TfrmRadical handler of the same name where one exists.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

TfrmBase::~TfrmBase() = default;

void TfrmBase::DefineWindow() {
    // Status bar: state, free text, record count label, position, server.
    Status->SetParent(this);
    Status->SetAlign(TAlign::alBottom);
    // The order of this table fixes the panel indices used elsewhere: 0 shows the edit state
    // (ShowState), 3 the "position/count" text (ShowRecordPosition) and 4 the server address
    // (LoadUserRights).
    const std::pair<const char*, int> panels[] = {
        {"浏览", 40}, {"", 400}, {"单据笔数", 50}, {"0/0", 50}, {"", 60}};
    for (const auto& [text, width] : panels) {
        TStatusPanel* panel = Status->Panels()->Add();
        panel->SetText(text);
        panel->SetWidth(width);
    }

    // Tool bar: every button runs its menu item.
    ImageList1->SetWidth(18);
    ImageList1->SetHeight(18);
    // A missing image resource raises EInvalidGraphic. It is only logged, so the window still
    // opens with buttons that have no images.
    try {
        AddToolBarImages(*ImageList1);
    } catch (const EInvalidGraphic& e) {
        // Without the icon theme the buttons still work by their hints.
        WriteAlertLog("BaseCF", e.Message(), "D");
    }
    ToolBar1->SetParent(this);
    ToolBar1->SetAlign(TAlign::alTop);
    ToolBar1->SetFlat(true);
    ToolBar1->SetButtonWidth(25);
    ToolBar1->SetButtonHeight(25);
    ToolBar1->SetImages(ImageList1);
    ToolBar1->SetShowHint(true);

    // Menu: 资料, 功能, 退出.
    MainMenu->SetOwnerDraw(true);
    SetMenu(MainMenu);
    // Sets the caption, shortcut and click handler, then appends the item to `parent`, so the
    // calls below build the menu in reading order.
    auto item = [](TMenuItem* parent, TMenuItem* menuItem, const char* caption, TShortCut shortCut,
                   TNotifyEvent onClick) {
        menuItem->SetCaption(caption);
        menuItem->SetShortCut(shortCut);
        menuItem->OnClick = std::move(onClick);
        parent->Add(menuItem);
    };
    using S = TShiftStateItem;
    const TShiftState none{}, ctrl{S::ssCtrl};
    item(MainMenu->Items(), MenuItem1, "资料(&D)", 0, {});
    item(MenuItem1, miAdd, "新增(&A)", ShortCut(VK_F5, none), [this](TObject* s) { miAddClick(s); });
    item(MenuItem1, miQuery, "查询(&Q)", ShortCut(VK_F6, none), [this](TObject* s) { miQueryClick(s); });
    item(MenuItem1, miEdit, "更改(&E)", ShortCut(VK_F7, none), [this](TObject* s) { miEditClick(s); });
    item(MenuItem1, miDelete, "删除(&D)", ShortCut(VK_F8, none), [this](TObject* s) { miDeleteClick(s); });
    item(MenuItem1, miViewItem, "查看文档(&V)", ShortCut(VK_F10, none), [this](TObject* s) { miViewItemClick(s); });
    // The item stays hidden until ApplyCommandFlags finds records together with a DocumentField.
    miViewItem->SetVisible(false);
    item(MenuItem1, miFirst, "第一个(&F)", ShortCut('H', ctrl), [this](TObject* s) { miFirstClick(s); });
    item(MenuItem1, miPrior, "上一个(&P)", 0, [this](TObject* s) { miPriorClick(s); });
    item(MenuItem1, miNext, "下一个(&N)", 0, [this](TObject* s) { miNextClick(s); });
    item(MenuItem1, miLast, "最后一个(&L)", ShortCut('E', ctrl), [this](TObject* s) { miLastClick(s); });
    item(MenuItem1, NG, "保存视图(&G)", 0, [this](TObject* s) { NGClick(s); });
    // Clicking the 功能 menu itself refreshes mnSearch, which is enabled only while a grid holds the
    // focus, so the menu opens with a current state.
    item(MainMenu->Items(), MenuItem11, "功能(&F)", 0, [this](TObject* s) { MenuItem11Click(s); });
    item(MenuItem11, miToolBar, "工具栏(&S)", ShortCut('S', ctrl), [this](TObject* s) { miToolBarClick(s); });
    // The tool bar starts out visible; miToolBarClick toggles the check mark and the tool bar's
    // visibility together.
    miToolBar->SetChecked(true);
    item(MenuItem11, miManager, "管理字段(&M)", ShortCut('M', ctrl), [this](TObject* s) { miManagerClick(s); });
    item(MenuItem11, mnSearch, "快速定位(&F)", ShortCut('F', ctrl), [this](TObject* s) { mnSearchClick(s); });
    item(MainMenu->Items(), MenuItem16, "退出(&X)", 0, {});
    item(MenuItem16, miExit, "退出(&X)", 0, [this](TObject* s) { miExitClick(s); });

    // The buttons run the same handlers as their menu items (not the items
    // themselves: a button that ControlRights switches on works even where its
    // menu item is off).
    struct TButtonDef {
        // Each button in the table below gets its hint, image index and click handler from one
        // row.
        TToolButton* Button;
        const char* Hint;
        // An image of -1 marks the row as a separator.
        int Image;
        TNotifyEvent OnClick;
    };
    // btnPrint has no menu item and calls PrintRecord directly. btnReFresh gets no click handler.
    const TButtonDef buttons[] = {
        {btnAdd, "新增", 0, [this](TObject* s) { miAddClick(s); }},
        {btnQuery, "查询", 1, [this](TObject* s) { miQueryClick(s); }},
        {btnEdit, "更改", 2, [this](TObject* s) { miEditClick(s); }},
        {btnDelete, "删除", 3, [this](TObject* s) { miDeleteClick(s); }},
        {btnPrint, "打印", 4, [this](TObject*) { PrintRecord(); }},
        {ToolButton6, "", -1, {}},
        {btnFirst, "第一个", 5, [this](TObject* s) { miFirstClick(s); }},
        {btnPrior, "上一个", 6, [this](TObject* s) { miPriorClick(s); }},
        {btnNext, "下一个", 7, [this](TObject* s) { miNextClick(s); }},
        {btnLast, "最后一个", 8, [this](TObject* s) { miLastClick(s); }},
        {btnReFresh, "重取", 9, {}},
        {ToolButton12, "", -1, {}},
    };
    // Separators receive only their style and skip the hint, image and handler.
    for (const TButtonDef& def : buttons) {
        def.Button->SetParent(ToolBar1);
        if (def.Image < 0) {
            def.Button->SetStyle(TToolButtonStyle::tbsSeparator);
            continue;
        }
        def.Button->SetHint(def.Hint);
        def.Button->SetImageIndex(def.Image);
        def.Button->OnClick = def.OnClick;
    }
    // btnAdd starts disabled; ApplyCommandFlags sets its real state later.
    btnAdd->SetEnabled(false);
}

// Returns null when there is no data module or it is not a TdmBase, so callers test the result
// before using it.
TdmBase* TfrmBase::BaseData() const { return dynamic_cast<TdmBase*>(DataModule); }

// ---- rights ----

void TfrmBase::ApplyRightsToCommands() {
    // Right 37 grants query and right 36 grants add. Without right 31 the fixed rights 38, 39 and
    // 42 decide edit, delete and print for all records. With right 31 those three flags are left
    // as UpdateRecordRights last set them for the current record.
    CanQuery = HasRight(37);
    CanAdd = HasRight(36);
    if (!HasRight(31)) {
        CanEdit = HasRight(38);
        CanDelete = HasRight(39);
        CanPrint = HasRight(42);
    }
    ApplyCommandFlags();
}

// Rights over the current record when they follow its owner (right 31):
//   CREATOR empty or the user              38 edit, 39 delete, 42 print
//   USR_GROUP listed in GroupList           47, 48, 51
//   ('G' or "G")
//   anybody else's                          54, 55, 58
void TfrmBase::UpdateRecordRights(TDataSet* dataSet) {
    // A null `dataSet` means the main dataset.
    TdmBase* dm = BaseData();
    TDataSet* records = dataSet ? dataSet : (dm ? dm->cdsMain : nullptr);
    if (HasRight(31) && records && records->Active()) {
        const TField* creator = records->FindField("CREATOR");
        const TField* group = records->FindField("USR_GROUP");
        const std::string creatorText = creator ? Trim(creator->AsString()) : std::string();
        const std::string groupText = group ? Trim(group->AsString()) : std::string();
        // Example: creator "U1", user "U2", group "G1" and GroupList "'G1','G2'" select 47, so
        // edit is right 47, delete 48 and print 51. The group is searched with its quotes, so "G1"
        // does not match inside "'G10'".
        int first = 54;
        if (creatorText.empty() || creatorText == Brokers()->UserID) {
            first = 38;
        } else if (!groupText.empty() && (GroupList.find("'" + groupText + "'") != std::string::npos ||
                                          GroupList.find("\"" + groupText + "\"") != std::string::npos)) {
            first = 47;
        }
        // Edit, delete and print sit at the same distances in all three groups
        // (38/39/42, 47/48/51, 54/55/58).
        CanEdit = HasRight(first);
        CanDelete = HasRight(first + 1);
        CanPrint = HasRight(first + 4);
    }
    // This runs even without right 31 or active records. In that case ApplyRightsToCommands sets
    // the three flags from the fixed rights, and the status-bar position is refreshed.
    ApplyRightsToCommands();
    ShowRecordPosition();
}

void TfrmBase::ShowRecordPosition() {
    TdmBase* dm = BaseData();
    if (!dm) return;
    // Example: at record 3 with RecCount 20 the panel shows "3/20". An inactive dataset gives
    // record 0, and the panel then shows only "20". The count is the data module's RecCount, not
    // the dataset's own RecordCount.
    const int recNo = dm->cdsMain->Active() ? dm->cdsMain->RecNo() : 0;
    const std::string count = std::to_string(dm->RecCount);
    Status->Panels()->Items(3)->SetText(recNo > 0 ? std::to_string(recNo) + "/" + count : count);
}

// Enabled when ("browse": cdsMain neither edits nor inserts; "records":
// browse and not empty):
//   btnAdd, miAdd        browse, CanAdd, flag 1
//   btnQuery, miQuery    browse, CanQuery, flag 4
//   btnEdit, miEdit      records, CanEdit, flag 2
//   btnDelete, miDelete  records, CanDelete, flag 8
//   btnPrint             records, CanPrint, flag 16
//   navigation           records
//   miExit               browse
//   miViewItem           shown and enabled with records and a DocumentField
// then the per-control list ControlRights ("name=Y;name=N") has the last word.
void TfrmBase::ApplyCommandFlags() {
    TdmBase* dm = BaseData();
    TClientDataSet* main = dm ? dm->cdsMain : nullptr;
    // A window without a data module counts as browsing, so add, query and exit can still be
    // enabled.
    const bool browse = !main || (main->State() != TDataSetState::dsEdit && main->State() != TDataSetState::dsInsert);
    const bool notEmpty = main && main->Active() && !main->IsEmpty();
    const bool records = browse && notEmpty;
    // Each command has its own bit: add 1, edit 2, query 4, delete 8 and print 16. A cleared bit
    // disables that command whatever the rights say.
    auto flag = [this](uint16_t bit) { return (CommandFlags & bit) != 0; };

    const bool add = browse && CanAdd && flag(1);
    const bool query = browse && CanQuery && flag(4);
    const bool edit = records && CanEdit && flag(2);
    const bool remove = records && CanDelete && flag(8);
    btnAdd->SetEnabled(add);
    miAdd->SetEnabled(add);
    btnQuery->SetEnabled(query);
    miQuery->SetEnabled(query);
    btnEdit->SetEnabled(edit);
    miEdit->SetEnabled(edit);
    btnDelete->SetEnabled(remove);
    miDelete->SetEnabled(remove);
    btnPrint->SetEnabled(records && CanPrint && flag(16));
    for (TToolButton* b : {btnFirst, btnPrior, btnNext, btnLast}) b->SetEnabled(records);
    for (TMenuItem* m : {miFirst, miPrior, miNext, miLast}) m->SetEnabled(records);
    miExit->SetEnabled(browse);
    // Unlike the other commands, the document item needs records but not browse, so it stays
    // usable while a record is being edited.
    const bool document = notEmpty && !DocumentField.empty();
    miViewItem->SetVisible(document);
    miViewItem->SetEnabled(document);

    SaveFailed = false;
    // Example: "btnAdd=Y; miEdit = N;foo" enables btnAdd and disables miEdit. "foo" has no "=", so
    // its value is empty and, like any value other than exactly "Y", disables it. Names that are
    // not components of the window, or that have no Enabled property, are skipped.
    for (const std::string& item : SplitString(ControlRights, ';')) {
        const size_t eq = item.find('=');
        const std::string name = Trim(item.substr(0, eq));
        if (name.empty()) continue;
        const std::string value = eq == std::string::npos ? std::string() : Trim(item.substr(eq + 1));
        TComponent* component = FindComponent(name);
        if (component && HasProperty(component, "Enabled")) SetPropValue(component, "Enabled", Variant(value == "Y"));
    }
}

// For list 0, right 34 makes its fields read-only, and without 34 the lack of right 32 disables
// them. List 1 uses rights 35 and 33 in the same way, so read-only wins over disabling.
void TfrmBase::ApplyRights() {
    if (HasRight(34))
        ApplyControlRights(GuardedControls[0], "ReadOnly");
    else if (!HasRight(32))
        ApplyControlRights(GuardedControls[0], "Disabled");
    if (HasRight(35))
        ApplyControlRights(GuardedControls[1], "ReadOnly");
    else if (!HasRight(33))
        ApplyControlRights(GuardedControls[1], "Disabled");
    // SYS024 "1" disables lists 2 and 3, "3" disables only list 2 and "2" only list 3. Any other
    // value leaves both lists alone.
    const std::string sys024 = Brokers()->GetSysParam("SYS024");
    if (sys024 == "1" || sys024 == "3") ApplyControlRights(GuardedControls[2], "Disabled");
    if (sys024 == "1" || sys024 == "2") ApplyControlRights(GuardedControls[3], "Disabled");

    // Example: a control whose hint is "" or "|long text" gets a space put in front, giving " " or
    // " |long text".
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<TControl*>(Components(i)); control && Trim(ShortHint(control->Hint())).empty())
            control->SetHint(" " + control->Hint());
    if (TdmBase* dm = BaseData()) dm->LoadNumberSettings();
    // Both user flags default to true when the user's setting is absent.
    FocusPageOne = GetUserSettingFlag(kFocusPageOne.Group, kFocusPageOne.Key, true);
    KeepOnAdd = GetUserSettingFlag(kKeepOnAdd.Group, kKeepOnAdd.Key, true);
}

// `spec` is read like ReadFieldList. Dataset names are looked up among the data module's
// components and field names within each dataset; unknown names are skipped. "ReadOnly" makes the
// field read-only, and any other mode hides it.
void TfrmBase::ApplyControlRights(const std::string& spec, const std::string& mode) {
    TdmBase* dm = BaseData();
    if (!dm) return;
    const bool readOnly = mode == "ReadOnly";
    for (const TFieldListEntry& entry : ReadFieldList(spec)) {
        auto* dataSet = dynamic_cast<TDataSet*>(dm->FindComponent(entry.DataSet));
        if (!dataSet) continue;
        for (const std::string& name : entry.Fields) {
            TField* field = dataSet->FindField(name);
            if (!field) continue;
            if (readOnly)
                field->SetReadOnly(true);
            else
                field->SetVisible(false);
            for (int i = 0; i < ComponentCount(); ++i) {
                TComponent* c = Components(i);
                // Controls are matched by DataField name alone, without comparing their data
                // source, so a control showing a field of that name from another dataset is
                // treated too.
                if (!HasProperty(c, "DataField") || !SameText(GetPropText(c, "DataField"), field->FieldName()))
                    continue;
                if (readOnly) {
                    if (HasProperty(c, "ReadOnly")) SetPropValue(c, "ReadOnly", Variant(true));
                    if (HasProperty(c, "TabStop")) SetPropValue(c, "TabStop", Variant(false));
                } else {
                    // In disabled mode the control is unbound, so it no longer shows or edits the
                    // hidden field.
                    SetPropValue(c, "DataField", Variant(std::string()));
                    if (HasProperty(c, "Enabled")) SetPropValue(c, "Enabled", Variant(false));
                }
                // The control takes the window's colour in both modes, so guarded controls look
                // like the background.
                if (auto* control = dynamic_cast<TControl*>(c)) control->SetColor(Color());
            }
        }
    }
}

bool TfrmBase::GetUserSettingFlag(const std::string& section, const std::string& key, bool defaultValue) {
    return ReadUserSettingFlag(*Brokers(), section, key, defaultValue, false);
}

// ---- required fields ----

void TfrmBase::MergeRequired(const std::string& spec) {
    // Example: requiredFields_ "cdsMain:MB001,MB002" merged with "cdsmain:MB002,MB003;cdsBody:X"
    // gives "cdsMain:MB001,MB002,MB003;cdsBody:X". Dataset names match without regard to case and
    // keep their first spelling. Duplicate field names are removed only when they match exactly.
    std::vector<TFieldListEntry> merged = ReadFieldList(requiredFields_);
    for (TFieldListEntry& entry : ReadFieldList(spec)) {
        auto known = std::find_if(merged.begin(), merged.end(),
                                  [&](const TFieldListEntry& e) { return SameText(e.DataSet, entry.DataSet); });
        if (known == merged.end()) {
            merged.push_back({entry.DataSet, {}});
            // `known` is taken again after push_back, because the insertion may have moved the
            // vector's elements.
            known = merged.end() - 1;
        }
        for (std::string& field : entry.Fields) known->Fields.push_back(std::move(field));
    }
    std::string text;
    for (TFieldListEntry& entry : merged) {
        std::vector<std::string> fields;
        for (const std::string& field : entry.Fields)
            if (std::none_of(fields.begin(), fields.end(), [&](const std::string& f) { return f == field; }))
                fields.push_back(field);
        if (!text.empty()) text += ";";
        text += entry.DataSet + ":";
        for (size_t i = 0; i < fields.size(); ++i) text += (i ? "," : "") + fields[i];
    }
    requiredFields_ = text;
}

// The current list reaches the merge twice, once as requiredFields_ and once inside the joined
// spec. The de-duplication in MergeRequired removes the repeated names.
void TfrmBase::AddRequired(const std::string& spec) { MergeRequired(requiredFields_ + ";" + spec); }

void TfrmBase::RemoveRequired(const std::string& spec) {
    // Example: "cdsMain:MB006,MB006C,MB007" less "cdsMain:MB006" becomes "cdsMain:MB006C,MB007".
    // Removing every field leaves "cdsMain:", which ReadFieldList later skips. Entries of other
    // datasets keep their text exactly, and spec items without a colon are ignored.
    std::vector<std::string> entries = SplitString(requiredFields_, ';');
    for (const std::string& item : SplitString(spec, ';')) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        const std::string dataSet = Trim(item.substr(0, colon));
        const std::vector<std::string> cut = SplitString(item.substr(colon + 1), ',');
        for (std::string& entry : entries) {
            const size_t at = entry.find(':');
            if (at == std::string::npos || !SameText(Trim(entry.substr(0, at)), dataSet)) continue;
            // Whole names: "MB006" never cuts into "MB006C", and no comma dangles.
            std::string kept;
            for (const std::string& field : SplitString(entry.substr(at + 1), ',')) {
                const std::string name = Trim(field);
                const bool listed =
                    std::any_of(cut.begin(), cut.end(), [&](const std::string& c) { return SameText(Trim(c), name); });
                if (!listed && !name.empty()) kept += (kept.empty() ? "" : ",") + name;
            }
            entry = Trim(entry.substr(0, at)) + ":" + kept;
        }
    }
    std::string text;
    for (const std::string& entry : entries) text += (text.empty() ? "" : ";") + entry;
    requiredFields_ = text;
}

bool TfrmBase::CheckRequired(TDataSet* dataSet) { return CheckRequiredFields(dataSet, requiredFields_); }

bool TfrmBase::CheckRequiredFields(TDataSet* dataSet, const std::string& fieldList) {
    // Outside edit (1) and insert (2), or without a dataset, the check passes and nothing is
    // shown.
    if ((editState_ != 1 && editState_ != 2) || !dataSet) return true;
    TField* field = nullptr;
    // FindEmptyRequired reports whether a listed field is empty and, if so, returns it through
    // `field`.
    if (!FindEmptyRequired(dataSet, fieldList, field)) return true;
    Brokers()->ShowMessageByCode("E", "000003", {Variant(field->DisplayLabel())});

    TdmBase* dm = BaseData();
    TwwDBGrid* grid = dynamic_cast<TwwDBGrid*>(ActiveControl());
    // For a detail dataset edited in the focused grid, the empty field is selected in that grid
    // and the search for an editor control is skipped.
    if ((!dm || dataSet != dm->cdsMain) && grid) {
        grid->SetSelectedField(field);
        return false;
    }
    if (!DataModule) return false;
    // The control that edits the field through the dataset's data source.
    TWinControl* editor = nullptr;
    // Looks through the data module's data sources of this dataset for a visible windowed control
    // whose field link names the empty field.
    for (int i = 0; i < DataModule->ComponentCount() && !editor; ++i) {
        auto* source = dynamic_cast<TDataSource*>(DataModule->Components(i));
        if (!source || source->DataSet() != dataSet) continue;
        for (TDataLink* link : source->Links()) {
            auto* fieldLink = dynamic_cast<TFieldDataLink*>(link);
            auto* control = fieldLink ? dynamic_cast<TWinControl*>(fieldLink->Control()) : nullptr;
            if (control && control->Visible() && SameText(fieldLink->FieldName(), field->FieldName())) {
                editor = control;
                break;
            }
        }
    }
    if (!editor) return false;
    // Bring forward every page it sits on, from the inside out, while the page
    // control can be used.
    for (TWinControl* c = editor->Parent(); c; c = c->Parent()) {
        auto* sheet = dynamic_cast<TTabSheet*>(c);
        if (!sheet) continue;
        TPageControl* pages = sheet->PageControl();
        // The walk stops at the first hidden or disabled page control, so the pages outside it are
        // left as they are.
        if (!pages || !pages->Visible() || !pages->Enabled()) break;
        pages->SetActivePage(sheet);
    }
    if (editor->CanFocus()) editor->SetFocus();
    // A missing required value returns false on every path, whether or not a control could be
    // focused.
    return false;
}

void TfrmBase::LoadRequiredFields() {
    TMT_Doc& settings = UserSettings();
    // The user's saved component settings are applied to the window first. The fields marked
    // Required='-1' are then added as required fields of cdsMain.
    settings.ApplyToComponents(this);
    const std::string fields = settings.SelectFieldList("Components/*[Required='-1']");
    if (!fields.empty()) AddRequired("cdsMain:" + fields);
}

TMT_Doc& TfrmBase::UserSettings() {
    // The document is built only once. Later calls return it without asking the server again, even
    // when the first request failed.
    if (userSettings_) return *userSettings_;
    TdmBase* dm = BaseData();
    try {
        // The "GetFormat" request is sent only when the data module's AppServer is a dispatch
        // object. A missing, null or empty answer gives an empty document.
        const Variant answer = dm && dm->AppServer.IsDispatch()
                                   ? dm->AppServer.Call("GetFormat", Variant(Brokers()->CompanyID),
                                                        Variant(Brokers()->ProgramID))
                                   : Variant();
        const std::string text = answer.IsEmpty() || answer.IsNull() ? std::string() : answer.AsString();
        userSettings_ = text.empty() ? std::make_unique<TMT_Doc>() : TMT_Doc::CreateFromText(text);
    } catch (const std::exception& e) {
        WriteAlertLog("BaseCF", e.what(), "D");
        userSettings_ = std::make_unique<TMT_Doc>();
    }
    // The converter is set again on each call.
    userSettings_->Converter = QvConverter();
    return *userSettings_;
}

// ---- state ----

void TfrmBase::SetEditState(uint8_t state) {
    editState_ = state;
    // Maps 0 browse, 1 edit and 2 insert to state kinds 1 to 3. Example: SetEditState(2) shows
    // kind 3, "Insert" or "新增", and ShowState also reruns ApplyCommandFlags.
    ShowState(state + 1);
}

std::string TfrmBase::StateText(int kind) const {
    static const char* const english[] = {"Browse", "Edit", "Insert"};
    static const char* const chinese[] = {"浏览", "更改", "新增"};
    static const char* const keys[] = {"sStateBrowse", "sStateEdit", "sStateInsert"};
    // Example: kind 0 is shown as 1 (browse) and kind 5 as 3 (insert). Code pages 936 and 950 are
    // the Simplified and Traditional Chinese ones. English texts are used when neither the
    // interface nor the system code page is one of them.
    const int i = std::clamp(kind, 1, 3) - 1;
    auto chineseCodePage = [](const std::string& cp) { return cp == "950" || cp == "936"; };
    if (!chineseCodePage(TQVForm::UICodePage()) && !chineseCodePage(TQVForm::SysCodePage())) return english[i];
    // A Chinese system running another interface language takes the state
    // texts from that language's file; the Chinese ones are the default.
    std::string text;
    GetLangText("TfrmBase", keys[i], text, Converted, chinese[i]);
    return text;
}

void TfrmBase::ShowState(int kind) {
    // Each state change refreshes the command states as well as the state text.
    Status->Panels()->Items(0)->SetText(StateText(kind));
    ApplyCommandFlags();
}

// ---- commands ----

bool TfrmBase::MainChangeable() const {
    TdmBase* dm = BaseData();
    // Edit and delete both require a modifiable main dataset that is browsing and holds at least
    // one record.
    return dm && dm->cdsMain->CanModify() && dm->cdsMain->State() == TDataSetState::dsBrowse &&
           !dm->cdsMain->IsEmpty();
}

bool TfrmBase::AddRecord(bool) {
    TdmBase* dm = BaseData();
    // The flag parameter is not used here.
    if (!dm) return false;
    dm->RefreshToday();
    // The condition "1=2" matches no row, so the main dataset, and through OpenMain the colour
    // dataset, opens empty before the new record is appended.
    OpenMain(dm->cdsMain, "1=2", dm->KeyFields());
    // The state is set before Append, so the flags computed by ShowState still see a browsing
    // dataset. The second ApplyCommandFlags below corrects them.
    SetEditState(2);
    dm->cdsMain->Append();
    ApplyCommandFlags();   // the dataset inserts now
    return true;
}

bool TfrmBase::EditRecord() {
    if (!MainChangeable()) return false;
    TdmBase* dm = BaseData();
    dm->RefreshToday();
    SetEditState(1);
    dm->cdsMain->Edit();
    ApplyCommandFlags();   // the dataset edits now
    return true;
}

bool TfrmBase::DeleteRecord(bool ask) {
    if (!MainChangeable()) return false;
    TdmBase* dm = BaseData();
    TClientDataSet* main = dm->cdsMain;
    bool deleted = false;
    // With `ask` false no confirmation is requested.
    if (!ask || Brokers()->ShowMessageByCode("C", "000001") == mrOk) {
        // The position is kept so the cursor can return to the record if the delete is undone.
        const int position = main->RecNo();
        try {
            DeleteWithDetails(main, false, true);
            // ApplyUpdates(0) returns the number of refused changes. Any refusal is raised as an
            // error, so the undo path below handles it.
            if (main->ApplyUpdates(0) > 0) throw EDatabaseError("The server refused to delete the record");
            deleted = true;
            // RecCount is lowered so that the "position/count" panel matches after the delete.
            if (dm->RecCount > 0) --dm->RecCount;
        } catch (const std::exception& e) {
            WriteAlertLog("BaseCF-484", e.what(), "D");
            // The refused delete must not wait in the change log for the next save.
            THeldEvents quiet(main, DeleteAndScrollEventNames());
            main->CancelUpdates();
            // The position is restored only when it still lies inside the dataset.
            if (position > 0 && position <= main->RecordCount()) main->SetRecNo(position);
            Brokers()->ShowMessageByCode("E", "000007");
        }
    }
    // Both outcomes end in browse, with rights recomputed for whatever record is now current.
    SetEditState(0);
    UpdateRecordRights(main);
    return deleted;
}

bool TfrmBase::QueryRecords() { return true; }

bool TfrmBase::PrintRecord() { return true; }

bool TfrmBase::CancelRecord(bool ask) {
    TdmBase* dm = BaseData();
    if (!dm) return true;
    TClientDataSet* main = dm->cdsMain;
    // Unsaved work counts whether it sits in the change log, in the current record buffer, or in a
    // bound control whose edit has not yet been posted.
    const bool unsaved = main->Active() && (main->ChangeCount() > 0 || main->Modified() || ControlsModified(main));
    bool confirmed = true;
    if (unsaved && ask) {
        // Inserting (2) asks question C/000004 and editing (1) asks C/000002. Other states do not
        // ask.
        if (editState_ == 2)
            confirmed = Brokers()->ShowMessageByCode("C", "000004") == mrOk;
        else if (editState_ == 1)
            confirmed = Brokers()->ShowMessageByCode("C", "000002") == mrOk;
    }
    // A record whose save failed is not kept open against the user's "no".
    const bool discard = confirmed || (editState_ == 1 && SaveFailed && !KeepEditing());
    // Example: the user answers No to an unsaved edit whose save failed, and KeepEditing returns
    // false. The record is discarded anyway, and the method returns false.
    if (discard) {
        main->Cancel();
        main->CancelUpdates();
        SetEditState(0);
        // A window opened with passed values clears its return value and closes the main dataset.
        if (PassedValues) {
            ReturnValue = Variant();
            main->Close();
        }
    }
    return confirmed;
}

bool TfrmBase::ControlsModified(const TDataSet* dataSet) const {
    if (!DataModule) return false;
    for (int i = 0; i < DataModule->ComponentCount(); ++i) {
        // Only data sources of `dataSet` in the data module are checked, and only their field
        // links are asked whether they are modified.
        auto* source = dynamic_cast<TDataSource*>(DataModule->Components(i));
        if (!source || source->DataSet() != dataSet) continue;
        for (TDataLink* link : source->Links())
            if (auto* fieldLink = dynamic_cast<TFieldDataLink*>(link); fieldLink && fieldLink->IsModified())
                return true;
    }
    return false;
}

bool TfrmBase::CloseWindow() {
    Close();
    return true;
}

bool TfrmBase::ViewDocument() {
    TdmBase* dm = BaseData();
    if (DocumentField.empty() || !dm) return false;
    const size_t colon = DocumentField.find(':');
    // DocumentField has the form "dataset:field". Without a colon the whole text is taken as the
    // dataset name, no field is looked up and the method returns false.
    auto* dataSet = dynamic_cast<TDataSet*>(dm->FindComponent(Trim(DocumentField.substr(0, colon))));
    TField* field = dataSet && colon != std::string::npos ? dataSet->FindField(Trim(DocumentField.substr(colon + 1)))
                                                          : nullptr;
    if (!field) return false;
    Variant found;
    if (!Brokers()->CheckValue("INVMB", "12", Variant::ArrayOf({Variant(field->AsString())}), found)) return false;
    auto element = [](const Variant& v, int i) {
        // Returns an empty Variant unless `v` is a one-dimensional array holding at least i+1
        // elements. The index counts from the array's lower bound.
        return v.IsArray() && v.DimCount() == 1 && i < v.Count() ? v[v.LowBound() + i] : Variant();
    };
    const Variant document = element(found, 0);
    if (document.IsEmpty() || document.IsNull() || Trim(document.AsString()).empty()) return false;
    Variant store = CreateOleObject("SorvakC.SorvakClass1");
    // The request array is passed by reference. After CheckOut, its element 4 holds the path,
    // either directly or as the first element of an array.
    Variant request = Variant::ArrayOf({Variant(Brokers()->UserID), Variant("R"), document, element(found, 1),
                                        Variant(std::string())});
    // A negative answer from CheckOut ends without opening anything.
    if (store.Call("CheckOut", ByRef(request)).AsInteger() < 0) return false;
    const Variant out = element(request, 4);
    const Variant path = out.IsArray() ? element(out, 0) : out;
    if (path.IsEmpty() || path.IsNull()) return false;
    DocumentOpener()(path.AsString());
    return true;
}

void TfrmBase::OpenFromQueryDialog() {
    TdmBase* dm = BaseData();
    if (!dm || !QueryModel) return;
    // The query dialog's WHERE text is converted from the interface text to the program's before
    // the main dataset is reopened.
    OpenMain(dm->cdsMain, UIToProgram(Variant(QueryModel->GetWhereText())).AsString(), QueryModel->GetOrderText());
}

bool TfrmBase::KeepEditing() { return false; }

void TfrmBase::OpenMain(TClientDataSet* dataSet, const std::string& condition, const std::string& order) {
    if (!dataSet) return;
    TdmBase* dm = BaseData();
    // Only the main dataset records its condition and order and opens the colour dataset with the
    // same condition. The colour records therefore belong to the same main records.
    if (dm && dataSet == dm->cdsMain) {
        CurrentWhere = condition;
        CurrentOrder = order;
        // OpenColorData catches its own errors, so a colour failure does not prevent the main
        // dataset from opening.
        OpenColorData(condition, order);
    }
    OpenWithRequest(dataSet, condition, order);
}

// ---- grid views and colours ----

void TfrmBase::SaveGridView() {
    if (!DataModule) return;
    // Each dataset of the data module has its grid view stored under the user id and the program
    // id with "C" appended. LoadGridView uses the same key.
    for (int i = 0; i < DataModule->ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(DataModule->Components(i)))
            ::SaveGridView(Brokers()->UserID, Brokers()->ProgramID + "C", dataSet);
}

void TfrmBase::LoadGridView() {
    if (!DataModule) return;
    for (int i = 0; i < DataModule->ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TDataSet*>(DataModule->Components(i)))
            ::LoadGridView(Brokers()->UserID, Brokers()->ProgramID + "C", dataSet);
}

void TfrmBase::ColourRequiredFields() {}

std::string TfrmBase::TranslateCondition(const std::string& text) { return text; }

bool TfrmBase::OpenColorData(const std::string& condition, const std::string& order) {
    TdmBase* dm = BaseData();
    if (!dm) return false;
    try {
        TClientDataSet* colours = dm->cdsMainColor;
        // A colour dataset without a provider name is pointed at "pvdColor".
        if (colours->ProviderName().empty()) colours->SetProviderName("pvdColor");
        OpenWithRequest(colours, condition, order);
        // Failing to open, or raising an error, returns false. AfterOpenColorData runs only after
        // a successful open.
        if (!colours->Active()) return false;
        AfterOpenColorData();
        return true;
    } catch (const std::exception& e) {
        WriteAlertLog("BaseCF", e.what(), "D");
        return false;
    }
}

// The condition "table.key=value and ..." of the current record, values as
// SQL literals (a key holding a quote stays inside its literal).
bool TfrmBase::OpenColorDataForCurrent() {
    TdmBase* dm = BaseData();
    if (!dm || !dm->cdsMain->Active()) return false;
    try {
        const std::string table = Trim(Brokers()->ServerData.Values("M11_TABLE"));
        std::string condition;
        // Example: key fields "MB001,MB002" on table "T1" with values "A1" (a string) and 5 (an
        // integer) build "T1.MB001='A1' and T1.MB002=5 and ". Key names that are not fields of the
        // main dataset are skipped.
        for (const std::string& name : SplitString(dm->KeyFields(), ',')) {
            const TField* field = dm->cdsMain->FindField(Trim(name));
            if (!field) continue;
            condition += (table.empty() ? std::string() : table + ".") + field->FieldName() + "=" +
                         KeyLiteral(field) + " and ";
        }
        if (condition.empty()) return false;
        // Dropping four characters removes the last "and ", leaving a trailing space in the
        // condition.
        condition.resize(condition.size() - 4);
        // Only CurrentWhere changes; CurrentOrder and the main dataset are left as they are.
        CurrentWhere = condition;
        return OpenColorData(condition, {});
    } catch (const std::exception& e) {
        WriteAlertLog("BaseCF", e.what(), "D");
        return false;
    }
}

void TfrmBase::AfterOpenColorData() {}

// ---- the program window core's steps ----

void TfrmBase::LoadUserRights() {
    TfrmRadical::LoadUserRights();
    if (TdmBase* dm = BaseData()) {
        // Audit fields start hidden, the data sources are bound again and the data module's hook
        // runs, all before the state and rights are shown.
        dm->ShowAuditFields(false);
        for (int i = 0; i < dm->ComponentCount(); ++i)
            if (auto* source = dynamic_cast<TDataSource*>(dm->Components(i))) RebindDataSources(source);
        dm->AfterConnectHook();
    }
    // State kind 1 shows the browse text and, through ShowState, sets the first command states.
    ShowState(1);
    if (TdmBase* dm = BaseData()) {
        UpdateRecordRights(dm->cdsMain);
        // Panel 4 shows the server as "address - port".
        Status->Panels()->Items(4)->SetText(dm->MIDAS->Address() + " - " + std::to_string(dm->MIDAS->Port()));
    }
}

void TfrmBase::LoadConfig() {
    TfrmRadical::LoadConfig();
    // SaveFailed and PrintPreview start cleared for each loaded configuration.
    SaveFailed = false;
    PrintPreview = false;
}

void TfrmBase::AfterShow() {
    // Open mode 10 skips the required-field list. ColourRequiredFields runs last, after the list
    // and the grid views are loaded.
    if (OpenMode != 10) LoadRequiredFields();
    LoadGridView();
    ColourRequiredFields();
}

void TfrmBase::LookupF2(uint16_t& key, TWinControl* control) {
    TfrmRadical::LookupF2(key, control);
    // Runs after the base handling: on a read-only control the key is cleared, so it goes no
    // further.
    if (control && HasProperty(control, "ReadOnly") && GetPropValue(control, "ReadOnly").AsBoolean()) key = 0;
}

// The qualified call uses this class's F2 rule directly, even where a subclass overrides LookupF2.
// LookupF4 does the same.
void TfrmBase::LookupF3(uint16_t& key, TWinControl* control) { TfrmBase::LookupF2(key, control); }

void TfrmBase::LookupF4(uint16_t& key, TWinControl* control) { TfrmBase::LookupF2(key, control); }

void TfrmBase::LookupF11(uint16_t& key, TWinControl* control) {
    TfrmRadical::LookupF11(key, control);
    // F11 offers the popup only for the fields listed in DocumentField, and not on read-only
    // fields. The key is cleared in every case.
    FieldPopup(control, DocumentField, false);
    key = 0;
}

std::string TfrmBase::HelpTopic(const std::string& topic) {
    if (editState_ == 0) return topic + "0000";
    return TfrmRadical::HelpTopic(topic);
}

void TfrmBase::FieldPopup(TWinControl* control, const std::string& fieldList, bool allowReadOnly) {
    if (OpenMode == 10 || !DataModule || !control) return;
    // A lookup edit or combo dialog that is read-only gets no popup.
    const bool lookupControl = dynamic_cast<TQvBtnDBEdit*>(control) || dynamic_cast<TwwDBComboDlg*>(control);
    if (lookupControl && HasProperty(control, "ReadOnly") && GetPropValue(control, "ReadOnly").AsBoolean()) return;
    TField* field = nullptr;
    // A grid supplies its selected field. Any other control supplies the field named by its
    // DataField within its DataSource's dataset.
    if (auto* grid = dynamic_cast<TwwDBGrid*>(control)) {
        field = grid->SelectedField();
    } else if (auto* source = dynamic_cast<TDataSource*>(GetObjectProp(control, "DataSource"));
               source && source->DataSet() && HasProperty(control, "DataField")) {
        field = source->DataSet()->FindField(GetPropText(control, "DataField"));
    }
    TDataSet* dataSet = field ? field->DataSet() : nullptr;
    if (!dataSet || !dataSet->CanModify()) return;
    const std::vector<TFieldListEntry> entries = ReadFieldList(fieldList);
    const TFieldListEntry* entry = FindEntry(entries, dataSet->Name());
    // The field must be listed under its own dataset's name in `fieldList`, compared without
    // regard to case.
    if (!entry || std::none_of(entry->Fields.begin(), entry->Fields.end(),
                               [&](const std::string& f) { return SameText(f, field->FieldName()); }))
        return;
    if (field->ReadOnly() && !allowReadOnly) return;
    Variant result;
    Brokers()->ShowCharaters(2, false, result);
    // The chooser's answer must be a non-empty one-dimensional array. Its first element becomes
    // the field's text.
    if (!result.IsArray() || result.DimCount() != 1 || result.Count() == 0) return;
    // The value is written only in edit or insert state, and a dataset that is not already editing
    // is put into edit first.
    if (editState_ != 1 && editState_ != 2) return;
    if (dataSet->State() != TDataSetState::dsEdit && dataSet->State() != TDataSetState::dsInsert) dataSet->Edit();
    field->SetAsString(result[result.LowBound()].AsString());
}

// ---- handlers ----

void TfrmBase::FormCreate(TObject* sender) {
    TfrmRadical::FormCreate(sender);
    // Command states are set once the base creation is done, before any record exists.
    ApplyRightsToCommands();
}

// Every way of closing passes here: Esc, 退出, the window manager's button.
//   editing    D/000002    inserting   D/000001
//   Yes: close only when the record saves; No: close only when it is
//   discarded; Cancel: stay.
// A browsing window closes without a question unless changes still wait to be
// sent; those are asked about as an edit is.
void TfrmBase::FormCloseQuery(TObject*, bool& canClose) {
    TdmBase* dm = BaseData();
    // A browsing window still asks when the main dataset's change log holds changes.
    const bool pending = dm && dm->cdsMain->Active() && dm->cdsMain->ChangeCount() > 0;
    int answer = mrNone;
    if (editState_ == 2)
        answer = Brokers()->ShowMessageByCode("D", "000001");
    else if (editState_ == 1 || pending)
        answer = Brokers()->ShowMessageByCode("D", "000002");
    else
        return;
    // Example: inserting and answering Yes closes only if SaveRecord returns true. No closes when
    // CancelRecord(false) returns true, and without a question it always does. Any other answer
    // keeps the window open.
    if (answer == mrYes)
        canClose = SaveRecord();
    else if (answer == mrNo)
        canClose = CancelRecord(false);
    else
        canClose = false;
}

void TfrmBase::FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    TfrmRadical::FormKeyDown(sender, key, shift);
    // Esc is swallowed here. In browse it closes the window, and otherwise it cancels the record
    // after asking.
    if (key != VK_ESCAPE) return;
    key = 0;
    if (editState_ == 0)
        CloseWindow();
    else
        CancelRecord(true);
}

void TfrmBase::FormActivate(TObject*) {}

void TfrmBase::FormShow(TObject* sender) { TfrmRadical::FormShow(sender); }

void TfrmBase::FormClose(TObject* sender, TCloseAction& action) {
    TfrmRadical::FormClose(sender, action);
    // Only a query dialog owned by this window is freed. Both pointers are cleared first, so
    // nothing reaches the freed dialog through them.
    if (QueryDialog && QueryDialog->Owner() == this) {
        TCustomForm* dialog = QueryDialog;
        QueryDialog = nullptr;
        QueryModel = nullptr;
        dialog->Free();
    }
}

void TfrmBase::miAddClick(TObject*) { AddRecord(true); }

void TfrmBase::miQueryClick(TObject*) { QueryRecords(); }

void TfrmBase::miEditClick(TObject*) { EditRecord(); }

void TfrmBase::miDeleteClick(TObject*) { DeleteRecord(true); }

void TfrmBase::miFirstClick(TObject*) {
    if (TdmBase* dm = BaseData(); dm && dm->cdsMain->Active()) dm->cdsMain->First();
}

void TfrmBase::miPriorClick(TObject*) {
    // Prior is skipped at the beginning of the dataset.
    if (TdmBase* dm = BaseData(); dm && dm->cdsMain->Active() && !dm->cdsMain->Bof()) dm->cdsMain->Prior();
}

void TfrmBase::miNextClick(TObject*) {
    TdmBase* dm = BaseData();
    if (!dm || !dm->cdsMain->Active()) return;
    dm->cdsMain->Next();
    // At the end, one more step fetches the next packet (when there is one).
    if (dm->cdsMain->Eof()) dm->cdsMain->Next();
}

void TfrmBase::miLastClick(TObject*) {
    // GoLastOrFetch is used instead of a plain move to the last record.
    if (TdmBase* dm = BaseData(); dm && dm->cdsMain->Active()) GoLastOrFetch(dm->cdsMain);
}

void TfrmBase::miExitClick(TObject*) { CloseWindow(); }

void TfrmBase::miToolBarClick(TObject*) {
    miToolBar->SetChecked(!miToolBar->Checked());
    ToolBar1->SetVisible(miToolBar->Checked());
}

void TfrmBase::miManagerClick(TObject*) {
    miManager->SetChecked(!miManager->Checked());
    // The checked state decides whether the data module shows its audit fields.
    if (TdmBase* dm = BaseData()) dm->ShowAuditFields(miManager->Checked());
}

void TfrmBase::miViewItemClick(TObject*) { ViewDocument(); }

void TfrmBase::NGClick(TObject*) { SaveGridView(); }

TwwDBGrid* TfrmBase::FocusedGrid() const {
    // Walks from the active control up through its parents, so an editor inside a grid still finds
    // that grid.
    for (TControl* c = ActiveControl(); c; c = c->Parent())
        if (auto* grid = dynamic_cast<TwwDBGrid*>(c)) return grid;
    return nullptr;
}

void TfrmBase::MenuItem11Click(TObject*) { mnSearch->SetEnabled(FocusedGrid() != nullptr); }

void TfrmBase::mnSearchClick(TObject*) {
    TwwDBGrid* grid = FocusedGrid();
    if (!grid || !SearchDialogRun()) return;
    TdmBase* dm = BaseData();
    // The record rights and colours follow the cursor once the search is over.
    THeldEvents quiet(dm ? static_cast<TObject*>(dm->cdsMain) : nullptr, {"AfterScroll"});
    SearchDialogRun()(*this, grid);
}

std::string TfrmBase::qvSearchDialog1InitDialog(TCustomForm* dialog, TwwDBGrid* grid) {
    if (dialog) {
        // The dialog takes the tool bar's font, and every string Caption of the dialog and its
        // components is converted from program text to interface text.
        dialog->Font()->Assign(ToolBar1->Font());
        dialog->SetCaption(ProgramTextToUI(dialog->Caption()));
        for (int i = 0; i < dialog->ComponentCount(); ++i) {
            TComponent* c = dialog->Components(i);
            if (PropKind(c, "Caption") == TTypeKind::tkString)
                SetPropValue(c, "Caption", Variant(ProgramTextToUI(GetPropText(c, "Caption"))));
        }
    }
    TField* field = grid ? grid->SelectedField() : nullptr;
    // Returns the grid's selected field name, or an empty text when there is none.
    return field ? field->FieldName() : std::string();
}

bool TfrmBase::qvSearchDialog1BeforeSearch(const std::string& searchText) {
    // Text made only of spaces counts as blank. The message is shown and false is returned, and
    // RunFindDialog then aborts the search.
    if (!Trim(searchText).empty()) return true;
    // The messages are program texts; the search text in them is the user's own.
    Brokers()->ShowMessageByCode(
        "E", "000032",
        {Variant(SearchDialogText("SearchedTextBlank", ProgramTextToUI(SearchDialog.SearchedTextBlank)))});
    return false;
}

void TfrmBase::qvSearchDialog1AfterSearch(const std::string& searchText, bool found) {
    if (found) return;
    const std::string format =
        SearchDialogText("SearchedTextNotFound", ProgramTextToUI(SearchDialog.SearchedTextNotFound));
    // The not-found format gets the user's search text in place of its first "%s".
    Brokers()->ShowMessageByCode("E", "000032", {Variant(FormatOne(format, searchText))});
}

void TfrmBase::qvSearchDialog1SelectField(TwwDBGrid* grid, const std::string& fieldName) {
    TDataSet* dataSet = grid && grid->DataSource() ? grid->DataSource()->DataSet() : nullptr;
    // Unknown field names and grids without a dataset leave the selection unchanged.
    if (TField* field = dataSet ? dataSet->FindField(fieldName) : nullptr) grid->SetSelectedField(field);
}

void TfrmBase::DateFieldDBComboDlgExit(TObject* sender) {
    auto* combo = dynamic_cast<TwwDBComboDlg*>(sender);
    auto* dm = dynamic_cast<TdmRadical*>(DataModule);
    if (!combo || !dm) return;
    std::string text = combo->Text();
    // Example: with separator "/", the text "  /  /  " becomes blank. Only the separator's first
    // character is removed.
    if (!DateSeparator.empty()) text = ReplaceAll(text, DateSeparator.substr(0, 1), "", false);
    if (!Trim(text).empty()) return;
    TField* field = combo->Field();
    std::string mask;
    dm->DateFieldEditMask(mask);
    // The field is cleared only when it can be modified, is a string field and carries the data
    // module's date edit mask, so a date left blank apart from its separators ends up empty.
    if (field && field->CanModify() && field->DataType() == TFieldType::ftString && field->EditMask() == mask)
        field->Clear();
}
