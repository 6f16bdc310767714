#pragma once
// `TfrmBase`: the record-maintenance window every program window shares. On top
// of TfrmRadical it holds the tool bar and menu of the record commands (add,
// query, edit, delete, print, first, prior, next, last, exit), the edit state
// of the data module's main dataset `cdsMain` (browse, edit, insert), the rules
// that switch the commands on and off from the user's rights, the host's
// command flags and the state, the required-field check before every post,
// the record-owner rights, the questions on cancel and close, the find dialog
// and the per-user settings document. Saving and querying belong to the
// single-table window (SaveRecord is abstract here, QueryRecords does nothing).
//
// Window definition (made by the constructor; a subclass adds to it):
//   Status     status bar, panels 0 state ("浏览", 40), 1 free text (400),
//              2 "单据笔数" (50), 3 record position "0/0" (50), 4 server (60)
//   ToolBar1   flat, 25 x 25 buttons, images ImageList1 (18 x 18, tool-bar
//              images of the glyph store): btnAdd 新增, btnQuery 查询, btnEdit
//              更改, btnDelete 删除, btnPrint 打印, separator, btnFirst 第一个,
//              btnPrior 上一个, btnNext 下一个, btnLast 最后一个, btnReFresh 重取,
//              separator; each button runs its menu item's handler
//   MainMenu   owner-drawn: MenuItem1 "资料(&D)" (miAdd F5, miQuery F6, miEdit
//              F7, miDelete F8, miViewItem F10 hidden, miFirst Ctrl+H, miPrior,
//              miNext, miLast Ctrl+E, NG "保存视图(&G)"), MenuItem11 "功能(&F)"
//              (miToolBar Ctrl+S ticked, miManager Ctrl+M, mnSearch Ctrl+F),
//              MenuItem16 "退出(&X)" (miExit)
//   qvSearchDialog1  the find dialog's settings (SearchDialog); the dialog
//              (src/query/QvSearch.h) is made on the first find, with its
//              texts QvUserIntl1; SetSearchDialog can put another in its place.
//
// The data module (a TdmBase, created by the subclass) asks the window through
// IDataModuleWindow: CheckRequired before every post of a dataset,
// UpdateRecordRights after every scroll of cdsMain, EditState while editing.
//
// Closing: every way out (Esc in browse, 退出, the window manager's close
// button, Close) passes FormCloseQuery, which asks before unsaved work goes.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "src/data/BaseCD.h"
#include "src/forms/RadicalCF.h"

class TClientDataSet;
class TImageList;
class TMainMenu;
class TMenuItem;
class TMT_Doc;
class TQBEModel;
class TStatusBar;
class TToolBar;
class TToolButton;
class TwwDBGrid;

// How the find dialog `qvSearchDialog1` is configured: what the dialog
// component reads when it runs for the window.
struct TSearchDialogSettings {
    std::string Caption = "快速定位";
    bool CaseSensitive = false;
    bool Forward = true;              // direction: forward
    bool FromCursor = true;           // origin: from the cursor
    bool SortByFieldName = true;      // field list sorted by name
    bool ShowMessages = false;        // the window reports blank and not-found texts
    // The texts of QvUserIntl1.
    std::string SearchedTextBlank = "查找的值不可为空。";
    std::string SearchedTextNotFound = "\"%s\"没有找到";
};

class TfrmBase;
// Runs the find dialog modally for `grid` of `window` with the window's
// SearchDialog settings, calling back the window's qvSearchDialog1 handlers
// (InitDialog, SelectField, BeforeSearch, AfterSearch) as the dialog does.
using TSearchDialogRun = std::function<void(TfrmBase& window, TwwDBGrid* grid)>;
// Installs the find dialog (RunFindDialog by default); with an empty one
// mnSearch does nothing.
void SetSearchDialog(TSearchDialogRun run);
// The record window's own find dialog: its component qvSearchDialog1 (made on
// first use, so that the last search text stays with the window) with the texts
// QvUserIntl1, configured from the window's SearchDialog settings and calling
// the window's qvSearchDialog1 handlers.
void RunFindDialog(TfrmBase& window, TwwDBGrid* grid);

// Opens a file with the desktop's "open" action; ViewDocument uses it. The
// default is the desktop's own; tests install a recorder.
void SetDocumentOpener(std::function<void(const std::string& path)> open);

class TfrmBase : public TfrmRadical, public IDataModuleWindow {
    VELMORA_CLASS(TfrmBase)
public:
    explicit TfrmBase(TComponent* owner);
    ~TfrmBase() override;

