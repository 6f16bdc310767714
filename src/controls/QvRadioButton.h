#pragma once
// `TQvRadioButton`: the toolkit's radio button (checking one unchecks its
// siblings: CheckBox.h) whose caption is painted again in the control's own font
// over the native look (OwnCaption.h): one line, vertically centred, after
// CaptionLeftOffset for the font size (right justify), or ending that far from
// the right edge (left justify). Space checks a focused button. A new instance
// is 113 x 17 pixels and no tab stop.
#include "platform/vcl/CheckBox.h"

class TQvRadioButton : public TRadioButton {
    VELMORA_CLASS(TQvRadioButton)
public:
    explicit TQvRadioButton(TComponent* owner);

    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment alignment);

    // The rectangle the caption is written in.
    TRect CaptionRect() const;
    void PaintOn(TCanvas& canvas) override;

protected:
    void KeyPress(char32_t& key) override;

private:
    TAlignment alignment_ = TAlignment::taRightJustify;
};
