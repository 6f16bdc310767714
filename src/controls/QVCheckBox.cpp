/*
 * Repaints a check box's caption in its own font. CaptionRect decides where the caption goes from
 * the alignment, the font size and the caption's column count, and PaintOn clears that area and
 * writes the caption there.
 */
#include "src/controls/QVCheckBox.h"

#include <cstdlib>

#include "platform/vcl/Menus.h"
#include "src/controls/OwnCaption.h"

const TClassInfo& TQVCheckBox::StaticClass() {
    static const TClassInfo info("TQVCheckBox", &TCheckBox::StaticClass(),
                                 [](TComponent* o) { return new TQVCheckBox(o); });
    return info;
}

TRect TQVCheckBox::CaptionRect() const {
    TRect r = ClientRect();
    const int size = Font()->Size();
    if (Alignment() == TAlignment::taRightJustify) {
        r.Left += CaptionLeftOffset(size);
        if (size == 9) r.Top = 2;
        return r;
    }
    const int columns = CaptionColumns(Caption());
    const bool tuned = size >= 9 && size <= 15;
    if (tuned) {
        // Worked example: width 100, a 4-column caption at 10 points gives right = client right -
        // (100 - 24), which is 76 pixels in from the right edge. At 12 points the edge moves 14
        // pixels further right.
        r.Right = r.Right - (Width() - 6 * columns) + (size == 12 ? 14 : 0);
        if (size != 12) r.Top += (Height() - 17) / 2 + 2;
    } else {
        r.Right -= CaptionLeftOffset(size);
    }
    // Centres the font height. For example, a control 21 pixels high with font height -16 gives a
    // top shift of 2.
    if (!tuned || size == 12) r.Top += (Height() - std::abs(Font()->Height())) / 2;
    return r;
}

void TQVCheckBox::PaintOn(TCanvas& canvas) {
    const TRect r = CaptionRect();
    ClearCaptionArea(canvas, r, Color());
    SetCaptionFont(canvas, *this);
    const std::string shown = StripHotkey(Caption());
    if (Alignment() == TAlignment::taRightJustify)
        canvas.TextRect(r, r.Left, r.Top, shown);
    else
        canvas.AlignedText(r, shown, TAlignment::taRightJustify, TTextLayout::tlTop, 0);
    // Restores the solid brush that SetCaptionFont cleared, so later drawing on this canvas fills
    // again.
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);
}
