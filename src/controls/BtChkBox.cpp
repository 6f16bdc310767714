/*
 * Draws a check box whose mark for each state comes from a bitmap, which can be cut into several
 * same-sized images, or from a built-in image when none is set. LoadCheckBoxResource paints the
 * built-in images from the pixel rows below, and SetGlyph uses it whenever a state is given no
 * bitmap or an empty one. The registered properties route through the setters, which invalidate
 * the control. PaintOn calls CaptionRect to place the text, and the state's image goes on the side
 * opposite the text.
 */
#include "src/controls/BtChkBox.h"

#include <algorithm>
#include <array>

#include "platform/core/Strings.h"
#include "platform/vcl/Menus.h"

namespace {
// The images as rows of pixels: "." the transparent background, "g" the grey
// box, "w" its white inside, "b" the blue mark.
constexpr int kGlyphWidth = 19, kGlyphHeight = 14;
using TGlyphRows = std::array<const char*, kGlyphHeight>;

constexpr TGlyphRows kChecked = {
    "...............b...", ".gggggggggggggbb...", ".gwwwwwwwwwwwbbb...", ".gwwwwwwwwwwbbb....",
    ".gwwwwwwwwwbbb.....", ".gwwwwwwwwbbbg.....", ".gwbwwwwwbbbwg.....", ".gwbbwwwbbbwwg.....",
    ".gwbbbwbbbwwwg.....", ".gwwbbbbbwwwwg.....", ".gwwwbbbwwwwwg.....", ".gwwwwbwwwwwwg.....",
    ".gwwwwwwwwwwwg.....", ".ggggggggggggg....."};
constexpr TGlyphRows kUnchecked = {
    "...................", ".ggggggggggggg.....", ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....",
    ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....",
    ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....", ".gwwwwwwwwwwwg.....",
    ".gwwwwwwwwwwwg.....", ".ggggggggggggg....."};
constexpr TGlyphRows kGrayed = {
    "...................", ".ggggggggggggg.....", ".gwwwwwwwwwwwg.....", ".gwwwbbbbwwwwg.....",
    ".gwwbbwwbbwwwg.....", ".gwwwwwwbbwwwg.....", ".gwwwwwbbwwwwg.....", ".gwwwwbbwwwwwg.....",
    ".gwwwwbbwwwwwg.....", ".gwwwwwwwwwwwg.....", ".gwwwwbbwwwwwg.....", ".gwwwwwwwwwwwg.....",
    ".gwwwwwwwwwwwg.....", ".ggggggggggggg....."};

// Any character other than the three letters, '.' included, becomes fuchsia; in all three tables
// the bottom-left pixel is '.', so fuchsia is the colour made transparent.
TColor PixelColor(char c) noexcept {
    switch (c) {
        case 'g': return clGray;
        case 'w': return clWhite;
        case 'b': return clBlue;
        default: return clFuchsia;
    }
}

// Any state other than checked or unchecked falls through to the grayed image.
const char* ResourceName(TCheckBoxState state) noexcept {
    switch (state) {
        case TCheckBoxState::cbChecked: return "CHECKED";
        case TCheckBoxState::cbUnchecked: return "UNCHECKED";
        default: return "GRAYED";
    }
}

// Copies image `index` of a bitmap cut into images `width` pixels wide, with the
// whole bitmap's transparent colour.
void CopyImage(const TBitmap& bitmap, int index, int width, TBitmap& image) {
    // Reads columns index*width up to (index+1)*width-1, so the source must be at least that wide.
    image.SetSize(width, bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < width; ++x) image.SetPixels(x, y, bitmap.Pixels(index * width + x, y));
    image.SetTransparentColor(bitmap.TransparentColor());
}
}  // namespace

void LoadCheckBoxResource(std::string_view name, TBitmap& bitmap) {
    // Names match without regard to case; any other name throws EResNotFound.
    const TGlyphRows* rows = SameText(name, "CHECKED")     ? &kChecked
                             : SameText(name, "UNCHECKED") ? &kUnchecked
                             : SameText(name, "GRAYED")    ? &kGrayed
                                                           : nullptr;
    if (!rows) throw EResNotFound("Resource " + std::string(name) + " not found");
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(kGlyphWidth, kGlyphHeight);
    for (int y = 0; y < kGlyphHeight; ++y)
        for (int x = 0; x < kGlyphWidth; ++x) bitmap.SetPixels(x, y, PixelColor((*rows)[y][x]));
    bitmap.SetTransparentColor(clDefault);   // the bottom-left pixel
}

