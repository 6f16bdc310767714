#pragma once
// `TfrmSingle`: the window of programs that maintain one table. Its client
// area is the page control `pgHead`: head pages with the record's fields
// (`tbsHead1` and whatever the program adds), the page of user-defined fields
// `tbsUDF` and, always last, the browse page `tbsBrowse` with the grid `gdHead`
// over the single-table data module's `cdsMain`. The user browses in the grid
// and adds or edits on the head pages.
//
// Window definition added to TfrmBase's (made by the constructor):
//   pnlHead      top panel, hidden; enabled while editing with right 0
//   pgHead       TExtPageControl filling the client area: tbsHead1 "详细字段",
//                tbsUDF "自定义信息" (tab hidden) with edUDF01..12, edUDF51..62
//                and cboUDF01..12, tbsBrowse "信息浏览" with gdHead
//   btnOK, btnCancel          tool buttons 保存 / 取消 (after ToolButton12)
//   btnColorQuery, btnCalc    colour filter and calculator, after ToolButton6
//   mnCondition  saved query schemes (drop-down of btnQuery)
//   popPrint     miDirectPrint, miPriewPrint, miVoucherFormatsPrint (drop-down of btnPrint)
//   pmColorCondition          colour conditions (drop-down of btnColorQuery)
//   menus        MenuItem1 + miPreview, miPrint, miVoucherFormats; MenuItem11 +
//                miOK (F12), miCancel; miExport (miTable2Excel Ctrl+F1,
//                miTable2Excel2 Ctrl+F2); P1 (miBBPrint, miBBSelectAll,
//                miBBUnSelectAll); miTools (miCacl, miOptions)
//
// Keys: Ctrl+Tab / Ctrl+PageDown and Ctrl+Shift+Tab / Ctrl+PageUp move between
// pages (while editing the round never reaches the browse page); Enter in the
// grid shows the record on page 0. While editing, Enter on the last control of
// a head page goes to the next page, on LastControl (or a button of that radio
// group) saves, elsewhere moves on as Tab; "+", "*", "/" in a numeric field
// open the calculator.
//
// The show step performs the host's open mode: 1 add, 3 edit, 5 print, 7 add
// with preset values, 8 edit with preset values, 10 browse only, 11 import an
// XML document (the condition text) and close. Closing gives ReturnCode 1
// after modes 7 and 8, else 2.
//
// Seams left for the dialogs that live elsewhere (each a settable function;
// without one the command does what it can without the dialog):
//   SetQueryDialogFactory  the query dialog (a window with its model) QueryRecords runs
//   SetSchemeRestorer      loading a saved scheme text into the model
//   SetOptionsDialog       the options dialog of miOptionsClick
//   SetColorFilter         the colour rules of the colour filter
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/vcl/DBGrid.h"
#include "src/data/SingleCD.h"
#include "src/forms/BaseCF.h"
#include "src/server/UserSettings.h"

class TExtPageControl;
class TFDBGrid;
class TImageList;
class TPanel;
class TPopupMenu;
class TQvBtnDBEdit;
class TQvDBComboBox;
class TTabSheet;
class TUDFField;
class TUDFFields;
class TfrmSingle;

// Creates the query dialog owned by the window and sets `model` to the dialog's
// model (which the dialog owns); the model's Execute shows the dialog. Without
// a factory the window has no query dialog: the query command only shows the
// browse page.
using TQueryDialogFactory = std::function<TCustomForm*(TfrmSingle& window, TQBEModel*& model)>;
void SetQueryDialogFactory(TQueryDialogFactory factory);

// Loads a saved scheme (its page and scheme text, program text) into the model.
using TSchemeRestorer = std::function<void(TQBEModel& model, int activePage, const std::string& schemeText)>;
void SetSchemeRestorer(TSchemeRestorer restore);

// Runs the options dialog owned by the window, starting from the window's
// current options; true after OK with `options` holding the user's answer.
using TOptionsDialog = std::function<bool(TfrmSingle& window, TUserOptions& options)>;
void SetOptionsDialog(TOptionsDialog dialog);

