// TSTX01: a small program module for the shell's tests. Its window stands in
// for a maintenance window over the entry-property records (program TOVI58's
// table and rights): a main menu with shortcuts, a tool bar with a drop-down
// button, the page control `pgHead` with the browse grid `gdHead` and a detail
// page of edits, a combo box, a radio group and a list box, a status bar, and
// the main dataset `cdsMain` of the application server's provider "pvdMain".
// It asks through the broker (messages by code, F2 lookup, F3 phrases, F4
// punctuation) and
// closes as program windows do: a pending change is asked about first. When
// shown it goes to the record whose MB002 is the condition and, in open mode
// 1, starts adding; half a second after it shows, status panel 2 says "就绪".
// Status panel 3 shows the session: user@company/database. F9 in the grid
// hides the window.
#include <dlfcn.h>

#include <type_traits>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/Timer.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/ImageList.h"
#include "services/workcenter/ServerLink.h"
#include "src/controls/GlyphStore.h"
#include "src/forms/RadicalCF.h"
#include "src/host/DLLFunc.h"

namespace {

// A TfrmRadical window whose components are all built in the constructor. OpenProgram then
// connects cdsMain_ to the server, and ApplyCommandFlags gates the record commands.
class TfrmTSTX01 : public TfrmRadical {
    VELMORA_CLASS(TfrmTSTX01)
public:
    explicit TfrmTSTX01(TComponent* owner);
    // The data source outlives this part of the window: it must not report to it.
    ~TfrmTSTX01() override {
        dsMain_->OnStateChange = nullptr;
        dsMain_->OnDataChange = nullptr;
    }
    bool OpenProgram(const Variant& params) override;
    void ApplyCommandFlags() override;

private:
    // Creates a component owned by the form, so the form frees it. Only controls take a parent;
    // datasets, menus, timers and image lists are passed nullptr.
    template <typename T>
    T* Make(const char* name, TWinControl* parent);
    TMenuItem* Item(TMenuItem* parent, const char* name, const char* caption, const char* shortCut = "");
    TToolButton* Button(const char* name, const char* caption, TMenuItem* item, int image);
    bool Editing() const;
    void ShowState();
    void Add();
    void EditRecord();
    bool Save();
    void DeleteRecord();
    void LookUpDocumentType();
    void LookUpPhrase();
    void AppendCharacter();
    void CloseAsked(TCloseAction& action);

    // Every data-aware control reads cdsMain_ through dsMain_. The state and data events of
    // dsMain_ keep the status panels current.
    TClientDataSet* cdsMain_;
    TDataSource* dsMain_;
    // These items are kept so that ApplyCommandFlags can enable them and so the tool buttons can
    // follow them.
    TMenuItem *miAdd_, *miEdit_, *miDelete_, *miSave_;
    TToolBar* tbMain_;
    TPageControl* pgHead_;
    TTabSheet *tsBrowse_, *tsDetail_;
    TwwDBGrid* gdHead_;
    TDBEdit *edMB002_, *edMB003_, *edMB019_;
    // Panel 0 shows the dataset state, panel 1 the record count, panel 2 the ready or print text,
    // and panel 3 the session.
    TStatusBar* sbMain_;
};

// Registers the class name, its TfrmRadical parent and a factory that builds the form through
// NewForm. The static local is built once, on first call.
const TClassInfo& TfrmTSTX01::StaticClass() {
    static const TClassInfo info("TfrmTSTX01", &TfrmRadical::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmTSTX01>(owner); });
    return info;
}

template <typename T>
T* TfrmTSTX01::Make(const char* name, TWinControl* parent) {
    T* c = new T(this);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>)
        if (parent) c->SetParent(parent);
    return c;
}

// The short-cut text goes through TextToShortCut. The default empty text gives no short cut.
TMenuItem* TfrmTSTX01::Item(TMenuItem* parent, const char* name, const char* caption, const char* shortCut) {
    auto* item = new TMenuItem(this);
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(TextToShortCut(shortCut));
    parent->Add(item);
    return item;
}