const TClassInfo& TBitCheckBox::StaticClass() {
    // Built once, on the first call, and shared by every later caller.
    static const TClassInfo info = [] {
        TClassInfo c("TBitCheckBox", &TWinControl::StaticClass(), [](TComponent* o) { return new TBitCheckBox(o); });
        c.Add(TypedProperty("Alignment", AlignmentType(), &TBitCheckBox::Alignment, &TBitCheckBox::SetAlignment));
        c.Add(Property("AllowGrayed", &TBitCheckBox::AllowGrayed, &TBitCheckBox::SetAllowGrayed));
        c.Add(TypedProperty("State", CheckBoxStateType(), &TBitCheckBox::State, &TBitCheckBox::SetState));
        c.Add(Property("Checked", &TBitCheckBox::Checked, &TBitCheckBox::SetChecked));
        c.Add(Property("Ctl3D", &TBitCheckBox::Ctl3D, &TBitCheckBox::SetCtl3D));
        c.Add(Property("ParentCtl3D", &TBitCheckBox::ParentCtl3D, &TBitCheckBox::SetParentCtl3D));
        c.Add(ObjectProperty("CheckedGlyph", &TBitCheckBox::CheckedGlyph, &TBitCheckBox::SetCheckedGlyph));
        c.Add(ObjectProperty("UncheckedGlyph", &TBitCheckBox::UncheckedGlyph, &TBitCheckBox::SetUncheckedGlyph));
        c.Add(ObjectProperty("GrayedGlyph", &TBitCheckBox::GrayedGlyph, &TBitCheckBox::SetGrayedGlyph));
        c.Add(Property("CheckedNumGlyphs", &TBitCheckBox::CheckedNumGlyphs, &TBitCheckBox::SetCheckedNumGlyphs));
        c.Add(Property("UncheckedNumGlyphs", &TBitCheckBox::UncheckedNumGlyphs,
                       &TBitCheckBox::SetUncheckedNumGlyphs));
        c.Add(Property("GrayedNumGlyphs", &TBitCheckBox::GrayedNumGlyphs, &TBitCheckBox::SetGrayedNumGlyphs));
        return c;
    }();
    return info;
}

TBitCheckBox::TBitCheckBox(TComponent* owner) : TWinControl(owner) {
    SetBoundsQuiet(0, 0, 97, 17);
    SetTabStop(true);
    // Gives every state its built-in image. At 19 by 14, 19 is not a multiple of 14, so SetGlyph
    // leaves each image count unchanged.
    for (TCheckBoxState s : {TCheckBoxState::cbUnchecked, TCheckBoxState::cbChecked, TCheckBoxState::cbGrayed})
        SetGlyph(s, nullptr);
}

TBitCheckBox::~TBitCheckBox() = default;

void TBitCheckBox::SetAlignment(TAlignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    Invalidate();
}

void TBitCheckBox::SetState(TCheckBoxState state) {
    if (state == state_) return;
    state_ = state;
    Invalidate();
}

void TBitCheckBox::SetCtl3D(bool value) {
    // Setting the look directly stops following the parent, even when the value is unchanged.
    parentCtl3D_ = false;
    if (value == ctl3D_) return;
    ctl3D_ = value;
    Invalidate();
}

void TBitCheckBox::SetParentCtl3D(bool value) {
    parentCtl3D_ = value;
    if (!value || !Parent()) return;
    // Follows a parent that publishes a 3-D look of its own.
    if (const TPropInfo* prop = Parent()->ClassType().FindProp("Ctl3D"); prop && prop->Get) {
        const bool parents = prop->Get(*Parent()).AsBoolean();
        if (parents != ctl3D_) {
            ctl3D_ = parents;
            Invalidate();
        }
    }
}

void TBitCheckBox::SetGlyph(TCheckBoxState state, const TBitmap* bitmap) {
    Glyph& g = glyphs_[Index(state)];
    if (!g.bitmap) g.bitmap = std::make_unique<TBitmap>();
    // A null or empty bitmap brings back the built-in image for that state.
    if (!bitmap || bitmap->Empty())
        LoadCheckBoxResource(ResourceName(state), *g.bitmap);
    else
        g.bitmap->Assign(bitmap);
    const int w = g.bitmap->Width(), h = g.bitmap->Height();
    // The count is set only when the width is a whole multiple of the height: 28 by 14 gives 2
    // images. Otherwise the previous count stays.
    if (h > 0 && w % h == 0) g.count = w / h;
    Invalidate();
}

void TBitCheckBox::SetNumGlyphs(TCheckBoxState state, int n) {
    // Values below 1 become 1.
    glyphs_[Index(state)].count = std::max(n, 1);
    Invalidate();
}

void TBitCheckBox::Toggle() {
    // Order is unchecked, then grayed when allowed, then checked, then back to unchecked.
    switch (state_) {
        case TCheckBoxState::cbUnchecked:
            SetState(allowGrayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbChecked);
            break;
        case TCheckBoxState::cbChecked: SetState(TCheckBoxState::cbUnchecked); break;
        case TCheckBoxState::cbGrayed: SetState(TCheckBoxState::cbChecked); break;
    }
}

