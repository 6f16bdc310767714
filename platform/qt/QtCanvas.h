#pragma once
// `TQtCanvas`: the model's drawing surface painted with a QPainter, so that
// custom-painted controls (grids, owner-drawn menus, combo boxes and tabs, glyphs,
// panels, status bars) draw on the screen through their own paint routines. Text
// is measured with the real font (TextWidth, TextHeight), so alignment computed by
// the model fits what is drawn. Nothing is recorded (Ops() stays empty).
//
// The painter belongs to the caller and must outlive the canvas; the canvas
// leaves the painter's state as it found it.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/vcl/Canvas.h"

class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QPainter& painter);
    ~TQtCanvas() override;

    void FillRect(const TRect& r) override;
    void FrameRect(const TRect& r) override;
    void Rectangle(const TRect& r) override;
    void LineTo(int x, int y) override;
    void TextOut(int x, int y, std::string_view text) override;
    int TextWidth(std::string_view text) const override;
    int TextHeight(std::string_view text) const override;
    void Draw(int x, int y, const TBitmap& bitmap, TColor transparent = clNone) override;
    void SetPixel(int x, int y, TColor color) override;

    QPainter& Painter() const noexcept { return painter_; }
    // The Qt font of the canvas's current Font.
    const QFont& CurrentFont() const;

protected:
    void PaintClippedText(const TRect& r, int x, int y, std::string_view text, TAlignment alignment) override;

private:
    const QFontMetrics& Metrics() const;
    void UsePen();
    void UseBrush();
    QPainter& painter_;
    // The font last converted, so that a run of texts in one font converts it once.
    mutable TFont fontOf_;
    mutable QFont font_;
    mutable QFontMetrics metrics_;
    mutable bool fontValid_ = false;
};
