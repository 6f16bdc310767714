#pragma once
// `TGSpeedButton`: a speed button whose glyph is picked by number from the glyph
// store (GlyphStore.h). Setting GlyphIndex to a number the store holds shows
// that glyph; 0, a number beyond the store's highest, or one the store has no
// image for leaves the button without glyph and shows the number as its
// caption. An image that cannot be read shows the error dialog
// "读取 BMP 发生错误" and keeps the number as caption.
#include "platform/vcl/SpeedButton.h"

class TGSpeedButton : public TSpeedButton {
    VELMORA_CLASS(TGSpeedButton)
public:
    explicit TGSpeedButton(TComponent* owner);

    int GlyphIndex() const noexcept { return glyphIndex_; }
    // Only a number different from the current one does anything (see above).
    void SetGlyphIndex(int index);
    // A number of a hint text; kept for stored definitions, nothing reads it.
    int HintIndex() const noexcept { return hintIndex_; }
    void SetHintIndex(int index) { hintIndex_ = index; }

private:
    int glyphIndex_ = 0;
    int hintIndex_ = 0;
};