// Tying the button to a menu item makes a click on it run that item. The image indexes into
// ilTools.
TToolButton* TfrmTSTX01::Button(const char* name, const char* caption, TMenuItem* item, int image) {
    auto* button = Make<TToolButton>(name, tbMain_);
    button->SetCaption(caption);
    button->SetMenuItem(item);
    button->SetImageIndex(image);
    return button;
}

TfrmTSTX01::TfrmTSTX01(TComponent* owner) : TfrmRadical(owner) {
    SetName("frmTSTX01");
    SetBounds(0, 0, 640, 420);

    cdsMain_ = Make<TClientDataSet>("cdsMain", nullptr);
    dsMain_ = Make<TDataSource>("dsMain", nullptr);
    dsMain_->SetDataSet(cdsMain_);
    // Registers MB021 with the CheckBox control type and the values Y and N. The radio group below
    // writes the same two values.
    cdsMain_->ControlType()->Add("MB021;CheckBox;Y;N");

    auto* menu = Make<TMainMenu>("mmMain", nullptr);
    SetMenu(menu);
    TMenuItem* record = Item(menu->Items(), "miRecord", "资料(&R)");
    // F5, F7, F8 and F12 reach these items from anywhere in the window. The grid and edit key
    // handlers below use other keys.
    miAdd_ = Item(record, "miAdd", "新增(&A)", "F5");
    miEdit_ = Item(record, "miEdit", "更改(&E)", "F7");
    miDelete_ = Item(record, "miDelete", "删除(&D)", "F8");
    // A caption of "-" makes this item a separator line.
    Item(record, "miLine1", "-");
    miSave_ = Item(record, "miSave", "保存(&S)", "F12");
    TMenuItem* cancel = Item(record, "miCancel", "取消(&C)");
    TMenuItem* view = Item(menu->Items(), "miView", "查看(&V)");
    TMenuItem* showGrid = Item(view, "miShowGrid", "显示表格(&G)");
    // With AutoCheck, Checked has already been toggled when OnClick runs, so the handler reads the
    // new state.
    showGrid->SetAutoCheck(true);
    showGrid->SetChecked(true);
    miAdd_->OnClick = [this](TObject*) { Add(); };
    miEdit_->OnClick = [this](TObject*) { EditRecord(); };
    miDelete_->OnClick = [this](TObject*) { DeleteRecord(); };
    miSave_->OnClick = [this](TObject*) { Save(); };
    // Discards a pending insert or edit without saving it.
    cancel->OnClick = [this](TObject*) { cdsMain_->Cancel(); };
    showGrid->OnClick = [this, showGrid](TObject*) { gdHead_->SetVisible(showGrid->Checked()); };

    tbMain_ = Make<TToolBar>("tbMain", this);
    tbMain_->SetAlign(TAlign::alTop);
    tbMain_->SetShowCaptions(true);
    tbMain_->SetButtonWidth(64);
    tbMain_->SetButtonHeight(40);
    tbMain_->SetHeight(42);
    // The record windows' tool-bar images: 0 new, 2 properties, 3 delete, 4 print, 10 save.
    auto* images = Make<TImageList>("ilTools", nullptr);
    AddToolBarImages(*images);
    tbMain_->SetImages(images);
    Button("btnAdd", "新增", miAdd_, 0);
    Button("btnEdit", "更改", miEdit_, 2);
    Button("btnDelete", "删除", miDelete_, 3);
    Button("btnSave", "保存", miSave_, 10);
    auto* printMenu = Make<TPopupMenu>("pmPrint", nullptr);
    // The print button has no menu item of its own; its drop-down style opens pmPrint instead.
    TToolButton* print = Button("btnPrint", "打印", nullptr, 4);
    print->SetStyle(TToolButtonStyle::tbsDropDown);
    print->SetDropdownMenu(printMenu);
    Item(printMenu->Items(), "miPrintList", "打印清单")->OnClick = [this](TObject*) {
        sbMain_->Panels()->Items(2)->SetText("打印清单");
    };
    Item(printMenu->Items(), "miPrintDetail", "打印明细")->SetEnabled(false);

    sbMain_ = Make<TStatusBar>("sbMain", this);
    sbMain_->SetAlign(TAlign::alBottom);
    // Four panels, indexed 0 to 3. ShowState returns early until all four exist.
    for (int i = 0; i < 4; ++i) sbMain_->Panels()->Add();

    pgHead_ = Make<TPageControl>("pgHead", this);
    pgHead_->SetAlign(TAlign::alClient);
    // The sheets are attached through SetPageControl, not a parent. Browse is attached first, so
    // it is the first page.
    tsBrowse_ = Make<TTabSheet>("tsBrowse", nullptr);
    tsBrowse_->SetPageControl(pgHead_);
    tsBrowse_->SetCaption("浏览");
    tsDetail_ = Make<TTabSheet>("tsDetail", nullptr);
    tsDetail_->SetPageControl(pgHead_);
    tsDetail_->SetCaption("资料");

    gdHead_ = Make<TwwDBGrid>("gdHead", tsBrowse_);
    gdHead_->SetBounds(0, 0, 480, 300);
    gdHead_->SetDataSource(dsMain_);
    auto* grid = Make<TPopupMenu>("pmGrid", nullptr);
    gdHead_->SetPopupMenu(grid);
    // Closing and reopening fetches the records again from the provider.
    Item(grid->Items(), "miRefresh", "重新整理")->OnClick = [this](TObject*) { cdsMain_->Close(), cdsMain_->Open(); };
    Item(grid->Items(), "miLast", "末笔")->OnClick = [this](TObject*) { cdsMain_->Last(); };
    auto* order = Make<TListBox>("lbOrder", tsBrowse_);
    order->SetBounds(488, 0, 120, 60);
    order->Items()->Add("单别");
    order->Items()->Add("凭证单别");
    // Item 1 orders by MB003 and then MB002. Any other index, including -1 when nothing is
    // selected, orders by MB002.
    order->OnClick = [this, order](TObject*) {
        cdsMain_->SetIndexFieldNames(order->ItemIndex() == 1 ? "MB003;MB002" : "MB002");
    };

    // Each label is named "lbl" plus the data field and placed 4 pixels lower than its edit. Rows
    // start at 8, 40 and 72, 32 pixels apart.
    auto field = [this](const char* name, const char* caption, const char* dataField, int top) {
        auto* label = Make<TLabel>((std::string("lbl") + dataField).c_str(), tsDetail_);
        label->SetBounds(8, top + 4, 70, 20);
        label->SetCaption(caption);
        auto* edit = Make<TDBEdit>(name, tsDetail_);
        edit->SetBounds(80, top, 160, 24);
        edit->SetDataSource(dsMain_);
        edit->SetDataField(dataField);
        return edit;
    };
    edMB002_ = field("edMB002", "单别", "MB002", 8);
    edMB003_ = field("edMB003", "凭证单别", "MB003", 40);
    edMB019_ = field("edMB019", "备注", "MB019", 72);
    edMB002_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        if (key == VK_F2 && shift.Empty()) {
            // Setting the key to 0 swallows F2, so neither the edit nor the form handles it again.
            // Only an F2 without modifiers gets here.
            key = 0;
            LookUpDocumentType();
        }
    };
    edMB019_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        // F3 replaces the remark with a phrase and F4 appends a character. Both keys are swallowed
        // afterwards.
        if ((key == VK_F3 || key == VK_F4) && shift.Empty()) {
            if (key == VK_F3) LookUpPhrase();
            else AppendCharacter();
            key = 0;
        }
    };
    auto* mode = Make<TwwDBComboBox>("cboMB048", tsDetail_);
    mode->SetBounds(80, 104, 160, 24);
    mode->SetStyle(TComboBoxStyle::csDropDownList);
    // With MapList, each item is "text\tvalue": choosing 汇总生成 stores "2" in MB048, while the combo
    // still shows the text.
    mode->SetMapList(true);
    mode->Items()->Add("逐张生成\t1");
    mode->Items()->Add("汇总生成\t2");
    mode->SetDataSource(dsMain_);
    mode->SetDataField("MB048");
    auto* summary = Make<TRadioGroup>("rdgMB021", tsDetail_);
    summary->SetBounds(80, 136, 160, 60);
    summary->Items()->Add("汇总(&Y)");
    summary->Items()->Add("不汇总(&N)");
    summary->OnChange = [this, summary](TObject*) {
        // Index 0 writes Y and index 1 writes N. With no selection or a closed dataset nothing is
        // written. The dataset is switched into edit first so the field can take the value.
        if (summary->ItemIndex() < 0 || !cdsMain_->Active()) return;
        if (!Editing()) cdsMain_->Edit();
        cdsMain_->FieldByName("MB021")->SetAsString(summary->ItemIndex() == 0 ? "Y" : "N");
    };

    // The audit stamp of the data modules, in short: the change counter moves
    // with each saved change as the server's does, so that the record can be
    // saved again.
    cdsMain_->BeforePost = [this](TDataSet* ds) {
        // An insert stamps CREATOR and COMPANY; an edit stamps MODIFIER.
        const bool inserting = ds->State() == TDataSetState::dsInsert;
        ds->FieldByName(inserting ? "CREATOR" : "MODIFIER")->SetAsString(Brokers()->UserID);
        if (inserting) ds->FieldByName("COMPANY")->SetAsString(Brokers()->CompanyID);
        TField* flag = ds->FieldByName("FLAG");
        // FLAG starts at 1 on insert and otherwise goes up by one, wrapping at 1000: 998 becomes
        // 999, and 999 becomes 0.
        flag->SetAsInteger(inserting ? 1 : (flag->AsInteger() + 1) % 1000);
    };
    // Data changes refresh the panels as well as state changes, so the count follows a delete or a
    // refresh.
    dsMain_->OnStateChange = [this](TObject*) { ShowState(); };
    dsMain_->OnDataChange = [this](TObject*, TField*) { ShowState(); };
    cdsMain_->OnReconcileError = [this](TClientDataSet*, EReconcileError& e, TUpdateKind, TReconcileAction& action) {
        Brokers()->ShowMessageByCode("E", "000032", {Variant(e.Message())}, false);
        // raCancel drops the failed update after the E/000032 message has shown the server's text.
        action = TReconcileAction::raCancel;
    };
    gdHead_->OnDblClick = [this](TObject*) { EditRecord(); };
    // F9 in the grid hides the window: a window that ends by hiding instead of closing.
    gdHead_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState shift) {
        if (key == VK_F9 && shift.Empty()) {
            key = 0;
            Hide();
        }
    };
    // Created disabled and armed by OnShow. It disables itself before writing, so it fires once
    // per show.
    auto* ready = Make<TTimer>("tmReady", nullptr);
    ready->SetEnabled(false);
    ready->SetInterval(500);
    ready->OnTimer = [this, ready](TObject*) {
        ready->SetEnabled(false);
        sbMain_->Panels()->Items(2)->SetText("就绪");
    };
    OnShow = [this, ready](TObject*) {
        // The window returns to the browse page and grid first. A Locate that finds nothing leaves
        // the cursor where it was. In open mode 1, Add then switches to the detail page and
        // focuses edMB002.
        pgHead_->SetActivePage(tsBrowse_);
        if (gdHead_->CanFocus()) gdHead_->SetFocus();
        if (!Condition.empty()) cdsMain_->Locate("MB002", Variant(Condition));
        if (OpenMode == 1) Add();
        ready->SetEnabled(true);
    };
    OnClose = [this](TObject*, TCloseAction& action) { CloseAsked(action); };
}

