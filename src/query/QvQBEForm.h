#pragma once
// `TQBEForm`: the query dialog window over the query model (QvQBE.h). The user
// states conditions on the grid page ("一般选项", one condition per row) or the
// advanced page ("高级设置", a free condition text and a sort list), saves and
// reopens them as schemes in the left panel, and on OK the dialog hands its
// window a WHERE text and an ORDER text.
//
// The window (a program window) creates the dialog once, as its owner, calls
// Prepare with its main dataset, and then Execute for each query; RestoreScheme
// and ApplyScheme run a saved scheme without showing the dialog. The dialog
// reaches the server through the data module given in its context: the scheme
// calls ("LoadTable", "InsertConTable", "DeleteConTable", "ChangeConName"), the
// scheme dataset `cdsSaveCondition` ("pvdConSave") and the broker's session and
// value check.
//
// Messages: twelve lines, shown by index (kQBEMessage...), from the language
// text "moMsgLngLines" of "TQBEForm", else the built-in texts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/forms/QVForm.h"
#include "src/query/QvQBE.h"

class TBitCheckBox;
class TButton;
class TClientDataSet;
class TCustomComboBox;
class TDataSource;
class TExtPageControl;
class TFCheckListBox;
class THintWindow;
class TFDbCheckBox;
class TLabel;
class TListItem;
class TListView;
class TMemo;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TQvComboBox;
class TRadioGroup;
class TSpeedButton;
class TSplitter;
class TTabSheet;
class TToolBar;
class TToolButton;
class TdmRadical;
class TwwDBComboBox;
class TComboBox;

// Indexes of the message lines.
enum TQBEMessage {
    kQBEValueEmpty = 0,
    kQBESaveFailed = 1,
    kQBENameColumn = 2,
    kQBEDateColumn = 3,
    kQBEOpenFailed = 4,
    kQBEDeleteQuestion = 5,
    kQBEBadDate = 6,
    kQBEBadYearMonth = 7,
    kQBENameEmpty = 8,
    kQBENameTooLong = 9,
    kQBENameTaken = 10,
    kQBERenameFailed = 11,
};

// What the dialog needs from its window.
struct TQBEContext {
    // The window's data module: field formats (masks and handlers), the server
    // calls and the scheme dataset, and through its broker the user, program and
    // database. Without one the dialog has no schemes and no formats.
    TdmRadical* DataModule = nullptr;
    int SqlType = 0;                 // the server's dialect
    int DateFormatType = 1;          // SYS001
    std::string DateSeparator = "/"; // SYS002
    // The item list of the head grid's combo box bound to a field, or nullptr.
    std::function<const TStrings*(const TField& field)> HeadPickList;
    // The scheme list changed (saved or deleted): the window rebuilds its menu.
    std::function<void()> OnSchemesChanged;
    // A scheme was renamed: the window renames its menu item (old, new caption).
    std::function<void(const std::string& oldName, const std::string& newName)> OnSchemeRenamed;
};

// The field formats of a data module as the query model asks for them. Which
// fields carry the date, year-month and year handlers is declared with
// SetFormat (the handlers themselves cannot be told apart once attached).
class TQBEDataModuleFormats : public IQBEFieldFormats {
public:
    explicit TQBEDataModuleFormats(const TdmRadical& dataModule);
    ~TQBEDataModuleFormats() override;
    void SetFormat(const std::string& fieldName, TQBEFieldFormat format);
    TQBEFieldFormat FormatOf(const TField& field) const override;
    std::string DateFieldEditMask() const override;
    std::string YMFieldEditMask() const override;
    // Through the data module's year-month input handler, on a scratch field.
    std::string YMText(const std::string& text) const override;

private:
    const TdmRadical& dm_;
    std::vector<std::pair<std::string, TQBEFieldFormat>> formats_;
    std::unique_ptr<TClientDataSet> scratch_;
};

// The controls of one condition page (the advanced page, or the detail page).
struct TQBEConditionPage {
    TTabSheet* Page = nullptr;
    TComboBox* cboField = nullptr;
    TComboBox* CbOperator = nullptr;
    TwwDBComboBox* cboValue = nullptr;
    TFDbCheckBox* ckbValue = nullptr;
    TRadioGroup* rgLogic = nullptr;
    TButton* BBClear = nullptr;
    TButton* BbAssign = nullptr;
    TMemo* Memo = nullptr;
    TClientDataSet* cdsTemp = nullptr;
    TDataSource* dsTemp = nullptr;
};

class TQBEForm : public TQVForm {
    VELMORA_CLASS(TQBEForm)
public:
    TQBEForm(TComponent* owner, const TQBEContext& context);
    ~TQBEForm() override;

    TQBEModel& Model() noexcept { return *model_; }
    const TQBEContext& Context() const noexcept { return context_; }
    // The data module's formats, for a program to declare its date fields.
    TQBEDataModuleFormats* Formats() noexcept { return formats_.get(); }

