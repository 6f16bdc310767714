#pragma once
// `TColorQBEForm`: the colour filter dialog ("颜色筛选"). It shows one check box per
// colour condition of the head grid's rule, in the condition's colours; on OK the
// chosen conditions become the selected ones, and the window then reloads its
// grid with the colour filter (libColormanage.h: RunColorFilter).
//
// The hidden head panel's `chkColorManage` carries the colour-management state:
// unchecking it (the options dialog's switch) disables and clears the condition
// boxes, and the window reads ColorManageState after Execute to switch colour
// management off.
//
// What the window gives: itself as owner, the head grid's conditions and the
// user setting "InputSettings003"/"IsColorManage" it has read. What it gets back:
// Execute's answer (OK or not), the conditions' selected flags, ColorManageState.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/display/libColormanage.h"
#include "src/forms/QVForm.h"

// How the colour filter dialog closed (the single-table window's colour seam).
enum class TColorDialogEnd;

class TBitBtn;
class TBrokers;
class TCheckBox;
class TCodeConverter;
class TPanel;
class TPopupMenu;
class TScrollBox;

class TColorQBEForm : public TQVForm {
    VELMORA_CLASS(TColorQBEForm)
public:
    // Builds a check box per condition of `conditions` (copied).
    TColorQBEForm(TComponent* owner, const TColorConditions& conditions, bool colorManageSetting);
    ~TColorQBEForm() override;

    TPanel* pnlHead;
    TCheckBox* chkColorManage;
    TPanel* pnlMain;
    TScrollBox* boxMain;
    TPanel* pnlFoot;
    TBitBtn* BBOK;
    TBitBtn* BBCancel;

    // Shows the dialog modally with colour management `on` and the check boxes set
    // from the conditions' selected flags; on OK the dialog's selection is copied
    // into `conditions`. Returns whether the user confirmed.
    bool Execute(bool on, TColorConditions& conditions);
    bool ColorManageState() const;
    // The check box of condition `index` ("chkColor" + index).
    TCheckBox* ConditionBox(int index) const { return boxes_.at(static_cast<size_t>(index)); }
    const TColorConditions& Conditions() const noexcept { return *conditions_; }

private:
    void BuildCheckBoxes();
    void chkColorManageClick(TObject* sender);
    void BBOKClick(TObject* sender);
    std::unique_ptr<TColorConditions> conditions_;
    std::vector<TCheckBox*> boxes_;
};

// What a window with colour management keeps and does (the single-table window's
// colour commands): the rules of section "head", the owner-drawn colour menu, the
// filter dialog, the grid's cell colours and hints, and the colours of the
// window's other rule components. A component owned by the window ("ColorRules").
//
// What the window gives (TEnvironment) and calls:
//   Load(menu)          when it shows with colour management on; true when the
//                       head grid has a rule (the colour-filter button shows);
//                       raises EColorManageError for an unreadable rule document;
//   RunDialog()         the colour-filter button: how the dialog closed (the
//                       window filters when it was accepted);
//   menu items          select their condition alone and filter by themselves;
//   CellColors          from the head grid's OnCalcCellColors, after black/plain;
//   HintAt(x, y)        the rule "msg" of the grid record under the mouse;
//   ApplyRecord()       after each move of the main dataset;
//   Reset()             the highlighting off (the saved colours back).
class TColorManagement : public TComponent {
    VELMORA_CLASS(TColorManagement)
public:
    struct TEnvironment {
        TBrokers* Brokers = nullptr;        // rule text, DatabaseName, messages
        std::string ProgramId;
        const TCodeConverter* Converter = nullptr;   // menu captions (ProgramToUI)
        TDataSet* MainData = nullptr;       // cdsMain
        TDataSet* ColorData = nullptr;      // cdsMainColor
        std::string KeyList;                // the program's key fields, "MB001,MB002"
        // Reloads the main (and colour) dataset with a WHERE text and the current
        // order (for dialect 0 after SetTopRow); raises when the server refuses.
        std::function<void(const std::string& where)> Reload;
        // The WHERE text of the last query.
        std::function<std::string()> LastWhere;
    };

    TColorManagement(TComponent* window, TEnvironment environment);
    ~TColorManagement() override;

    bool Load(TPopupMenu& menu);
    TColorDialogEnd RunDialog();
    void Filter();
    bool CellColors(const TField& field, TFont& font, TBrush& brush);
    std::string HintAt(int x, int y);
    void ApplyRecord();
    void Reset();

    TColorComponents* Rules() const noexcept { return rules_.get(); }
    // The head grid's conditions; none before Load or without a rule.
    TColorConditions* HeadConditions() const;
    TColorQBEForm* Dialog() const noexcept { return dialog_; }

private:
    TwwDBGrid* HeadGrid() const;
    TEnvironment env_;
    std::unique_ptr<TColorComponents> rules_;
    TColorQBEForm* dialog_ = nullptr;   // owned by the window
};