bool TfrmTSTX01::OpenProgram(const Variant& params) {
    // ReturnCode is set before the connection is tried, so it is already 2 when the Connect
    // failure below returns false.
    TfrmRadical::OpenProgram(params);
    Brokers()->ConnectServices();
    SetCaption("设置分录性质-费用调整单(测试)");
    ReturnCode = 2;
    // The window works on the entry-property program's table and rights.
    Variant server = OpenConfiguredServer(WorkCenterLink().Login(), Brokers()->DatabaseName);
    // The array goes in by reference, so the server's Connect receives this array itself. A
    // non-zero result shows E/000010 and leaves cdsMain_ closed.
    Variant connect = Variant::ArrayOf({"TOVI58", Brokers()->UserID, Brokers()->CompanyID, Brokers()->DatabaseName, true, true});
    if (server.Call("Connect", ByRef(connect)).AsInt() != 0) {
        Brokers()->ShowMessageByCode("E", "000010", {}, false);
        return false;
    }
    sbMain_->Panels()->Items(3)->SetText(Brokers()->UserID + "@" + Brokers()->CompanyID + "/" + Brokers()->DatabaseName);
    cdsMain_->SetRemoteServer(server);
    cdsMain_->SetProviderName("pvdMain");
    cdsMain_->Open();
    const std::pair<const char*, const char*> labels[] = {
        {"MB002", "单别"}, {"MB003", "凭证单别"}, {"MB048", "生成方式"}, {"MB021", "汇总科目"}, {"MB019", "备注"}};
    // All fields are hidden first, then only the five listed are shown, with their labels.
    for (int i = 0; i < cdsMain_->FieldCount(); ++i) cdsMain_->Fields(i)->SetVisible(false);
    for (const auto& [name, label] : labels) {
        TField* f = cdsMain_->FieldByName(name);
        f->SetDisplayLabel(label);
        f->SetVisible(true);
    }
    ShowState();
    return true;
}