// How the colour filter dialog was closed: with OK (the window then filters),
// cancelled (nothing changes), or with colour management switched off.
enum class TColorDialogEnd { Accepted, Cancelled, SwitchedOff };

// The colour rules of a window's grid (colour management). All members may be
// empty; an empty Load means the program has no colour query form.
struct TColorFilter {
    // Loads the rules of section "head" and fills the owner-drawn menu; true
    // when a colour query form exists.
    std::function<bool(TfrmSingle& window, TPopupMenu* menu)> Load;
    // Runs the colour filter dialog.
    std::function<TColorDialogEnd(TfrmSingle& window)> Run;
    // Applies one condition of the menu.
    std::function<void(TfrmSingle& window, TMenuItem* item)> Select;
    // Reloads with the chosen colour condition.
    std::function<void(TfrmSingle& window)> Filter;
    // Paints a row by the rules.
    std::function<void(TfrmSingle& window, TField* field, TFont* font, TBrush* brush)> CellColors;
    // The rule's "msg" of the record under the mouse at (x, y) of gdHead.
    std::function<std::string(TfrmSingle& window, int x, int y)> RowMessage;
    // Clears the highlighting.
    std::function<void(TfrmSingle& window)> Reset;
    // The colours of the current record: forgotten, and taken from the colour dataset.
    std::function<void(TfrmSingle& window)> ClearRecord;
    std::function<void(TfrmSingle& window, TDataSet* colorData)> TakeRecord;
};
void SetColorFilter(TColorFilter filter);
// The colour filter installed (every member empty until one is).
const TColorFilter& ColorFilter();

class TfrmSingle : public TfrmBase, public ISingleDataModuleWindow {
    VELMORA_CLASS(TfrmSingle)
public:
    explicit TfrmSingle(TComponent* owner);
    ~TfrmSingle() override;

    // ---- components ----
    TPanel* const pnlHead;
    TExtPageControl* const pgHead;
    TTabSheet* const tbsHead1;
    TTabSheet* const tbsUDF;
    TTabSheet* const tbsBrowse;
    TFDBGrid* const gdHead;
    TToolButton* const btnOK;
    TToolButton* const btnCancel;
    TToolButton* const btnColorQuery;
    TToolButton* const btnCalc;
    TPopupMenu* const mnCondition;
    TPopupMenu* const popPrint;
    TMenuItem* const miDirectPrint;
    TMenuItem* const miPriewPrint;
    TMenuItem* const miVoucherFormatsPrint;
    TPopupMenu* const pmColorCondition;
    TImageList* const SortMapList;
    TImageList* const imgSingle;
    TMenuItem* const miPreview;
    TMenuItem* const miPrint;
    TMenuItem* const miVoucherFormats;
    TMenuItem* const N1;           // separator before miOK
    TMenuItem* const miOK;
    TMenuItem* const miCancel;
    TMenuItem* const miExport;
    TMenuItem* const miTable2Excel;
    TMenuItem* const miTable2Excel2;
    TMenuItem* const P1;
    TMenuItem* const miBBPrint;
    TMenuItem* const N2;           // separator in P1
    TMenuItem* const miBBSelectAll;
    TMenuItem* const miBBUnSelectAll;
    TMenuItem* const miTools;
    TMenuItem* const miCacl;
    TMenuItem* const miOptions;
    // The user-defined field controls of tbsUDF: edUDF01..12 then edUDF51..62,
    // and cboUDF01..12.
    std::vector<TQvBtnDBEdit*> UDFEdits;
    std::vector<TQvDBComboBox*> UDFCombos;

    // ---- members, in order ----
    std::vector<std::string> PageLastControls;   // last input control of each head page
    TWinControl* LastControl = nullptr;          // last input control of the last head page
    TWinControl* FirstAddControl = nullptr;      // focused after add (the program sets it)
    TWinControl* FirstEditControl = nullptr;     // focused after edit
    std::string LinkFields;        // fields with related-program links, separated by character 3
    bool LinkArmed = false;        // a Ctrl-click on a link cell follows the link
    bool ConditionApplied = false; // the show step loaded records with the host's condition
    bool ImportDone = false;       // an open-mode-11 import ran; the window closes after showing
    bool ColorManage = false;      // "InputSettings003"/"IsColorManage"
    TTabSheet* SavedFocusPage = nullptr;

