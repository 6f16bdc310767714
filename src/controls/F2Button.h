#pragma once
// The lookup messages and `TF2Button`, the free-standing lookup button.
//
// A program window runs its F2, F3, F4 and F11 lookups for the control named in
// the second parameter (LParam) of its private messages 1034 to 1037. Lookup
// buttons send 1034 for the control they serve.
//
// `TF2Button` (glyph 8, flat) is bound to one windowed control (F2Control). With
// AutoAlign it stands square right of the control, Gap pixels away, as tall as
// the control; it aligns itself when it is bound, when AutoAlign is set and when
// Gap changes. Among the components owned by the button's parent, only one
// TF2Button may serve a control: a second one is refused with the error dialog
// "不能同时有两个 F2Button 指到同一个 Edit.". A click raises OnClick, then
// focuses the enabled control and asks its window for the F2 lookup.
#include <cstdint>

#include "src/controls/GSpdBtn.h"

class TWinControl;

constexpr unsigned WM_LOOKUP_F2 = WM_USER + 10;    // 1034
constexpr unsigned WM_LOOKUP_F3 = WM_USER + 11;    // 1035
constexpr unsigned WM_LOOKUP_F4 = WM_USER + 12;    // 1036
constexpr unsigned WM_LOOKUP_F11 = WM_USER + 13;   // 1037

// The window control inside `window` whose address a lookup message carries
// in `lParam`, or nullptr. Only addresses are compared, so a control destroyed
// since the message was posted is never touched.
TWinControl* LookupMessageControl(const TWinControl* window, intptr_t lParam);

// Focuses `control` when it can take the focus; when it then has the focus,
// sends WM_LOOKUP_F2 with the control to the window that owns it (its owner
// when that is a form, else the form it sits on). False when nothing was sent.
bool RequestLookupF2(TWinControl* control);

class TF2Button : public TGSpeedButton {
    VELMORA_CLASS(TF2Button)
public:
    explicit TF2Button(TComponent* owner);

    TWinControl* F2Control() const noexcept { return f2Control_; }
    // Binds and aligns (see above); nullptr unbinds.
    void SetF2Control(TWinControl* control);
    bool AutoAlign() const noexcept { return autoAlign_; }
    void SetAutoAlign(bool value);
    uint8_t Gap() const noexcept { return gap_; }
    void SetGap(uint8_t gap);

    void Click() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void Align();
    TWinControl* f2Control_ = nullptr;
    bool autoAlign_ = true;
    uint8_t gap_ = 2;
};