void TfrmTSTX01::ApplyCommandFlags() {
    // Bit 1 enables add, bit 2 edit and bit 8 delete. For example, CommandFlags 9 enables add and
    // delete and disables edit. Save is not gated here.
    const std::pair<TMenuItem*, uint16_t> commands[] = {{miAdd_, 1}, {miEdit_, 2}, {miDelete_, 8}};
    for (const auto& [item, bit] : commands) item->SetEnabled((CommandFlags & bit) != 0);
    for (const char* name : {"btnAdd", "btnEdit", "btnDelete"}) {
        auto* button = dynamic_cast<TToolButton*>(FindComponent(name));
        // Each button copies the state of its menu item, so this loop must run after the items
        // have been set above.
        button->SetEnabled(button->MenuItem()->Enabled());
    }
}

bool TfrmTSTX01::Editing() const {
    return cdsMain_->State() == TDataSetState::dsEdit || cdsMain_->State() == TDataSetState::dsInsert;
}

void TfrmTSTX01::ShowState() {
    if (!sbMain_ || sbMain_->Panels()->Count() < 4) return;
    const TDataSetState state = cdsMain_->State();
    // Panel 0 shows 新增, 更改 or, for any other state, 浏览. Panel 1 shows "共 N 笔" while the dataset is
    // active and is empty otherwise.
    sbMain_->Panels()->Items(0)->SetText(state == TDataSetState::dsInsert ? "新增" : state == TDataSetState::dsEdit ? "更改" : "浏览");
    sbMain_->Panels()->Items(1)->SetText(cdsMain_->Active() ? "共 " + std::to_string(cdsMain_->RecordCount()) + " 笔" : "");
}