    // ---- overrides ----
    bool AddRecord(bool newSeries) override;
    bool EditRecord() override;
    bool QueryRecords() override;
    bool SaveRecord() override;
    bool CancelRecord(bool ask) override;
    // Deletes as TfrmBase does, then removes the record's attachment entries.
    bool DeleteRecord(bool ask) override;
    void ApplyCommandFlags() override;
    void ShowState(int kind) override;
    // cdsMain: the key fields first, then the required fields.
    bool CheckRequired(TDataSet* dataSet) override;
    void AfterShow() override;
    void LoadUserRights() override;
    void LoadConfig() override;
    void ApplyRights() override;
    void LoadRequiredFields() override;
    // Required fields RGB(255,255,175), key fields RGB(0,200,200).
    void ColourRequiredFields() override;
    // F2 on a user-defined edit opens its configured lookup.
    void LookupF2(uint16_t& key, TWinControl* control) override;
    bool KeepEditing() override;

    // ---- overridable operations, in slot order ----
    // The rules of a page change (pgHeadChange): no browse page while editing
    // with FocusPageOne, no barred page.
    virtual void ApplyPageRights(bool pageControlChanged);
    // Four attachment operations: empty, their places kept for windows that
    // manage attachments (this module does not).
    virtual void AttachmentHook1() {}
    virtual void AttachmentHook2() {}
    virtual void AttachmentHook3() {}
    virtual void AttachmentHook4() {}
    // Makes the fields of editable grid-package combo boxes required unless both
    // code pages are "936".
    virtual void AddComboRequired();
    // Enables the batch-print items and shows the selection column while batch
    // selection is possible.
    virtual void UpdateBatchMenu();
    // The derived value of a rule (the server's "QueryUDFData" over the sources).
    virtual void RecomputeUDF(const TUDFField& rule, const Variant& presetValues, std::string& value);
    // A source field of derived user-defined values changed: recompute them.
    virtual void UDFSourceChanged(TField* field);
    // "TABLE.FIELDx" of a rule's source: the cdsMain field (the last character
    // dropped) when TABLE is the main table; nullptr otherwise.
    virtual TField* FieldOfColumn(const std::string& column);
    virtual void RunColorFilter();
    virtual void ColorMenuClick(TMenuItem* item);
    virtual void AfterShowHook();   // empty
    // Open modes 7 and 8: the values ([0, i] field, [1, i] value) preset the record.
    virtual void AddWithValues(const Variant& values);
    virtual void EditWithValues(const Variant& values);
    // Ctrl-click on a link cell: starts the related program with its condition.
    virtual void FollowLink(TwwDBGrid* grid, TDataSet* dataSet);
    // A saved scheme of mnCondition loads the records it selects.
    virtual void RunSavedScheme(TMenuItem* item);
    // Three document-type look-ups: empty, their places kept for windows of
    // documents with types (this module has none).
    virtual void DocTypeHook1() {}
    virtual void DocTypeHook2() {}
    virtual void DocTypeHook3() {}
    // The key of the default voucher format: the current value of the first key field.
    virtual std::string VoucherFormatKey();
    // Fills `menu` with the print formats (rebuilding when asked or empty) and
    // ticks the machine's default for VoucherFormatKey.
    virtual void BuildVoucherFormats(TMenuItem* menu, bool rebuild);
    // Open mode 11: adds and saves every record of the import document (see
    // SingleImport.h), one after the other. Field names neither dataset has, a
    // value longer than its field, a value its field refuses, a record the
    // server refuses, and a document that cannot be read each end the import
    // with E/000032 telling what and how many records were saved before; the
    // failed record leaves nothing behind. Any document handed over sets
    // ImportDone.
    virtual void ImportRecords(const std::string& documentText);