void TBitCheckBox::Click() {
    // The state changes before the base Click runs, so its handlers see the new state.
    Toggle();
    TWinControl::Click();
    if (CanFocus()) SetFocus();
}

void TBitCheckBox::KeyPress(char32_t& key) {
    if (key != U' ') return;
    // Space is consumed here so nothing else handles it, then it acts as a click.
    key = 0;
    Click();
}

bool TBitCheckBox::DialogChar(char32_t hotkey) {
    // Returns true whenever the hotkey matches a focusable box, even if focus did not arrive and
    // nothing toggled. It toggles without Click, so no click handler runs.
    if (GetHotkey(Caption()) != hotkey || !CanFocus()) return false;
    SetFocus();
    if (Focused()) Toggle();
    return true;
}

void TBitCheckBox::DoEnter() {
    // Repaints so the dotted focus frame appears; DoExit repaints to remove it.
    Invalidate();
    TWinControl::DoEnter();
}

void TBitCheckBox::DoExit() {
    Invalidate();
    TWinControl::DoExit();
}

TRect TBitCheckBox::CaptionRect(const TCanvas& canvas) const {
    const Glyph& g = glyphs_[Index(state_)];
    const int imageWidth = g.bitmap->Width() / g.count;
    const std::string& caption = Caption();
    const int textHeight = canvas.TextHeight(caption);
    TRect r;
    // When right-justified, the image sits at the left and the text starts 4 pixels past it.
    r.Left = alignment_ == TAlignment::taRightJustify ? imageWidth + 4 : 1;
    r.Right = r.Left + canvas.TextWidth(caption);
    // One '&' width is taken off because the hotkey marker is not drawn.
    if (caption.find('&') != std::string::npos) r.Right -= canvas.TextWidth("&");
    // Centred, then raised 2 pixels and made 3 taller. A client height of 17 and text height of 13
    // give a top of 0 and a bottom of 16, before clipping to the client area.
    r.Top = (ClientHeight() - textHeight) / 2 - 2;
    r.Bottom = r.Top + textHeight + 3;
    const TRect client = ClientRect();
    return Rect(std::max(r.Left, client.Left), std::max(r.Top, client.Top), std::min(r.Right, client.Right),
                std::min(r.Bottom, client.Bottom));
}

void TBitCheckBox::PaintOn(TCanvas& canvas) {
    const TRect client = ClientRect();
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(client);
    canvas.Font()->Assign(Font());

    const TRect caption = CaptionRect(canvas);
    const std::string shown = StripHotkey(Caption());
    const bool enabled = EffectivelyEnabled();
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    if (!enabled) {
        // A disabled 3-D box first draws the text in highlight one pixel down and right, then
        // draws it in grey on top.
        if (ctl3D_) {
            canvas.Font()->SetColor(clBtnHighlight);
            canvas.AlignedText(Rect(caption.Left + 1, caption.Top + 1, caption.Right + 1, caption.Bottom + 1), shown,
                               TAlignment::taLeftJustify, TTextLayout::tlCenter, 0);
        }
        canvas.Font()->SetColor(clGrayText);
    }
    canvas.AlignedText(caption, shown, TAlignment::taLeftJustify, TTextLayout::tlCenter, 0);
    canvas.Font()->SetColor(Font()->Color());

    if (Focused()) {
        // The focus frame is one pixel outside the caption on each side, kept within the client
        // area.
        const TRect focus = Rect(std::max(caption.Left - 1, client.Left), std::max(caption.Top - 1, client.Top),
                                 std::min(caption.Right + 1, client.Right), std::min(caption.Bottom + 1, client.Bottom));
        canvas.Pen()->SetStyle(TPenStyle::psDot);
        canvas.Pen()->SetColor(Font()->Color());
        canvas.Rectangle(focus);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
    }
    canvas.Brush()->SetStyle(TBrushStyle::bsSolid);

    const Glyph& g = glyphs_[Index(state_)];
    const int imageWidth = g.bitmap->Width() / g.count;
    // The image goes on the side opposite the text.
    const int x = alignment_ == TAlignment::taRightJustify ? 0 : client.Width() - imageWidth;
    // A 14-pixel image in a 17-pixel client gives y = 1.
    const int y = (client.Height() - g.bitmap->Height()) / 2;
    // With exactly two images, the second one is used while the box is disabled.
    const int index = (g.count == 2 && !enabled) ? 1 : 0;
    TBitmap image;
    CopyImage(*g.bitmap, index, imageWidth, image);
    canvas.Draw(x, y, image, image.TransparentColor());
}
