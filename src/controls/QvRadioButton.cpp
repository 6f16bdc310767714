/*
 * Radio button that paints its caption again with the OwnCaption helpers. The alignment decides
 * which side of the mark the caption sits on, and the Space key is turned into UserClick.
 */
#include "src/controls/QvRadioButton.h"

#include "platform/vcl/Menus.h"
#include "src/controls/OwnCaption.h"

const TClassInfo& TQvRadioButton::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvRadioButton", &TRadioButton::StaticClass(),
                     [](TComponent* o) { return new TQvRadioButton(o); });
        c.Add(TypedProperty("Alignment", AlignmentType(), &TQvRadioButton::Alignment, &TQvRadioButton::SetAlignment));
        return c;
    }();
    return info;
}

// Not a tab stop by default; a TQvRadioGroup sets its buttons' tab stops itself.
TQvRadioButton::TQvRadioButton(TComponent* owner) : TRadioButton(owner) { SetTabStop(false); }

void TQvRadioButton::SetAlignment(TAlignment alignment) {
    // Repaints only when the alignment actually changes.
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Invalidate();
}

TRect TQvRadioButton::CaptionRect() const {
    TRect r = ClientRect();
    const int offset = CaptionLeftOffset(Font()->Size());
    if (alignment_ == TAlignment::taRightJustify)
        r.Left += offset;
    else
        r.Right -= offset;
    return r;
}

void TQvRadioButton::PaintOn(TCanvas& canvas) {
    const TRect r = CaptionRect();
    ClearCaptionArea(canvas, r, Color());
    SetCaptionFont(canvas, *this);
    // The text alignment is the opposite of the property: right justify writes the caption
    // left-aligned after the mark, and left justify writes it right-aligned so it ends before the
    // mark.
    canvas.AlignedText(r, StripHotkey(Caption()),
                       alignment_ == TAlignment::taRightJustify ? TAlignment::taLeftJustify
                                                                : TAlignment::taRightJustify,
                       TTextLayout::tlCenter, 0);
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}

void TQvRadioButton::KeyPress(char32_t& key) {
    if (key != U' ') return;
    // The key is cleared so the base class does not handle Space a second time; UserClick does the
    // checking.
    key = 0;
    UserClick();
}
