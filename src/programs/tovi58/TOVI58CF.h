#pragma once
// `TfrmTOVI58`: the window "设置分录性质-费用调整单". It edits the AJSMB record of
// TdmTOVI58 on two head pages ("详细字段": document and voucher types, how
// vouchers are made, the summary sources, the remark; "科目信息": where the
// expense and counter accounts come from, and the accounts), and browses the
// records in the grid of the single-table window.
//
// Rules between the fields:
//  - the account-source combo boxes switch their account edit: source "2"
//    (this setting) makes it writable, light yellow and required; any other
//    source clears the account (while adding or editing), disables the edit,
//    paints it in the button face and makes it optional. The rules run when
//    the source changes or is left, after a cancel and once at the start;
//  - the summary-source edits accept only Backspace and the codes 1, 2, 3, 5
//    and 6, each at most once; F2 appends a code picked from the list of
//    Memo1's captions (a pick that is not a code, repeats one, or does not fit
//    the field is refused);
//  - F2 looks up document types, voucher types, accounts (in the account
//    tree, which answers the current code when nothing is chosen) and phrases.
//
// A new record is checked for a duplicate (E/000002) after the required
// fields, before it is posted.
#include <cstdint>
#include <string>

#include "src/forms/SingleCF.h"

class TDBEdit;
class TDBLabel;
class TDBText;
class TFDbCheckBox;
class TMemo;
class TQvBtnDBEdit;
class TQvDBComboBox;
class TQvDBRadioGroup;
class TTabSheet;
class TdmTOVI58;
class TwwDBComboBox;

class TfrmTOVI58 : public TfrmSingle {
    VELMORA_CLASS(TfrmTOVI58)
public:
    explicit TfrmTOVI58(TComponent* owner);
    ~TfrmTOVI58() override;

    // ---- components (owned by the window), page by page ----
    // tbsHead1 "详细字段"
    TQvBtnDBEdit* const edMB002;
    TDBText* const txtMB002C;
    TQvBtnDBEdit* const edMB003;
    TDBText* const txtMB003C;
    TDBLabel* const lblMB048;
    TQvDBRadioGroup* const rdgMB048;
    TFDbCheckBox* const chkMB021;
    TQvBtnDBEdit* const edMB018;
    TQvBtnDBEdit* const edMB022;
    TQvBtnDBEdit* const edMB019;
    // TabSheet1 "科目信息"
    TTabSheet* const TabSheet1;
    TQvDBComboBox* const cboMB034;
    TQvBtnDBEdit* const edMB006;
    TDBEdit* const edMB006C;
    TQvDBComboBox* const cboMB035;
    TQvBtnDBEdit* const edMB012;
    TDBEdit* const edMB012C;
    TMemo* const Memo1;   // hidden: the captions of the summary sources 1, 2, 3, 5, 6
    // tbsBrowse: the grid's in-place editors
    TwwDBComboBox* const cboMB048G;
    TwwDBComboBox* const cboMB034G;
    TwwDBComboBox* const cboMB035G;

    const TClassInfo& DataModuleClass() const override;
    TdmTOVI58* Data() const;

    // ---- overrides ----
    // The single-table window's; the focus controls after add and edit, and
    // MB003 and MB012 required.
    void LoadConfig() override;
    // The single-table window's; then the two account rules.
    void ApplyRights() override;
    // The single-table window's; then the two account rules, so that the
    // account edits match the record being added or edited (the combo boxes
    // do not report a record's values as changes).
    bool AddRecord(bool newSeries) override;
    bool EditRecord() override;
    // The single-table window's; then the two account rules for the record
    // shown afterwards (also when Escape cancels).
    bool CancelRecord(bool ask) override;
    // The single-table window's check; for a new record of cdsMain then the
    // duplicate check.
    bool CheckRequired(TDataSet* dataSet) override;
    void LookupF2(uint16_t& key, TWinControl* control) override;

    // ---- published handlers ----
    void FormCreate(TObject* sender);
    void cboMB034Change(TObject* sender);
    void cboMB035Change(TObject* sender);
    void cboMB034Exit(TObject* sender);
    void cboMB035Exit(TObject* sender);
    void edMB018KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void edMB018KeyPress(TObject* sender, char32_t& key);
    void edMB022KeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void edMB022KeyPress(TObject* sender, char32_t& key);
    void miCancelClick(TObject* sender);

private:
    // Both account rules for the record shown.
    void ApplyAccountSources();
    // The rule of one account source: `combo`'s shown text decides whether
    // `edit` (field `fieldName`) is in use.
    void ApplyAccountSource(const TQvDBComboBox* combo, TQvBtnDBEdit* edit, const char* fieldName);
    // A key typed into a summary-source edit; `before` is its text at key down.
    static void FilterSummaryKey(const std::string& before, char32_t& key);
    // F2 of the summary sources: appends the picked code to the edit's text.
    void PickSummarySource(TField* field, TWinControl* control);
    // F2 of the accounts: the account tree's answer becomes the field's value.
    void PickAccount(TField* field, TWinControl* control);

    std::string mb018Before_, mb022Before_;
};
