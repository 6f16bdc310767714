#pragma once
// `TQVCheckBox`: the toolkit's check box (states, toggling, keys: CheckBox.h)
// whose caption is painted again in the control's own font over the native look
// (OwnCaption.h).
//
// Caption placement: right justify (caption right of the box) starts the caption
// after CaptionLeftOffset for the font size and writes it from the top-left
// corner (at top 2 for 9-point fonts). Left justify (caption left of the box)
// right-aligns it so that it ends before the box: for 9 to 15 points the right
// edge is client right - (width - 6 x caption columns), plus 14 at 12 points, and
// for 9 to 11 and 13 to 15 points the top is (height - 17) / 2 + 2; other sizes
// end the caption at the box's offset from the right edge and centre it.
#include "platform/vcl/CheckBox.h"

class TQVCheckBox : public TCheckBox {
    VELMORA_CLASS(TQVCheckBox)
public:
    using TCheckBox::TCheckBox;

    // The rectangle the caption is written in.
    TRect CaptionRect() const;
    void PaintOn(TCanvas& canvas) override;
};
