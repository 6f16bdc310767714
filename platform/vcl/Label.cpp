/*
 * Registers TLabel's published properties and implements the label: sizing from the caption,
 * accelerator routing and painting. Font changes, caption changes and SetAutoSize all end in
 * AdjustSize, which sets the bounds to the measured text while AutoSize is on and WordWrap is off.
 * FocusControl is tracked through free notification, so Notification clears it when that control
 * is removed.
 */
#include "platform/vcl/Label.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/WinControl.h"

const TClassInfo& TLabel::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TLabel", &TGraphicControl::StaticClass(), [](TComponent* o) { return new TLabel(o); });
        c.Add(TypedProperty("Alignment", AlignmentType(), &TLabel::Alignment, &TLabel::SetAlignment));
        c.Add(TypedProperty("Layout", TextLayoutType(), &TLabel::Layout, &TLabel::SetLayout));
        c.Add(Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize));
        c.Add(Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent));
        c.Add(Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap));
        c.Add(ObjectProperty("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl));
        return c;
    }();
    return info;
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    // The default size is set without the notifications a normal SetBounds would send.
    SetBoundsQuiet(0, 0, 65, 13);
    // The control's own reaction to a font change first (repaint, stop following the parent), then the size.
    Font()->OnChange = [this, controlsOwn = Font()->OnChange](TObject* sender) {
        // The font's previous handler was captured by value, so it still runs after OnChange is
        // replaced.
        controlsOwn(sender);
        AdjustSize();
    };
}

void TLabel::SetAutoSize(bool v) {
    autoSize_ = v;
    AdjustSize();
}

void TLabel::AdjustSize() {
    // With WordWrap on, or AutoSize off, the bounds stay as the user set them.
    if (!autoSize_ || wordWrap_) return;
    // A separate canvas holds a copy of the font for measuring, so the label's own canvas is not
    // touched.
    TCanvas measure;
    measure.Font()->Assign(Font());
    // The hotkey marker is stripped so the measured size matches the text that Paint draws.
    const std::string shown = StripHotkey(Caption());
    SetBounds(Left(), Top(), measure.TextWidth(shown), measure.TextHeight(shown));
}

void TLabel::TextChanged() {
    AdjustSize();
    // The size is adjusted before the base class reacts to the new text.
    TGraphicControl::TextChanged();
}

void TLabel::SetFocusControl(TWinControl* c) {
    // The previous control no longer notifies this label once it stops being the target.
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = c;
    if (c) FreeNotification(c);
}

bool TLabel::DialogChar(char32_t hotkey) {
    // Returning false lets the character go to other controls when there is no target, the hotkey
    // differs, or the target cannot take the focus.
    if (!focusControl_ || GetHotkey(Caption()) != hotkey || !focusControl_->CanFocus()) return false;
    focusControl_->SetFocus();
    return true;
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
    TGraphicControl::Notification(component, operation);
}

void TLabel::Paint() {
    TCanvas& c = *Canvas();
    const TRect r = ClientRect();
    // A transparent label skips the fill, so whatever lies beneath shows around the text.
    if (!transparent_) {
        c.Brush()->SetColor(Color());
        c.FillRect(r);
    }
    // A clear brush draws the text without a background box; the solid style is restored
    // afterwards for later painting.
    c.Brush()->SetStyle(TBrushStyle::bsClear);
    if (!EffectivelyEnabled()) c.Font()->SetColor(clGrayText);
    c.AlignedText(r, StripHotkey(Caption()), alignment_, layout_, 0);
    c.Brush()->SetStyle(TBrushStyle::bsSolid);
}
