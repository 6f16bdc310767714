#pragma once
// The caption of a native check box or radio button is painted again with the
// control's own font (and character set, which the code-page converter sets),
// since the native control draws it in the system's: TQVCheckBox, TQvRadioButton
// and TQvGroupButton. The native box or mark is the screen's; these helpers
// place and paint the caption over it.
#include <string>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Control.h"

// Pixels between the control's left edge and its caption, by font size in points
// (the box or mark and its gap grow with the font).
int CaptionLeftOffset(int fontSize) noexcept;

// Covers `rect` widened by 4 pixels on every side in `color` (brush and pen
// alike), so that nothing of the native caption shows around the new one.
void ClearCaptionArea(TCanvas& canvas, const TRect& rect, TColor color);

// Prepares the canvas to write `control`'s caption: its font, its colour (grey
// text while disabled) and a clear brush.
void SetCaptionFont(TCanvas& canvas, const TControl& control);

// The caption's width in display columns without its accelerator mark (a wide
// CJK character counts two).
int CaptionColumns(const std::string& caption);