    // ---- public operations ----
    // Stores the inputs, builds the lists, shows or hides the limit panel (33
    // pixels shorter when hidden), loads the scheme list, converts the window
    // once and fills the first grid rows.
    void Prepare(TDataSet* dataSet, const std::string& mainTable, bool hideLimit, const std::string& selectList,
                 const std::string& keyList);
    // Shows the dialog modally; see TQBEModel::Execute.
    TQBEModel::TResult Execute();
    int GetTopRows() const;
    void SetTopRows(int n);
    // The system value SYS151 as the limit; a value that is not a whole number
    // leaves the box as it is.
    void SetTopRowsFromSysValue(const std::string& sys151);
    std::string GetWhereText() const { return model_->GetWhereText(); }
    const std::string& GetOrderText() const { return model_->GetOrderText(); }
    // Fills the dialog from a scheme; false when the text cannot be read.
    bool RestoreScheme(int page, const std::string& schemeText);
    // DoCondition without the dialog.
    TQBEModel::TResult ApplyScheme();
    // Copies the page controls into the model and builds the texts.
    void DoCondition();

    // ---- schemes ----
    // The scheme text of the active page (the stored format).
    std::string SchemeText() const;
    // Reloads the scheme list from the server.
    void LoadSchemes();
    // btnInsert: asks a name and saves the active page under it.
    void SaveScheme();
    // btnOpen / double click: loads the selected scheme.
    void OpenScheme();
    // btnDelete: asks, then deletes the selected scheme.
    void DeleteScheme();
    // An in-place edit of a scheme caption ended with `text`, which becomes the
    // caption that stays.
    void RenameScheme(TListItem* item, std::string& text);
    // Message line `index` (the language file's, else the built-in one).
    std::string MessageLine(int index) const;

    // ---- advanced page ----
    // Prepares the value box of a condition page for its selected field.
    void PrepareValueBox(TQBEConditionPage& page);
    // BbAssign: adds a condition line from the page's boxes.
    void AssignCondition(TQBEConditionPage& page);
    void AddSortFields();
    void RemoveSortField();
    // The mouse over an item of a sort list: a tooltip with the item's text when
    // it is wider than the item (index -1: none). The tooltip goes when the mouse
    // moves to another item, over the page outside the lists, or the window closes.
    void ShowItemTip(TFCheckListBox* list, int index);
    void ReleaseItemTip();
    THintWindow* ItemTip() const noexcept { return itemTip_; }

    // ---- components ----
    TPanel* Panel2 = nullptr;
    TQvComboBox* cbTopRow = nullptr;
    TPanel* pnlCondition = nullptr;
    TLabel* lblCondition = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* btnInsert = nullptr;
    TToolButton* btnOpen = nullptr;
    TToolButton* btnDelete = nullptr;
    TToolButton* ToolButton1 = nullptr;
    TListView* lstCondition = nullptr;
    TPopupMenu* mnList = nullptr;
    TMenuItem* N7 = nullptr;
    TMenuItem* N8 = nullptr;
    TMenuItem* N9 = nullptr;
    TMenuItem* N10 = nullptr;
    TSplitter* Splitter1 = nullptr;
    TExtPageControl* ExtPageControl1 = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TStringAlignGrid* sg1 = nullptr;
    TMemo* moMsgLNG = nullptr;
    TQBEConditionPage Advanced;   // TabSheet2: cboField, CbOperator, cboValue, ckbValue, rgLogic, ..., Memo1
    TQBEConditionPage Detail;     // TabSheet3: cboField2, ..., Memo2
    TBitCheckBox* chkBody = nullptr;
    TLabel* Label1 = nullptr;
    TFCheckListBox* ListBox1 = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TSpeedButton* SpeedButton2 = nullptr;
    TFCheckListBox* ListBox2 = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* BBOK = nullptr;
    TButton* BBCancel = nullptr;

private:
    void CreateComponents();
    // The tool bar's images from the icon theme (captions when it is missing).
    void AddToolImages();
    void CreateConditionPage(TQBEConditionPage& page, const std::string& suffix, TTabSheet* sheet);
    void FormCreate();
    void FormShow();
    void FormActivate();
    void BindGrid();
    // Removes every data row with an empty field cell (row 1 is cleared instead
    // when it is the only row); true when a row went or was cleared.
    bool RemoveEmptyRows();
    bool MayAddRow() const;
    void SelectCell(int col, int row);
    void ValidateValue(int row, std::string& value, bool& accept);
    void GridKeyDown(uint16_t& key, TShiftState shift);
    void SetDefaultButton();
    void ShowDetailPage(bool show);
    void SyncModel();
    void NextListView();
    void SetListView(int view);
    TListItem* FindSchemeItem(const std::string& caption) const;
    // Each column as wide as its header and its texts.
    void FitSchemeColumns();
    // Locates the scheme record by (UI caption); false when it is not there.
    bool LocateScheme(const std::string& caption) const;
    std::string UserID() const;
    std::string ProgramID() const;
    std::string DBText(const std::string& text) const;   // UIToDB
    std::string UIText(const std::string& text) const;   // DBToUI

    TQBEContext context_;
    std::unique_ptr<TQBEDataModuleFormats> formats_;
    std::unique_ptr<TQBEModel> model_;
    TStringList messages_;
    bool firstActivation_ = true;
    bool numericEntry_ = false;
    THintWindow* itemTip_ = nullptr;
    TFCheckListBox* tipList_ = nullptr;
    int tipIndex_ = -1;
};
