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
#include <memory>
#include <vector>

#include "src/display/libColormanage.h"
#include "src/forms/QVForm.h"

class TBitBtn;
class TCheckBox;
class TPanel;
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
