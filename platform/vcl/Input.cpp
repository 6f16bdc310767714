/*
 * Carries keyboard and mouse input to forms and controls, in the order a real key stroke or button
 * press produces. Each single-event entry wraps its work in DeliverInput, so a std::exception goes
 * to the application's handler and posted messages run afterwards. Key entries go to the form's
 * active control, or to the form when none is active. Mouse entries do nothing unless the control
 * is enabled and showing; presses also close any open menu and may move the focus. PressKey and
 * TypeText build whole strokes from KeyDown, KeyPress and KeyUp.
 */
#include "platform/vcl/Input.h"

#include "platform/classes/ComponentRef.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/EditMask.h"
#include "platform/vcl/Menus.h"

// ProcessMessages sits outside the try, so it still runs after a caught exception; a thrown value
// that is not a std::exception skips both the handler and ProcessMessages.
void DeliverInput(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Application()->HandleException(e);
    }
    Application()->ProcessMessages();
}

namespace {
// With no active control, the form itself takes the key.
TWinControl& KeyTarget(TCustomForm& form) {
    TWinControl* c = form.ActiveControl();
    return c ? *c : form;
}

// Input counts only when the control is effectively enabled and showing; a form is asked through
// its own Showing.
bool Reachable(const TControl& c) {
    if (!c.EffectivelyEnabled()) return false;
    if (auto* form = dynamic_cast<const TCustomForm*>(&c)) return form->Showing();
    return c.Showing();
}

// A press of any button closes an open menu, as a press outside it does on the screen.
void CloseOpenMenu() {
    if (TMenu* open = TMenu::OpenMenu()) open->CloseUp();
}

// Gives the character a key types, such as '\r' for VK_RETURN; every other key gives 0, which
// PressKey treats as typing nothing.
char32_t CharOfKey(uint16_t key) {
    switch (key) {
        case VK_RETURN: return U'\r';
        case VK_ESCAPE: return 27;
        case VK_BACK: return U'\b';
        case VK_SPACE: return U' ';
        case VK_TAB: return U'\t';
        default: return 0;
    }
}

// A press of the left button moves the focus to a window control that takes it.
void FocusOnPress(TControl& control) {
    // Controls that are not window controls never take the focus, and a control that already has
    // it is left alone.
    auto* w = dynamic_cast<TWinControl*>(&control);
    if (w && w->TabStop() && w->CanFocus() && !w->Focused()) w->SetFocus();
}
}  // namespace

bool KeyDown(TCustomForm& form, uint16_t key, TShiftState shift) {
    bool consumed = false;
    // consumed is captured by reference and stays false if the action throws.
    DeliverInput([&] { consumed = KeyTarget(form).KeyDownInput(key, shift); });
    return consumed;
}

void KeyPress(TCustomForm& form, char32_t ch) {
    DeliverInput([&] { KeyTarget(form).KeyPressInput(ch); });
}

void KeyUp(TCustomForm& form, uint16_t key, TShiftState shift) {
    DeliverInput([&] { KeyTarget(form).KeyUpInput(key, shift); });
}

void Click(TControl& control, int x, int y, TShiftState shift) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        // Each step may free the control (a button that frees its window).
        TComponentRef alive(&control);
        CloseOpenMenu();
        FocusOnPress(control);
        // The down event adds ssLeft to the caller's shift; the up event gets the shift without
        // it, because the button is released by then.
        if (alive) control.MouseDown(TMouseButton::mbLeft, shift + TShiftState{TShiftStateItem::ssLeft}, x, y);
        if (alive) control.UserClick();
        if (alive) control.MouseUp(TMouseButton::mbLeft, shift, x, y);
    });
}

void DoubleClick(TControl& control, int x, int y) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        TComponentRef alive(&control);
        CloseOpenMenu();
        FocusOnPress(control);
        // ssDouble marks the second press of the pair; the up event carries no shift state.
        if (alive) control.MouseDown(TMouseButton::mbLeft, {TShiftStateItem::ssLeft, TShiftStateItem::ssDouble}, x, y);
        if (alive) control.DblClick();
        if (alive) control.MouseUp(TMouseButton::mbLeft, {}, x, y);
    });
}

void MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        CloseOpenMenu();
        // Only the left button moves the focus; right and middle presses leave it where it is.
        if (button == TMouseButton::mbLeft) FocusOnPress(control);
        control.MouseDown(button, shift, x, y);
    });
}

void MouseMove(TControl& control, int x, int y, TShiftState shift) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        const std::string& hint = control.Hint();
        const auto bar = hint.find('|');
        // A hint of "Save|Saves the file" sets "Saves the file"; a hint without a bar is used
        // whole.
        Application()->SetHint(bar == std::string::npos ? hint : hint.substr(bar + 1));
        control.MouseMove(shift, x, y);
    });
}

void MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
    if (!Reachable(control)) return;
    DeliverInput([&] { control.MouseUp(button, shift, x, y); });
}

void ReleaseClick(TControl& control, int x, int y, TShiftState shift) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        // The click may free the control (a button that frees its window).
        TComponentRef alive(&control);
        control.UserClick();
        if (alive) control.MouseUp(TMouseButton::mbLeft, shift, x, y);
    });
}

void ContextClick(TControl& control, int x, int y) {
    if (!Reachable(control)) return;
    DeliverInput([&] {
        CloseOpenMenu();
        control.MouseDown(TMouseButton::mbRight, {TShiftStateItem::ssRight}, x, y);
        control.MouseUp(TMouseButton::mbRight, {}, x, y);
        // The nearest popup menu, from the control outwards.
        for (TControl* c = &control; c; c = c->Parent())
            if (TPopupMenu* menu = c->PopupMenu(); menu && menu->AutoPopup()) {
                menu->SetPopupComponent(&control);
                // The popup point is the click offset by the control's position: Left 10, Top 20
                // and a click at (3,4) give (13,24).
                menu->Popup(control.Left() + x, control.Top() + y);
                break;
            }
    });
}

void PressKey(TCustomForm& form, uint16_t key, TShiftState shift) {
    const bool consumed = KeyDown(form, key, shift);
    const char32_t ch = CharOfKey(key);
    // The form is checked again because the key down may have hidden it.
    if (!consumed && ch && !shift.Contains(TShiftStateItem::ssCtrl) && !shift.Contains(TShiftStateItem::ssAlt) &&
        form.Showing())
        KeyPress(form, ch);
    if (form.Showing()) KeyUp(form, key, shift);
}

void TypeText(TCustomForm& form, std::string_view text) {
    for (char32_t ch : ToChars(text)) {
        uint16_t key = 0;
        // Letters and digits become their virtual key codes: 'a' (97) and 'A' both become 65, and
        // '7' stays 55.
        if ((ch >= U'0' && ch <= U'9') || (ch >= U'A' && ch <= U'Z')) key = static_cast<uint16_t>(ch);
        else if (ch >= U'a' && ch <= U'z') key = static_cast<uint16_t>(ch - 32);
        // A consumed key down still gets its key up, but no key press.
        if (key && KeyDown(form, key)) {
            KeyUp(form, key);
            continue;
        }
        // Characters that are not ASCII letters or digits get only a key press, with no key down
        // or key up.
        KeyPress(form, ch);
        if (key) KeyUp(form, key);
    }
}