    // ---- components ----
    TStatusBar* const Status;
    TImageList* const ImageList1;
    TToolBar* const ToolBar1;
    TToolButton* const btnAdd;
    TToolButton* const btnQuery;
    TToolButton* const btnEdit;
    TToolButton* const btnDelete;
    TToolButton* const btnPrint;
    TToolButton* const ToolButton6;     // separator
    TToolButton* const btnFirst;
    TToolButton* const btnPrior;
    TToolButton* const btnNext;
    TToolButton* const btnLast;
    TToolButton* const btnReFresh;
    TToolButton* const ToolButton12;    // separator
    TMainMenu* const MainMenu;
    TMenuItem* const MenuItem1;
    TMenuItem* const miAdd;
    TMenuItem* const miQuery;
    TMenuItem* const miEdit;
    TMenuItem* const miDelete;
    TMenuItem* const miViewItem;
    TMenuItem* const miFirst;
    TMenuItem* const miPrior;
    TMenuItem* const miNext;
    TMenuItem* const miLast;
    TMenuItem* const NG;
    TMenuItem* const MenuItem11;
    TMenuItem* const miToolBar;
    TMenuItem* const miManager;
    TMenuItem* const mnSearch;
    TMenuItem* const MenuItem16;
    TMenuItem* const miExit;
    TSearchDialogSettings SearchDialog;   // qvSearchDialog1 and its texts QvUserIntl1

    // ---- members, in order ----
private:
    uint8_t editState_ = 0;
public:
    bool CanAdd = false;
    bool CanQuery = false;
    bool CanEdit = false;
    bool CanDelete = false;
    bool CanPrint = false;
    // Items "dataset:field,field" joined by ";": fields that must not be empty
    // when saving. Built through MergeRequired/AddRequired.
    const std::string& RequiredFields() const noexcept { return requiredFields_; }
    // "dataset:field" of the field whose value names a document; empty here.
    std::string DocumentField;
    bool PassedValues = false;     // opened in mode 7 or 8
    bool SaveFailed = false;       // the last save failed
    bool FocusPageOne = true;      // "InputSettings001"/"IsFocusPageOne"
    bool KeepOnAdd = true;         // "InputSettings002"/"IsKeepOnAdd"
    // The query dialog and its model (whose WHERE and ORDER texts
    // OpenFromQueryDialog loads), both set by the single-table window when it
    // creates the dialog; a dialog this window owns is freed when it closes.
    TCustomForm* QueryDialog = nullptr;
    TQBEModel* QueryModel = nullptr;
    std::string CurrentWhere;      // condition and order of the last load of cdsMain
    std::string CurrentOrder;
    bool PrintPreview = false;
    // The four guarded control lists (ApplyControlRights format): the first and
    // second follow rights 32/34 and 33/35, the third and fourth SYS024.
    std::array<std::string, 4> GuardedControls;

    // ---- overridable operations, in slot order ----
    // Starts a new record (state insert) over an emptied cdsMain; true when
    // there is a data module. `newSeries` starts a new series of records.
    virtual bool AddRecord(bool newSeries);
    // Puts the current record into edit (state edit) when changes are allowed
    // and cdsMain is open, browsing and not empty; true when it did.
    virtual bool EditRecord();
    // Deletes the current record (C/000001 first when `ask`) and sends the
    // delete to the server. A refused delete (reconcile error, lost
    // connection) is logged "BaseCF-484", shown as E/000007, and the record
    // comes back with its pending delete cancelled; false then. The state
    // becomes browse in every case.
    virtual bool DeleteRecord(bool ask);
    virtual bool QueryRecords();   // true; the single-table window queries
    virtual bool PrintRecord();    // true; the program window prints
    // Saves the record being added or edited; the single-table window saves.
    virtual bool SaveRecord() = 0;
    // Discards the record being added or edited and every pending change
    // (C/000004 while inserting, C/000002 while editing, when `ask` and there
    // is something to lose); true when confirmed or nothing needed asking.
    virtual bool CancelRecord(bool ask);
    virtual bool CloseWindow();    // Close; true
    // F10: the document DocumentField names, checked out of the document
    // store and opened; true when opened.
    virtual bool ViewDocument();
    // Can* from the rights, then ApplyCommandFlags.
    virtual void ApplyRightsToCommands();
    // Reloads cdsMain with the query dialog's condition and order.
    virtual void OpenFromQueryDialog();
    virtual bool KeepEditing();    // false; CancelRecord consults it
    // The required-field check of the dataset (see the .cpp); false stops the post.
    bool CheckRequired(TDataSet* dataSet) override;
    // The same check of the fields a field-list text names for the dataset
    // (CheckRequired checks RequiredFields).
    bool CheckRequiredFields(TDataSet* dataSet, const std::string& fieldList);
    // Panel 0 shows the state of kind 1 browse, 2 edit, 3 insert; then the commands.
    virtual void ShowState(int kind);
    // Edit, delete and print rights of the current record (right 31), the
    // commands and the record position.
    void UpdateRecordRights(TDataSet* dataSet) override;
    // The grid layout of every dataset of the data module, under the user id
    // and the program id followed by "C".
    virtual void SaveGridView();
    virtual void LoadGridView();
    // Empty; the single-table window colours required and key fields.
    virtual void ColourRequiredFields();
    virtual std::string TranslateCondition(const std::string& text);   // unchanged
    // Loads cdsMainColor with the condition and order, then AfterOpenColorData;
    // false on any error.
    virtual bool OpenColorData(const std::string& condition, const std::string& order);
    // Loads cdsMainColor for the current record's key; false on any error.
    virtual bool OpenColorDataForCurrent();
    virtual void AfterOpenColorData();   // empty

