/*
 * Publishes GlyphIndex and HintIndex and loads the numbered glyph when GlyphIndex changes.
 * SetGlyphIndex first shows the number as the caption and clears the glyph, then replaces both
 * with the image when one loads.
 */
#include "src/controls/GSpdBtn.h"

#include <algorithm>

#include "platform/vcl/Dialogs.h"
#include "src/controls/GlyphStore.h"
#include "src/language/LanguageController.h"

const TClassInfo& TGSpeedButton::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TGSpeedButton", &TSpeedButton::StaticClass(), [](TComponent* o) { return new TGSpeedButton(o); });
        c.Add(Property("GlyphIndex", &TGSpeedButton::GlyphIndex, &TGSpeedButton::SetGlyphIndex));
        c.Add(Property("HintIndex", &TGSpeedButton::HintIndex, &TGSpeedButton::SetHintIndex));
        return c;
    }();
    return info;
}

TGSpeedButton::TGSpeedButton(TComponent* owner) : TSpeedButton(owner) {}

void TGSpeedButton::SetGlyphIndex(int index) {
    // An unchanged index causes no reload and no repaint.
    if (index == glyphIndex_) return;
    glyphIndex_ = index;
    SetCaption(std::to_string(index));
    // The old glyph goes first, so that a number without an image never shows
    // the previous number's glyph.
    Glyph()->SetSize(0, 0);
    SetNumGlyphs(1);
    try {
        // Index 0 and any index above GetMaxBmpID are not loaded and keep the number as caption.
        // The requested glyph size follows the button's shorter side.
        if (index != 0 && index <= GetMaxBmpID() &&
            LoadBmp(*Glyph(), index, GlyphSizeFor(std::min(Width(), Height()))) && Glyph()->Height() > 0) {
            SetCaption("");
            // Example: a 64-by-16 strip gives 4 glyphs.
            SetNumGlyphs(Glyph()->Width() / Glyph()->Height());
        }
    } catch (const std::exception&) {
        MessageDlg(ReadLangMessage(TDesignType::dtClient, "TGSpeedButton", "sReadBmpError", "读取 BMP 发生错误"),
                   TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    Invalidate();
}
