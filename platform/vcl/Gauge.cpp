/*
 * Registers TGauge's published properties and implements its range setters, percent computation
 * and painting. The range setters keep min_ <= max_ and send the stored progress back through
 * SetProgress, so it is clamped again after any bound change. Every setter ends in Invalidate, and
 * Paint redraws from the stored fields: an optional frame, the background, a filled share from the
 * left, then the percent text.
 */
#include "platform/vcl/Gauge.h"

#include <algorithm>
#include <string>

#include "platform/classes/IntegerConsts.h"

namespace {
const TTypeInfo& GaugeBorderStyleType() {
    // The names are listed in the enumerator order of TGaugeBorderStyle.
    static const TTypeInfo t("TBorderStyle", TTypeKind::tkEnumeration, {"bsNone", "bsSingle"});
    return t;
}
}  // namespace

const TClassInfo& TGauge::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TGauge", &TGraphicControl::StaticClass(), [](TComponent* o) { return new TGauge(o); });
        c.Add(Property("MinValue", &TGauge::MinValue, &TGauge::SetMinValue));
        c.Add(Property("MaxValue", &TGauge::MaxValue, &TGauge::SetMaxValue));
        c.Add(Property("Progress", &TGauge::Progress, &TGauge::SetProgress));
        // Registered with a getter only, so PercentDone has no setter here.
        c.Add(Property("PercentDone", &TGauge::PercentDone));
        c.Add(TypedProperty("ForeColor", ColorType(), &TGauge::ForeColor, &TGauge::SetForeColor));
        c.Add(TypedProperty("BackColor", ColorType(), &TGauge::BackColor, &TGauge::SetBackColor));
        c.Add(Property("ShowText", &TGauge::ShowText, &TGauge::SetShowText));
        c.Add(TypedProperty("BorderStyle", GaugeBorderStyleType(), &TGauge::BorderStyle, &TGauge::SetBorderStyle));
        return c;
    }();
    return info;
}

TGauge::TGauge(TComponent* owner) : TGraphicControl(owner) { SetBoundsQuiet(0, 0, 100, 100); }

void TGauge::SetMinValue(int v) {
    min_ = v;
    // Example: with range 0..100 and progress 80, SetMinValue(150) raises max_ to 150, and
    // SetProgress then clamps progress to 150.
    max_ = std::max(max_, min_);
    SetProgress(progress_);
    Invalidate();
}

void TGauge::SetMaxValue(int v) {
    max_ = v;
    min_ = std::min(min_, max_);
    SetProgress(progress_);
    Invalidate();
}

void TGauge::SetProgress(int v) {
    v = std::clamp(v, min_, max_);
    if (v == progress_) return;
    progress_ = v;
    Invalidate();
}

int TGauge::PercentDone() const noexcept {
    if (max_ == min_) return 0;
    // Widening to int64_t keeps progress_ - min_ times 100, and max_ - min_, from overflowing int.
    // Example: progress 25 in 0..200 gives 2500 / 200 = 12.
    return static_cast<int>(static_cast<int64_t>(progress_ - min_) * 100 / (static_cast<int64_t>(max_) - min_));
}

void TGauge::Paint() {
    TCanvas& c = *Canvas();
    TRect r = ClientRect();
    if (borderStyle_ == TGaugeBorderStyle::bsSingle) {
        c.Brush()->SetColor(clBlack);
        c.FrameRect(r);
        // Shrinks the area by one pixel on each side so the fill does not paint over the frame.
        r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    }
    c.Brush()->SetColor(backColor_);
    c.FillRect(r);
    const int64_t range = static_cast<int64_t>(max_) - min_;
    // Example: a 100-pixel gauge with a frame leaves 98 pixels, so progress 50 in 0..100 fills 98
    // * 50 / 100 = 49 pixels.
    const int filled = range == 0 ? 0 : static_cast<int>(r.Width() * (progress_ - min_) / range);
    if (filled > 0) {
        c.Brush()->SetColor(foreColor_);
        c.FillRect(Rect(r.Left, r.Top, r.Left + filled, r.Bottom));
    }
    if (showText_) {
        // A clear brush leaves the fill and background behind the text visible.
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        c.Font()->Assign(Font());
        c.AlignedText(r, std::to_string(PercentDone()) + "%", TAlignment::taCenter);
    }
}
