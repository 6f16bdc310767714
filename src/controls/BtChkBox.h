#pragma once
// `TBitCheckBox`: a three-state check box that paints itself: the state as a
// glyph image and the caption in the control's own font, so that the caption
// shows in the font and character set the code-page converter gave it (GB2312
// or Big5) whatever the system's code page is.
//
// Input: a click (mouse, or Space) toggles, then raises OnClick, then focuses the
// control when it can. The caption's accelerator (the character after "&")
// focuses an enabled control and, once it has the focus, toggles it without a
// click event. Setting State or Checked only repaints.
//
// Toggle: unchecked becomes grayed with AllowGrayed, else checked; checked
// becomes unchecked; grayed becomes checked.
//
// Glyphs: each state has a bitmap of NumGlyphs images side by side; with two,
// the second is shown while the control is disabled. Setting a glyph to none
// (nullptr or an empty bitmap) loads the state's image resource again; setting
// any glyph makes its image count width / height when the width is a whole
// multiple of the height. Glyphs are not stored in window definitions.
//
// Painting (PaintOn, on any canvas): the client area in Color; the caption on one
// line, vertically centred, right of the glyph (right justify) or at the left
// with the glyph at the right edge (left justify); a disabled control draws its
// caption in the grey-text colour (with a 3-D look, first one pixel right and
// down in the highlight colour); a focused one frames the caption with a dotted
// focus rectangle.
#include <memory>
#include <string_view>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/WinControl.h"

VELMORA_DECLARE_EXCEPTION(EResNotFound, Exception);

// The module's check-box images "CHECKED", "UNCHECKED" and "GRAYED": 19 × 14
// pixels of 16 colours whose bottom-left pixel is the transparent colour.
// Replaces the bitmap's contents; raises EResNotFound for any other name.
void LoadCheckBoxResource(std::string_view name, TBitmap& bitmap);

class TBitCheckBox : public TWinControl {
    VELMORA_CLASS(TBitCheckBox)
public:
    explicit TBitCheckBox(TComponent* owner);
    ~TBitCheckBox() override;

    // taRightJustify: caption right of the glyph; taLeftJustify: caption left.
    TAlignment Alignment() const noexcept { return alignment_; }
    void SetAlignment(TAlignment alignment);
    bool AllowGrayed() const noexcept { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    TCheckBoxState State() const noexcept { return state_; }
    void SetState(TCheckBoxState state);
    bool Checked() const noexcept { return state_ == TCheckBoxState::cbChecked; }
    void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
    // The 3-D look (the disabled caption's highlight shadow); setting it stops
    // following the parent's (ParentCtl3D false).
    bool Ctl3D() const noexcept { return ctl3D_; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const noexcept { return parentCtl3D_; }
    void SetParentCtl3D(bool value);

    // The glyph of each state (owned by the control; a set bitmap is copied).
    TBitmap* CheckedGlyph() const noexcept { return glyphs_[Index(TCheckBoxState::cbChecked)].bitmap.get(); }
    void SetCheckedGlyph(TBitmap* bitmap) { SetGlyph(TCheckBoxState::cbChecked, bitmap); }
    TBitmap* UncheckedGlyph() const noexcept { return glyphs_[Index(TCheckBoxState::cbUnchecked)].bitmap.get(); }
    void SetUncheckedGlyph(TBitmap* bitmap) { SetGlyph(TCheckBoxState::cbUnchecked, bitmap); }
    TBitmap* GrayedGlyph() const noexcept { return glyphs_[Index(TCheckBoxState::cbGrayed)].bitmap.get(); }
    void SetGrayedGlyph(TBitmap* bitmap) { SetGlyph(TCheckBoxState::cbGrayed, bitmap); }
    int CheckedNumGlyphs() const noexcept { return glyphs_[Index(TCheckBoxState::cbChecked)].count; }
    void SetCheckedNumGlyphs(int n) { SetNumGlyphs(TCheckBoxState::cbChecked, n); }
    int UncheckedNumGlyphs() const noexcept { return glyphs_[Index(TCheckBoxState::cbUnchecked)].count; }
    void SetUncheckedNumGlyphs(int n) { SetNumGlyphs(TCheckBoxState::cbUnchecked, n); }
    int GrayedNumGlyphs() const noexcept { return glyphs_[Index(TCheckBoxState::cbGrayed)].count; }
    void SetGrayedNumGlyphs(int n) { SetNumGlyphs(TCheckBoxState::cbGrayed, n); }

    // Moves to the next state (see above) and repaints.
    virtual void Toggle();
    // The click: Toggle, OnClick, then the focus.
    void Click() override;
    bool DialogChar(char32_t hotkey) override;
    void PaintOn(TCanvas& canvas) override;

    // The caption's rectangle as painting places it (also framed when focused).
    TRect CaptionRect(const TCanvas& canvas) const;

    void DoEnter() override;
    void DoExit() override;

protected:
    void KeyPress(char32_t& key) override;   // Space clicks

private:
    struct Glyph {
        std::unique_ptr<TBitmap> bitmap;
        int count = 1;
    };
    static size_t Index(TCheckBoxState state) noexcept { return static_cast<size_t>(state); }
    void SetGlyph(TCheckBoxState state, const TBitmap* bitmap);
    void SetNumGlyphs(TCheckBoxState state, int n);

    TAlignment alignment_ = TAlignment::taRightJustify;
    bool allowGrayed_ = false;
    TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
    bool ctl3D_ = true;
    bool parentCtl3D_ = true;
    Glyph glyphs_[3];
};
