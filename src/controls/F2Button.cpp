/*
 * Implements the lookup-message helpers and the TF2Button binding. SetF2Control checks for a
 * duplicate binding, moves the free notification from the old control to the new one, and aligns
 * the button. Notification clears the pointer when the bound control is removed, so Click and
 * Align, which both test f2Control_ first, do not reach a removed control. Click runs the
 * inherited click before requesting the F2 lookup.
 */
#include "src/controls/F2Button.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/WinControl.h"
#include "src/controls/Attach.h"

TWinControl* LookupMessageControl(const TWinControl* window, intptr_t lParam) {
    // The search is depth-first: each child is compared before its own children are searched, and
    // the first match returns.
    for (int i = 0; i < window->ControlCount(); ++i) {
        auto* c = dynamic_cast<TWinControl*>(window->Controls(i));
        if (!c) continue;
        if (reinterpret_cast<intptr_t>(static_cast<TControl*>(c)) == lParam) return c;
        if (TWinControl* inner = LookupMessageControl(c, lParam)) return inner;
    }
    return nullptr;
}

bool RequestLookupF2(TWinControl* control) {
    if (!control) return false;
    // Focused() checks whether focusing succeeded, so a control that could not take the focus
    // sends nothing.
    if (control->CanFocus()) control->SetFocus();
    if (!control->Focused()) return false;
    // A form owner takes precedence over the form the control sits on.
    TControl* window = dynamic_cast<TCustomForm*>(control->Owner());
    if (!window) window = GetParentForm(control);
    if (!window) return false;
    SendMessage(window, WM_LOOKUP_F2, 0, reinterpret_cast<intptr_t>(control));
    return true;
}

const TClassInfo& TF2Button::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TF2Button", &TGSpeedButton::StaticClass(), [](TComponent* o) { return new TF2Button(o); });
        c.Add(ObjectProperty("F2Control", &TF2Button::F2Control, &TF2Button::SetF2Control));
        c.Add(Property("AutoAlign", &TF2Button::AutoAlign, &TF2Button::SetAutoAlign));
        c.Add(Property("Gap", &TF2Button::Gap, &TF2Button::SetGap));
        return c;
    }();
    return info;
}

TF2Button::TF2Button(TComponent* owner) : TGSpeedButton(owner) {
    SetGlyphIndex(8);
    SetFlat(true);
}

void TF2Button::SetF2Control(TWinControl* control) {
    if (AttachmentRefused(*this, control, &TF2Button::F2Control, "不能同时有两个 F2Button 指到同一个 Edit.")) return;
    // The old control is unregistered before the pointer changes, so it no longer notifies this
    // button.
    if (f2Control_) RemoveFreeNotification(f2Control_);
    f2Control_ = control;
    // Unbinding leaves the button where it stands.
    if (!control) return;
    FreeNotification(control);
    Align();
}

void TF2Button::SetAutoAlign(bool value) {
    autoAlign_ = value;
    Align();
}

void TF2Button::SetGap(uint8_t gap) {
    // Only Gap skips an unchanged value; the other setters realign every time.
    if (gap == gap_) return;
    gap_ = gap;
    Align();
}

void TF2Button::Align() {
    if (!f2Control_ || !autoAlign_) return;
    const int side = f2Control_->Height();
    // Example: a control at Left 40, Width 120, Top 10, Height 21 with Gap 2 gives a 21-by-21
    // button at (162, 10).
    SetBounds(f2Control_->Left() + f2Control_->Width() + gap_, f2Control_->Top(), side, side);
}

void TF2Button::Click() {
    TGSpeedButton::Click();
    // For a disabled control OnClick has already run, but no lookup is requested.
    if (f2Control_ && f2Control_->Enabled()) RequestLookupF2(f2Control_);
}

void TF2Button::Notification(TComponent* component, TOperation operation) {
    // The pointer is cleared before the base class handles the notification.
    if (operation == TOperation::opRemove && component == f2Control_) f2Control_ = nullptr;
    TGSpeedButton::Notification(component, operation);
}
