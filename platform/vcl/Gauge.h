#pragma once
// `TGauge`: a horizontal bar that shows how far Progress has come between
// MinValue and MaxValue, with the share done as "NN%" in its middle. It has no
// window of its own and never takes the focus.
//
// Progress is kept within the range; a range set upside down moves the other
// bound along (as a progress bar's does).
#include "platform/vcl/Control.h"

enum class TGaugeBorderStyle { bsNone, bsSingle };

class TGauge : public TGraphicControl {
    VELMORA_CLASS(TGauge)
public:
    explicit TGauge(TComponent* owner);

    int MinValue() const noexcept { return min_; }
    void SetMinValue(int v);
    int MaxValue() const noexcept { return max_; }
    void SetMaxValue(int v);
    int Progress() const noexcept { return progress_; }
    void SetProgress(int v);
    // Progress + delta, kept within the range.
    void AddProgress(int delta) { SetProgress(progress_ + delta); }
    // The whole percent done: (Progress - MinValue) * 100 / (MaxValue - MinValue),
    // truncated; 0 for an empty range.
    int PercentDone() const noexcept;

    TColor ForeColor() const noexcept { return foreColor_; }
    void SetForeColor(TColor c) { foreColor_ = c; Invalidate(); }
    TColor BackColor() const noexcept { return backColor_; }
    void SetBackColor(TColor c) { backColor_ = c; Invalidate(); }
    bool ShowText() const noexcept { return showText_; }
    void SetShowText(bool v) { showText_ = v; Invalidate(); }
    TGaugeBorderStyle BorderStyle() const noexcept { return borderStyle_; }
    void SetBorderStyle(TGaugeBorderStyle s) { borderStyle_ = s; Invalidate(); }

protected:
    void Paint() override;

private:
    int min_ = 0, max_ = 100, progress_ = 0;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    bool showText_ = true;
    TGaugeBorderStyle borderStyle_ = TGaugeBorderStyle::bsSingle;
};