void TfrmTSTX01::Add() {
    // A new record starts with MB001 K5, MB048 "1" and MB021 Y, and focus moves to its MB002 edit.
    cdsMain_->Append();
    cdsMain_->FieldByName("MB001")->SetAsString("K5");
    cdsMain_->FieldByName("MB048")->SetAsString("1");
    cdsMain_->FieldByName("MB021")->SetAsString("Y");
    pgHead_->SetActivePage(tsDetail_);
    edMB002_->SetFocus();
}

void TfrmTSTX01::EditRecord() {
    // Does nothing on an empty dataset. Otherwise it edits the current record and focuses MB003.
    if (cdsMain_->IsEmpty()) return;
    cdsMain_->Edit();
    pgHead_->SetActivePage(tsDetail_);
    edMB003_->SetFocus();
}

bool TfrmTSTX01::Save() {
    // Returns true when nothing is pending, so CloseAsked treats a browse state as saved.
    if (!Editing()) return true;
    // Moves any text still in the focused edit into its field, so the MB002 check sees it.
    cdsMain_->UpdateRecord();
    // An empty MB002 shows E/000003 naming 单别 and returns false. The record stays in edit, with
    // focus on that edit.
    if (cdsMain_->FieldByName("MB002")->AsString().empty()) {
        Brokers()->ShowMessageByCode("E", "000003", {Variant("单别")}, false);
        edMB002_->SetFocus();
        return false;
    }
    cdsMain_->Post();
    // ApplyUpdates(0) returns its error count, so the save counts only when that is 0. The browse
    // page is shown in either case.
    const bool saved = cdsMain_->ApplyUpdates(0) == 0;
    pgHead_->SetActivePage(tsBrowse_);
    return saved;
}