    // ---- operations of the program window core implemented here ----
    void ApplyCommandFlags() override;
    void ApplyRights() override;
    void LoadUserRights() override;
    void LoadConfig() override;
    void LoadRequiredFields() override;
    void AfterShow() override;
    void LookupF2(uint16_t& key, TWinControl* control) override;
    void LookupF3(uint16_t& key, TWinControl* control) override;
    void LookupF4(uint16_t& key, TWinControl* control) override;
    void LookupF11(uint16_t& key, TWinControl* control) override;
    // The topic of the focused field while a record is added or edited, else topic + "0000".
    std::string HelpTopic(const std::string& topic) override;

    // ---- other operations ----
    // For cdsMain: remembers CurrentWhere/CurrentOrder and loads the colour
    // rows alike; then loads the dataset with the condition and order.
    virtual void OpenMain(TClientDataSet* dataSet, const std::string& condition, const std::string& order);
    uint8_t EditState() const override { return editState_; }
    // EditState := state (0 browse, 1 edit, 2 insert), then ShowState.
    void SetEditState(uint8_t state);
    // Merges items "dataset:field,..." into RequiredFields: dataset names
    // without regard to case, fields de-duplicated in order of first
    // appearance, items without dataset or fields skipped.
    void MergeRequired(const std::string& spec);
    void AddRequired(const std::string& spec);
    // Cuts the fields of each item "dataset:field,..." out of the entry of the
    // same dataset (names without regard to case, whole names only; the
    // entry's other fields keep their order).
    void RemoveRequired(const std::string& spec);
    // For each item "dataset:field,...": mode "ReadOnly" makes the field and
    // every window control bound to it read-only (no tab stop, the window's
    // colour); "Disabled" hides the field and unbinds and disables the controls.
    void ApplyControlRights(const std::string& spec, const std::string& mode);
    // The key's flag in the user's settings group; the default on any failure.
    bool GetUserSettingFlag(const std::string& section, const std::string& key, bool defaultValue);
    // The settings document, read from the server on first use.
    TMT_Doc& UserSettings();
    // The field pop-up (F11): the character picker into a listed field.
    void FieldPopup(TWinControl* control, const std::string& fieldList, bool allowReadOnly);
    // The data module as TdmBase, or nullptr.
    TdmBase* BaseData() const;

    // ---- published handlers ----
    void FormCreate(TObject* sender);
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormActivate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void miAddClick(TObject* sender);
    void miQueryClick(TObject* sender);
    void miEditClick(TObject* sender);
    void miDeleteClick(TObject* sender);
    void miFirstClick(TObject* sender);
    void miPriorClick(TObject* sender);
    void miNextClick(TObject* sender);
    void miLastClick(TObject* sender);
    void miExitClick(TObject* sender);
    void miToolBarClick(TObject* sender);
    void miManagerClick(TObject* sender);
    void miViewItemClick(TObject* sender);
    void NGClick(TObject* sender);
    void MenuItem11Click(TObject* sender);
    void mnSearchClick(TObject* sender);
    void DateFieldDBComboDlgExit(TObject* sender);
    // The find dialog's events. InitDialog: the dialog form takes the tool
    // bar's font and display texts; the field list starts at the grid's
    // selected field, whose name it returns. BeforeSearch: false stops the
    // search (blank text). AfterSearch: reports a failed search.
    void qvSearchDialog1SelectField(TwwDBGrid* grid, const std::string& fieldName);
    std::string qvSearchDialog1InitDialog(TCustomForm* dialog, TwwDBGrid* grid);
    bool qvSearchDialog1BeforeSearch(const std::string& searchText);
    void qvSearchDialog1AfterSearch(const std::string& searchText, bool found);

private:
    void DefineWindow();
    // The record position panel: record number "/" count, or the count alone.
    void ShowRecordPosition();
    // The state text of a ShowState kind.
    std::string StateText(int kind) const;
    // The grid the focused control is or sits in, or nullptr.
    TwwDBGrid* FocusedGrid() const;
    // True when cdsMain is open, browsing, not empty and may be changed.
    bool MainChangeable() const;
    // True when a control bound to the dataset holds typed text not yet in its field.
    bool ControlsModified(const TDataSet* dataSet) const;

    std::string requiredFields_;
    std::unique_ptr<TMT_Doc> userSettings_;
};
