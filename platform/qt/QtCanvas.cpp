/*
 * Implements the model's canvas calls on a caller's QPainter, and each call converts the current
 * pen, brush or font to Qt and draws at once. The painter state is saved on construction and
 * restored on destruction, so any pen, brush or font a call leaves set lasts only as long as the
 * canvas. The Qt font and its metrics are converted lazily and cached until the model font
 * changes, and text measurement and drawing share those metrics.
 */
#include "platform/qt/QtCanvas.h"

#include "platform/qt/QtConvert.h"
#include "platform/vcl/Bitmap.h"

namespace {
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
}  // namespace

// metrics_ starts from a default font only because QFontMetrics needs one; fontValid_ false makes
// the first CurrentFont call rebuild it.
TQtCanvas::TQtCanvas(QPainter& painter) : painter_(painter), metrics_(QFont()) { painter_.save(); }

TQtCanvas::~TQtCanvas() { painter_.restore(); }

const QFont& TQtCanvas::CurrentFont() const {
    // Rebuilt the first time and whenever the model font differs from the copy last converted; the
    // metrics are taken for the painter's device, so widths match what it draws.
    if (!fontValid_ || !fontOf_.SameAs(*Font())) {
        fontOf_.Assign(Font());
        font_ = ToQFont(fontOf_);
        metrics_ = QFontMetrics(font_, painter_.device());
        fontValid_ = true;
    }
    return font_;
}

const QFontMetrics& TQtCanvas::Metrics() const {
    CurrentFont();
    return metrics_;
}

void TQtCanvas::UsePen() {
    switch (Pen()->Style()) {
        case TPenStyle::psClear: painter_.setPen(Qt::NoPen); return;
        case TPenStyle::psDash: painter_.setPen(QPen(ToQColor(Pen()->Color()), Pen()->Width(), Qt::DashLine)); return;
        case TPenStyle::psDot: painter_.setPen(QPen(ToQColor(Pen()->Color()), Pen()->Width(), Qt::DotLine)); return;
        case TPenStyle::psSolid: painter_.setPen(QPen(ToQColor(Pen()->Color()), Pen()->Width())); return;
    }
}

void TQtCanvas::UseBrush() {
    if (Brush()->Style() == TBrushStyle::bsClear) painter_.setBrush(Qt::NoBrush);
    else painter_.setBrush(ToQColor(Brush()->Color()));
}

void TQtCanvas::FillRect(const TRect& r) {
    if (Brush()->Style() == TBrushStyle::bsClear) return;
    painter_.fillRect(ToQRect(r), ToQColor(Brush()->Color()));
}

// Outlines in the brush colour, not the pen's; an empty or inverted rectangle draws nothing.
void TQtCanvas::FrameRect(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    painter_.setPen(ToQColor(Brush()->Color()));
    painter_.setBrush(Qt::NoBrush);
    // One less than the size because a one-pixel Qt outline covers width + 1 pixels: a rect 10
    // wide outlines columns Left to Left + 9.
    painter_.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

void TQtCanvas::Rectangle(const TRect& r) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    UsePen();
    UseBrush();
    painter_.drawRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1);
}

void TQtCanvas::LineTo(int x, int y) {
    UsePen();
    painter_.drawLine(PenPos().X, PenPos().Y, x, y);
    // The pen position ends at the line's end, so a run of LineTo calls draws a connected path.
    MoveTo(x, y);
}

void TQtCanvas::TextOut(int x, int y, std::string_view text) {
    const QString s = ScreenText(text, *Font());
    const QFontMetrics& m = Metrics();
    if (Brush()->Style() != TBrushStyle::bsClear)
        painter_.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), ToQColor(Brush()->Color()));
    painter_.setFont(CurrentFont());
    painter_.setPen(ToQColor(Font()->Color()));
    painter_.drawText(QPoint(x, y + m.ascent()), s);
    // Advances the pen position by the text width, so a following TextOut continues on the same
    // line.
    MoveTo(x + m.horizontalAdvance(s), y);
}

void TQtCanvas::PaintClippedText(const TRect& r, int x, int y, std::string_view text, TAlignment) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    const QRect clip = ToQRect(r);
    if (Brush()->Style() != TBrushStyle::bsClear) painter_.fillRect(clip, ToQColor(Brush()->Color()));
    // The clip is intersected inside a save and restore, so it limits this text only and later
    // drawing is not clipped to it.
    painter_.save();
    painter_.setClipRect(clip, Qt::IntersectClip);
    painter_.setFont(CurrentFont());
    painter_.setPen(ToQColor(Font()->Color()));
    painter_.drawText(QPoint(x, y + Metrics().ascent()), ScreenText(text, *Font()));
    painter_.restore();
}

int TQtCanvas::TextWidth(std::string_view text) const {
    return Metrics().horizontalAdvance(ScreenText(text, *Font()));
}

// The height of the current font, the same for any text.
int TQtCanvas::TextHeight(std::string_view) const { return Metrics().height(); }

void TQtCanvas::Draw(int x, int y, const TBitmap& bitmap, TColor transparent) {
    if (bitmap.Empty()) return;
    painter_.drawImage(QPoint(x, y), ToQImage(bitmap, transparent));
}

void TQtCanvas::SetPixel(int x, int y, TColor color) {
    painter_.setPen(ToQColor(color));
    painter_.drawPoint(x, y);
}
