/*
 * Implements the dialog base. The constructor checks that the owner is a program window and binds
 * the create, show and key handlers. FormCreate then copies the window's broker, date settings and
 * caption, and converts the form once. Through key preview, FormKeyDown sees keys first: Enter
 * moves the focus, and F2 to F4 go through RunLookup to the overridable lookups, while
 * FormKeyPress drops the matching Enter character. WndProc maps the three private lookup messages
 * onto the same RunLookup path, so a key press and a message end in the same lookup method.
 */
#include "src/display/QVDialogCF.h"

#include "platform/db/DataSource.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Grid.h"
#include "src/controls/F2Button.h"
#include "src/forms/RadicalCF.h"

const TClassInfo& TfrmQVDialog::StaticClass() {
    static const TClassInfo info("TfrmQVDialog", &TQVForm::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmQVDialog>(owner); });
    return info;
}

namespace {

// Resolves the owner as a program window or raises. The constructor calls it in the base
// initializer, so no dialog is built without such a window, and FormCreate calls it again to read
// the window's session.
TfrmRadical& ProgramWindow(TComponent* owner) {
    auto* window = dynamic_cast<TfrmRadical*>(owner);
    if (!window) throw EInvalidOperation("A dialog needs a program window as its owner");
    return *window;
}

// Walks up the parent chain, so any control placed inside a grid counts as in the grid; a null
// control gives false.
bool InGrid(const TControl* control) {
    for (const TControl* c = control; c; c = c->Parent())
        if (dynamic_cast<const TCustomGrid*>(c)) return true;
    return false;
}

// The control takes the focus again when it can.
void Refocus(TWinControl* control) {
    if (control && control->CanFocus()) control->SetFocus();
}

}  // namespace

TfrmQVDialog::TfrmQVDialog(TComponent* owner) : TQVForm(&ProgramWindow(owner)) {
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetClientWidth(394);
    SetClientHeight(322);
    Font()->SetName("宋体");
    Font()->SetHeight(-13);
    SetKeyPreview(true);
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
    OnKeyPress = [this](TObject* sender, char32_t& key) { FormKeyPress(sender, key); };
}

void TfrmQVDialog::FormCreate(TObject* sender) {
    TQVForm::FormCreate(sender);
    TfrmRadical& window = ProgramWindow(Owner());
    brokers_ = window.Brokers();
    dateFormatType_ = window.DateFormatType;
    dateSeparator_ = window.DateSeparator;
    ConvertFormOnce();
    SetCaption(window.Caption());
}

void TfrmQVDialog::FormShow(TObject* sender) {
    TQVForm::FormShow(sender);
    if (UIConvertMode() == 0 && DBConvertMode() == 0) return;
    // The loop starts at index 1, so component 0 is never examined.
    for (int i = 1; i < ComponentCount(); ++i) {
        auto* combo = dynamic_cast<TwwDBCustomComboBox*>(Components(i));
        if (!combo || !combo->DataSource() || !combo->DataSource()->DataSet() || combo->DataField().empty() ||
            combo->ItemIndex() < 0)
            continue;
        const std::string& item = combo->Items()->Strings(combo->ItemIndex());
        // For an item "A\tB" the combo shows "A"; without a tab, find gives npos and substr keeps
        // the whole item.
        combo->SetText(item.substr(0, item.find('\t')));
    }
}

// With no active control both checks fail, so this returns true.
bool TfrmQVDialog::EnterMovesOn() const {
    TWinControl* active = ActiveControl();
    return !dynamic_cast<TMemo*>(active) && !InGrid(active);
}

void TfrmQVDialog::FormKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_RETURN && EnterMovesOn()) {
        // Clearing the key keeps the Enter from reaching the control and keeps it out of
        // RunLookup.
        key = 0;
        SelectNext(ActiveControl(), true, true);
        return;
    }
    RunLookup(key, ActiveControl());
}

void TfrmQVDialog::RunLookup(uint16_t& key, TWinControl* control) {
    switch (key) {
        case VK_F2:
            LookupF2(key, control);
            break;
        case VK_F3:
            LookupF3(key, control);
            break;
        case VK_F4:
            LookupF4(key, control);
            break;
        default:
            break;
    }
}

void TfrmQVDialog::FormKeyPress(TObject*, char32_t& key) {
    // The character of an Enter that moved the focus types nothing.
    if (key == U'\r' && EnterMovesOn()) key = 0;
}

void TfrmQVDialog::LookupF2(uint16_t&, TWinControl* control) { Refocus(control); }

void TfrmQVDialog::LookupF3(uint16_t&, TWinControl* control) { Refocus(control); }

void TfrmQVDialog::LookupF4(uint16_t&, TWinControl* control) { Refocus(control); }

void TfrmQVDialog::WndProc(TMessage& message) {
    // Messages outside the three lookup numbers go to the base window procedure unchanged.
    if (message.Msg < WM_LOOKUP_F2 || message.Msg > WM_LOOKUP_F4) return TQVForm::WndProc(message);
    // 1034, 1035 and 1036 stand for F2, F3 and F4.
    uint16_t key = static_cast<uint16_t>(VK_F2 + (message.Msg - WM_LOOKUP_F2));
    // The control comes from the message's LParam, not the active control, so the sender names the
    // control the lookup serves.
    RunLookup(key, LookupMessageControl(this, message.LParam));
}