    // ---- other operations ----
    TdmSingle* SingleData() const;
    // The saved-scheme menu, rebuilt at every show and when the query dialog
    // changes the scheme list.
    void BuildSchemeMenu();
    // The calculator on the focused control (button, miCacl, "+", "*", "/").
    void RunCalculator(TWinControl* control);
    // Rules of derived user-defined values, read by LoadUserRights.
    const TUDFFields* UDFRules() const noexcept { return udfRules_.get(); }

    // ---- what the data module asks ----
    bool ColorManageOn() const override { return ColorManage; }
    void RefreshColorData(bool added) override;
    void ClearRecordColours() override;
    void TakeRecordColours(TDataSet* colorData) override;
    void ApplyFieldDefaults() override;
    bool BrowseRecordSelected() const override;
    void RefreshBrowseLayout() override;
    bool SortAllowed() const override;
    bool HoldsHostCondition() const override { return !Condition.empty(); }
    std::string ProfileFolder() const override { return ProfilePath; }

    // ---- published handlers ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    // TfrmBase's close question; a save it runs does not close the window a second time.
    void FormCloseQuery(TObject* sender, bool& canClose);
    void FormDestroy(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void FormKeyPress(TObject* sender, char32_t& key);
    void FormResize(TObject* sender);
    void pgHeadChanging(TObject* sender, bool& allowChange);
    void pgHeadChange(TObject* sender);
    void miOKClick(TObject* sender);
    void miCancelClick(TObject* sender);
    void gdHeadCalcCellColors(TObject* sender, TField* field, TGridDrawState state, bool highlight, TFont* font,
                              TBrush* brush);
    void gdHeadCalcTitleAttributes(TObject* sender, const std::string& fieldName, TFont* font, TBrush* brush,
                                   TAlignment& titleAlignment);
    void gdHeadTitleButtonClick(TObject* sender, const std::string& fieldName);
    void gdHeadColEnter(TObject* sender);
    void gdHeadDblClick(TObject* sender);
    void gdHeadKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void gdHeadKeyUp(TObject* sender, uint16_t& key, TShiftState shift);
    void gdHeadMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void gdHeadMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void gdHeadCalcTitleImage(TObject* sender, TField* field, TwwTitleImageAttributes& attributes);
    // printing
    void miPrintClick(TObject* sender);
    void miPreviewClick(TObject* sender);
    void MenuItem1Click(TObject* sender);
    void popPrintPopup(TObject* sender);
    void MenuItemVoucherFormatClick(TObject* sender);
    void P1Click(TObject* sender);
    void miBBPrintClick(TObject* sender);
    void miBBSelectAllClick(TObject* sender);
    void miBBUnSelectAllClick(TObject* sender);
    // field services
    void btnCalcClick(TObject* sender);
    void btnColorQueryClick(TObject* sender);
    void miTable2ExcelClick(TObject* sender);
    void miTable2Excel2Click(TObject* sender);
    void miOptionsClick(TObject* sender);

private:
    void DefineWindow();
    // Step 8 of the show: the fields that have related-program links.
    void LoadLinkFields();
    // Loads cdsMain with a condition and order as the query command does
    // (SetTopRow in dialect 0; errors shown, then W/000001); then the browse page.
    void LoadQueryResult(const std::string& condition, const std::string& order, int topRows);
    // The user-defined edits bound to cdsMain, their labels and the derived-value rules.
    void SetUpUDFControls();
    void SetUDFHints();
    // F2 on a user-defined edit; true when the control was one.
    bool LookupUDF(TWinControl* control);
    // The colour-management reset after the options or colour dialog switched it off.
    void ResetColorManage();
    // Goes to a page as the user would (the change rules run).
    void GoToPage(int index);
    void FocusGrid();
    // Whether the grid's selected column is the data module's selection column.
    bool OnSelectColumn() const;
    void ToggleCurrentSelection();
    bool Editing() const;   // cdsMain in edit or insert

    std::unique_ptr<TUDFFields> udfRules_;
    // Whether the field is one of LinkFields.
    bool IsLinkField(const TField* field);

    bool linkHintShown_ = false;
    bool closeAsked_ = false;   // the close question is running
    std::vector<std::string> linkNames_;   // LinkFields split, as of linkNamesOf_
    std::string linkNamesOf_;
};