void TfrmTSTX01::DeleteRecord() {
    // Skipped on an empty dataset or while editing. Only mrOk to C/000001 deletes, and the delete
    // is sent to the server at once.
    if (cdsMain_->IsEmpty() || Editing()) return;
    if (Brokers()->ShowMessageByCode("C", "000001", {}, false) != mrOk) return;
    cdsMain_->Delete();
    cdsMain_->ApplyUpdates(0);
}

void TfrmTSTX01::LookUpDocumentType() {
    // Looks up in CMSMQ with "19" and the filter K5, starting from the edit's text. The first
    // column of the first row returned becomes MB002; a non-array or empty result changes nothing.
    const Variant rows = Brokers()->OpenPikvalo("CMSMQ", "19", Variant::ArrayOf({"K5"}), edMB002_->Text());
    if (!rows.IsArray() || rows.Count() == 0) return;
    if (!Editing()) cdsMain_->Edit();
    cdsMain_->FieldByName("MB002")->SetAsString(rows.Elements().front().Elements().front().AsString());
}

void TfrmTSTX01::LookUpPhrase() {
    const std::string phrase = Brokers()->GetPhrase(edMB019_->Text());
    // An empty phrase leaves MB019 as it was; otherwise the phrase replaces the whole remark.
    if (phrase.empty()) return;
    if (!Editing()) cdsMain_->Edit();
    cdsMain_->FieldByName("MB019")->SetAsString(phrase);
}

void TfrmTSTX01::AppendCharacter() {
    Variant chosen;
    Brokers()->ShowCharaters(1, false, chosen);
    if (!chosen.IsArray() || chosen.Count() == 0) return;
    if (!Editing()) cdsMain_->Edit();
    TField* remark = cdsMain_->FieldByName("MB019");
    // Only the first chosen entry is used and it is appended: a remark of "ab" with "c" chosen
    // becomes "abc".
    remark->SetAsString(remark->AsString() + chosen.Elements().front().AsString());
}

void TfrmTSTX01::CloseAsked(TCloseAction& action) {
    if (Editing()) {
        const bool inserting = cdsMain_->State() == TDataSetState::dsInsert;
        // Asks D/000001 for a new record and D/000002 for an edited one. Cancel keeps the window
        // open, and so does Yes followed by a failed Save. No discards the change. Every other
        // outcome ends in caFree.
        const int answer = Brokers()->ShowMessageByCode("D", inserting ? "000001" : "000002", {}, false);
        if (answer == mrCancel || (answer == mrYes && !Save())) {
            action = TCloseAction::caNone;
            return;
        }
        if (answer == mrNo) cdsMain_->Cancel();
    }
    action = TCloseAction::caFree;
}

__attribute__((constructor)) void ModuleStartUp() {
    // Runs when the library loads and makes this form the class to build. dladdr finds the file of
    // the library that contains this function.
    frmRadicalClass = &TfrmTSTX01::StaticClass();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModuleStartUp), &info) && info.dli_fname) SetModuleFileName(info.dli_fname);
}

__attribute__((destructor)) void ModuleShutDown() {
    // Clears the pointer only if it still refers to this class.
    if (frmRadicalClass == &TfrmTSTX01::StaticClass()) frmRadicalClass = nullptr;
}

}  // namespace

// Exported under C linkage so the host can find it by name.
extern "C" __attribute__((visibility("default"))) TDLLBaseController* GetController() { return CreateController(); }
