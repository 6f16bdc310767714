/*
 * Makes the page control owner-drawn at construction and paints each tab in DrawTab. Each tab is
 * either handed to the OnDrawTab handler or filled and labelled here.
 */
#include "src/controls/ExtPage.h"

const TClassInfo& TExtPageControl::StaticClass() {
    static const TClassInfo info("TExtPageControl", &TPageControl::StaticClass(),
                                 [](TComponent* o) { return new TExtPageControl(o); });
    return info;
}

TExtPageControl::TExtPageControl(TComponent* owner) : TPageControl(owner) { SetOwnerDraw(true); }

void TExtPageControl::DrawTab(int tabIndex, const TRect& rect, bool active) {
    if (OnDrawTab) {
        OnDrawTab(this, tabIndex, rect, active);
        // The handler replaces the default drawing entirely.
        return;
    }
    TCanvas& canvas = *Canvas();
    TRect r = rect;
    // The style is read once, so bold is added to or removed from the font's current style. The
    // canvas font and brush are not restored after drawing.
    TFontStyles style = canvas.Font()->Style();
    if (active) {
        // Example: a tab at (10, 0, 90, 24) becomes (12, 2, 88, 22).
        r = Rect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        canvas.Font()->SetColor(clCaptionText);
        canvas.Font()->SetStyle(style.Include(TFontStyle::fsBold));
        canvas.Brush()->SetColor(clActiveCaption);
    } else {
        canvas.Font()->SetColor(clInactiveCaptionText);
        canvas.Font()->SetStyle(style.Exclude(TFontStyle::fsBold));
        canvas.Brush()->SetColor(clInactiveCaption);
    }
    canvas.FillRect(r);
    // This runs after FillRect, so an inactive tab keeps its full fill and only its text moves
    // down.
    if (!active) r.Top += 2;
    // An index with no page gets only the fill.
    if (TTabSheet* page = TabPage(tabIndex))
        canvas.AlignedText(r, page->Caption(), TAlignment::taCenter, TTextLayout::tlCenter, 0);
}
