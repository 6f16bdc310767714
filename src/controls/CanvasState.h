#pragma once
// Keeps a canvas's brush, pen and font for the scope of a painting step and puts
// them back when it ends, however it ends, so that the painter after it draws
// with the tools it set up.
#include "platform/vcl/Canvas.h"

class TCanvasStateKeeper {
public:
    explicit TCanvasStateKeeper(TCanvas& canvas) : canvas_(canvas) {
        brush_.Assign(canvas.Brush());
        pen_.Assign(canvas.Pen());
        font_.Assign(canvas.Font());
    }
    ~TCanvasStateKeeper() {
        canvas_.Brush()->Assign(&brush_);
        canvas_.Pen()->Assign(&pen_);
        canvas_.Font()->Assign(&font_);
    }
    TCanvasStateKeeper(const TCanvasStateKeeper&) = delete;
    TCanvasStateKeeper& operator=(const TCanvasStateKeeper&) = delete;

private:
    TCanvas& canvas_;
    TBrush brush_;
    TPen pen_;
    TFont font_;
};
