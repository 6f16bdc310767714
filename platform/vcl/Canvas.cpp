/*
 * Records drawing as a list of operations instead of pixels. Each drawing call snapshots the
 * current brush, pen and font into a TCanvasOp through MakeOp and passes it to Record. Texts
 * collects the texts of the TextOut and TextRect operations held in ops_. Text is measured
 * headlessly: a wide character is as wide as the font height, any other character half of it
 * rounded up, and a line is as tall as the absolute font height. LineTo and TextOut move the pen
 * position.
 */
#include "platform/vcl/Canvas.h"

#include <cstdlib>

#include "platform/core/Strings.h"
#include "platform/vcl/Bitmap.h"

namespace {
const TTypeInfo& BrushStyleType() {
    static const TTypeInfo t("TBrushStyle", TTypeKind::tkEnumeration, {"bsSolid", "bsClear"});
    return t;
}
const TTypeInfo& PenStyleType() {
    static const TTypeInfo t("TPenStyle", TTypeKind::tkEnumeration, {"psSolid", "psDash", "psDot", "psClear"});
    return t;
}
}  // namespace

int HeadlessCharWidth(char32_t ch, const TFont& font) noexcept {
    // Height -11 gives size 11, so a wide character is 11 wide and any other (11+1)/2 = 6.
    const int size = std::abs(font.Height());
    return IsWideChar(ch) ? size : (size + 1) / 2;
}

const TClassInfo& TBrush::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TBrush", &TPersistent::StaticClass());
        c.Add(TypedProperty("Color", ColorType(), &TBrush::Color, &TBrush::SetColor));
        c.Add(TypedProperty("Style", BrushStyleType(), &TBrush::Style, &TBrush::SetStyle));
        return c;
    }();
    return info;
}

void TBrush::Assign(const TPersistent* source) {
    // Only another TBrush is copied here; any other source goes to TPersistent::Assign.
    if (auto* b = dynamic_cast<const TBrush*>(source)) {
        color_ = b->color_;
        style_ = b->style_;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TPen::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TPen", &TPersistent::StaticClass());
        c.Add(TypedProperty("Color", ColorType(), &TPen::Color, &TPen::SetColor));
        c.Add(Property("Width", &TPen::Width, &TPen::SetWidth));
        c.Add(TypedProperty("Style", PenStyleType(), &TPen::Style, &TPen::SetStyle));
        return c;
    }();
    return info;
}

void TPen::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPen*>(source)) {
        color_ = p->color_;
        width_ = p->width_;
        style_ = p->style_;
        return;
    }
    TPersistent::Assign(source);
}

const TClassInfo& TCanvas::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TCanvas", &TPersistent::StaticClass());
        c.Add(ObjectProperty("Font", &TCanvas::Font));
        c.Add(ObjectProperty("Brush", &TCanvas::Brush));
        c.Add(ObjectProperty("Pen", &TCanvas::Pen));
        return c;
    }();
    return info;
}

TCanvas::TCanvas()
    : font_(std::make_unique<TFont>()), brush_(std::make_unique<TBrush>()), pen_(std::make_unique<TPen>()) {}

TCanvas::~TCanvas() = default;

// Values are copied, so later changes to the brush, pen or font leave recorded operations as they
// were. Pen width and style are not recorded.
TCanvasOp TCanvas::MakeOp(TCanvasOp::Kind kind, const TRect& r) const {
    TCanvasOp op;
    op.Op = kind;
    op.Rect = r;
    op.BrushColor = brush_->Color();
    op.BrushStyle = brush_->Style();
    op.PenColor = pen_->Color();
    op.FontColor = font_->Color();
    op.FontName = font_->Name();
    op.FontStyle = font_->Style();
    return op;
}

void TCanvas::FillRect(const TRect& r) {
    // A clear brush records nothing for FillRect, while FrameRect and Rectangle are recorded
    // whatever the brush style.
    if (brush_->Style() == TBrushStyle::bsClear) return;
    Record(MakeOp(TCanvasOp::Kind::FillRect, r));
}

void TCanvas::FrameRect(const TRect& r) { Record(MakeOp(TCanvasOp::Kind::FrameRect, r)); }

void TCanvas::Rectangle(const TRect& r) { Record(MakeOp(TCanvasOp::Kind::Rectangle, r)); }

void TCanvas::LineTo(int x, int y) {
    // The line runs from the pen position to (x, y), stored as the rectangle's two corners; the
    // pen then moves to the end point.
    Record(MakeOp(TCanvasOp::Kind::Line, Rect(penPos_.X, penPos_.Y, x, y)));
    penPos_ = {x, y};
}

void TCanvas::TextOut(int x, int y, std::string_view text) {
    auto op = MakeOp(TCanvasOp::Kind::TextOut, Bounds(x, y, TextWidth(text), TextHeight(text)));
    op.Text = std::string(text);
    op.At = {x, y};
    Record(std::move(op));
    // The pen ends right after the text. Example: with height 11, "ab" is 12 wide, so the pen
    // moves to x + 12.
    penPos_ = {x + TextWidth(text), y};
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
    PaintClippedText(r, x, y, text, TAlignment::taLeftJustify);
}

void TCanvas::PaintClippedText(const TRect& r, int x, int y, std::string_view text, TAlignment alignment) {
    auto op = MakeOp(TCanvasOp::Kind::TextRect, r);
    op.Text = std::string(text);
    op.At = {x, y};
    op.Alignment = alignment;
    Record(std::move(op));
}

void TCanvas::AlignedText(const TRect& r, std::string_view text, TAlignment alignment, TTextLayout layout,
                          int margin) {
    const int w = TextWidth(text), h = TextHeight(text);
    int x = r.Left + margin;
    // Example: Left 0, Right 100, text 30 wide, margin 2 gives x = 2 for left, 68 for right and 35
    // for centre. Centring ignores the margin, and tlCenter does the same vertically.
    if (alignment == TAlignment::taRightJustify) x = r.Right - margin - w;
    else if (alignment == TAlignment::taCenter) x = r.Left + (r.Width() - w) / 2;
    int y = r.Top + margin;
    if (layout == TTextLayout::tlCenter) y = r.Top + (r.Height() - h) / 2;
    else if (layout == TTextLayout::tlBottom) y = r.Bottom - margin - h;
    PaintClippedText(r, x, y, text, alignment);
}

int TCanvas::TextWidth(std::string_view text) const {
    int width = 0;
    // Utf8Decode reads one character at pos, and the loop relies on it moving pos forward.
    for (size_t pos = 0; pos < text.size();) width += HeadlessCharWidth(Utf8Decode(text, pos), *font_);
    return width;
}

// The text itself is ignored: every text is one line high.
int TCanvas::TextHeight(std::string_view) const { return std::abs(font_->Height()); }

void TCanvas::Draw(int x, int y, const TBitmap& bitmap, TColor transparent) {
    auto op = MakeOp(TCanvasOp::Kind::Draw, Bounds(x, y, bitmap.Width(), bitmap.Height()));
    // Only the bitmap's bounds and the transparent colour are recorded, not its pixels.
    op.Transparent = transparent;
    Record(std::move(op));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    auto op = MakeOp(TCanvasOp::Kind::Pixel, Bounds(x, y, 1, 1));
    // The pixel's colour replaces the pen colour in the recorded operation.
    op.PenColor = color;
    Record(std::move(op));
}

std::vector<std::string> TCanvas::Texts() const {
    std::vector<std::string> out;
    for (const auto& op : ops_)
        if (op.Op == TCanvasOp::Kind::TextOut || op.Op == TCanvasOp::Kind::TextRect) out.push_back(op.Text);
    return out;
}
