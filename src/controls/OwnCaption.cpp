/*
 * Shared helpers for the controls that repaint their caption: a left offset by font size, covering
 * the native caption, preparing the canvas font, and measuring a caption in display columns.
 */
#include "src/controls/OwnCaption.h"

#include "platform/core/Strings.h"
#include "platform/vcl/Menus.h"

int CaptionLeftOffset(int fontSize) noexcept {
    struct Step {
        int upTo;
        int offset;
    };
    static constexpr Step kSteps[] = {{8, 17},  {15, 19}, {17, 20}, {23, 21}, {29, 23},
                                      {35, 25}, {41, 27}, {43, 29}, {60, 31}, {80, 39}};
    // Sizes below 1 and above 80 get the widest offset. Otherwise the first step whose upper bound
    // holds the size decides: 10 points falls in the step up to 15 and gives 19.
    if (fontSize < 1) return 44;
    for (const Step& s : kSteps)
        if (fontSize <= s.upTo) return s.offset;
    return 44;
}

void ClearCaptionArea(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush()->SetColor(color);
    canvas.Pen()->SetColor(color);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    canvas.Rectangle(Rect(rect.Left - 4, rect.Top - 4, rect.Right + 4, rect.Bottom + 4));
}

void SetCaptionFont(TCanvas& canvas, const TControl& control) {
    canvas.Font()->Assign(control.Font());
    if (!control.EffectivelyEnabled()) canvas.Font()->SetColor(clGrayText);
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
}

int CaptionColumns(const std::string& caption) {
    // The headless metrics of a two-pixel font are exactly display columns.
    TFont columns;
    columns.SetHeight(-2);
    const std::string shown = StripHotkey(caption);
    int width = 0;
    // Utf8Decode has to move pos past each character it reads, since the loop has no other step;
    // widths are summed per character, not per byte.
    for (size_t pos = 0; pos < shown.size();) width += HeadlessCharWidth(Utf8Decode(shown, pos), columns);
    return width;
}
