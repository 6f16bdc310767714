#pragma once
// `TfrmOptions` ("选项"): the user's own settings for the program, kept in the
// user-settings store (UserSettings.h) through the owner window's broker.
//
// Page "常规" holds the input flags: keep adding after a save, go to the first
// page when editing, colour management and fuzzy input (the last two take
// effect at the next opening, as their red labels say). Page "显示" holds the
// display formats of quantities ("数值") and amounts ("金额"): thousands
// separator and trailing zeros, each with an example of 9999999.9 formatted
// as the fields will be.
//
// Showing reads the number display settings (a missing or unreadable document
// leaves the boxes checked) and, when the owner is a record-maintenance window
// (one that answers IDataModuleWindow), the four input flags; it then records
// every check box's state. OK writes only what differs from that record: each
// changed input flag under its own path, then, when any format box changed,
// the whole number-format document once. A failing write is ignored: the
// dialog closes with OK and the window applies the states for this opening.
// Cancel writes nothing.
#include <memory>
#include <string>

#include "src/display/QVDialogCF.h"
#include "src/server/UserSettings.h"

class TBitCheckBox;
class TButton;
class TDBLabel;
class TExtPageControl;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPanel;
class TStringList;
class TTabSheet;
class TfrmRadical;

class TfrmOptions : public TfrmQVDialog {
    VELMORA_CLASS(TfrmOptions)
public:
    // Raises EInvalidOperation when `owner` is not a program window.
    explicit TfrmOptions(TComponent* owner);
    ~TfrmOptions() override;

    // ---- components ----
    TExtPageControl* const pgMain;
    TTabSheet* const tsGeneral;
    TTabSheet* const tsDisplay;
    TBitCheckBox* const chkKeepOnAdd;
    TBitCheckBox* const chkFocusPageOne;
    TBitCheckBox* const chkColorManage;
    TLabel* const lblStart;
    TBitCheckBox* const chkFastInput;
    TLabel* const lbl02;
    TLabel* const lblType;
    TListBox* const lstType;
    TPanel* const pnlNumber;
    TGroupBox* const gbNumberExample;
    TLabel* const lblNumberExample;
    TBitCheckBox* const chkNumberThousand;
    TBitCheckBox* const chkNumberAutoZero;
    TPanel* const pnlMoney;
    TGroupBox* const gbMoneyExample;
    TLabel* const lblMoneyExample;
    TBitCheckBox* const chkMoneyThousand;
    TBitCheckBox* const chkMoneyAutoZero;
    TDBLabel* const lblNumberHint;
    TButton* const btnOK;
    TButton* const btnCancel;
    TMemo* const mmoMsg;

    // The states the window applies after OK: focus-page-one, keep-on-add,
    // colour management and the four number display flags.
    TUserOptions Options() const;

    // The example patterns: "#" + ("," with the separator) + "##0." + three
    // (quantities) or MoneyDigits (amounts) times "0" with trailing zeros, else "#".
    std::string NumberPattern() const;
    std::string MoneyPattern() const;
    // The decimals of amounts: the home currency's (SYS003) through the owner's
    // data module, or 2 when the owner is no record-maintenance window or has
    // no home currency. Known once the dialog has been shown.
    int MoneyDigits() const noexcept { return moneyDigits_; }

    // ---- handlers ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void lstTypeClick(TObject* sender);
    void chkNumberClick(TObject* sender);
    void chkMoneyClick(TObject* sender);
    void btnOKClick(TObject* sender);

private:
    void ShowTypePanel();
    void RefreshExamples();
    // The check boxes' states by component name, "True" or "False".
    void RecordStates(TStringList& states) const;
    bool Changed(const TBitCheckBox* box) const;
    // Home-currency decimals through the owner's data module, -1 when unknown.
    int HomeCurrencyDigits() const;

    int moneyDigits_ = 2;
    std::unique_ptr<TStringList> initialStates_;
};

// Shows the options dialog for the user of `window`, modally, and frees it.
// True after OK, with `options` holding the dialog's states; false after
// Cancel, with `options` unchanged.
bool ExecuteOptions(TfrmRadical& window, TUserOptions& options);
