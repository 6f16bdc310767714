/*
 * Implements the digit-cell money display. Every setter stores its value and calls Changed, which
 * repaints the owning control and then raises OnChange; edits made directly to either font take
 * the same path. CurrencyNames is parsed into name and decimals entries that IsCurrencyField looks
 * up. Paint splits a cell into digit cells, folds the leftover pixels into the first one, draws
 * the coloured separators and then writes the formatted digits right-aligned, with an optional
 * symbol.
 */
#include "src/controls/CurrencyStyle.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Strings.h"
#include "platform/db/NumberFormat.h"
#include "src/controls/CanvasState.h"

const TClassInfo& TCurrencyStyle::StaticClass() {
    // Built once on first use; each entry binds a published name to its getter and setter.
    // CHNWidth to ENGHeight have getters only, so they are read-only, and the colour properties
    // carry ColorType as their type.
    static const TClassInfo info = [] {
        using C = TCurrencyStyle;
        TClassInfo c("TCurrencyStyle", &TPersistent::StaticClass());
        c.Add(Property("_Enabled", &C::Enabled, &C::SetEnabled));
        c.Add(Property("CurrencyNames", &C::CurrencyNames, &C::SetCurrencyNames));
        c.Add(Property("DigitalNumber", &C::DigitalNumber, &C::SetDigitalNumber));
        c.Add(Property("DecimalNumber", &C::DecimalNumber, &C::SetDecimalNumber));
        c.Add(Property("FixColWidth", &C::FixColWidth, &C::SetFixColWidth));
        c.Add(Property("MaxLength", &C::MaxLength, &C::SetMaxLength));
        c.Add(ObjectProperty("CurrencyFont", &C::CurrencyFont, &C::SetCurrencyFont));
        c.Add(ObjectProperty("NegativeFont", &C::NegativeFont, &C::SetNegativeFont));
        c.Add(Property("ShowNegativeFont", &C::ShowNegativeFont, &C::SetShowNegativeFont));
        c.Add(TypedProperty("NegativeColor", ColorType(), &C::NegativeColor, &C::SetNegativeColor));
        c.Add(Property("ShowNegativeColor", &C::ShowNegativeColor, &C::SetShowNegativeColor));
        c.Add(Property("ShowNegativeSign", &C::ShowNegativeSign, &C::SetShowNegativeSign));
        c.Add(Property("ZeroEmpty", &C::ZeroEmpty, &C::SetZeroEmpty));
        c.Add(Property("CurrencySymbol", &C::CurrencySymbol, &C::SetCurrencySymbol));
        c.Add(Property("CurrencySymbolAligned", &C::CurrencySymbolAligned, &C::SetCurrencySymbolAligned));
        c.Add(TypedProperty("GridLineColor", ColorType(), &C::GridLineColor, &C::SetGridLineColor));
        c.Add(TypedProperty("KilobitSeparatorColor", ColorType(), &C::KilobitSeparatorColor,
                            &C::SetKilobitSeparatorColor));
        c.Add(TypedProperty("DecimalSeparatorColor", ColorType(), &C::DecimalSeparatorColor,
                            &C::SetDecimalSeparatorColor));
        c.Add(Property("GridLineWidth", &C::GridLineWidth, &C::SetGridLineWidth));
        c.Add(TypedProperty("Color", ColorType(), &C::Color, &C::SetColor));
        c.Add(Property("ColorUseGridCellColor", &C::ColorUseGridCellColor, &C::SetColorUseGridCellColor));
        c.Add(TypedProperty("TextLayout", TextLayoutType(), &C::TextLayout, &C::SetTextLayout));
        c.Add(Property("Value", &C::Value, &C::SetValue));
        c.Add(Property("CHNWidth", &C::CHNWidth));
        c.Add(Property("CHNHeight", &C::CHNHeight));
        c.Add(Property("ENGWidth", &C::ENGWidth));
        c.Add(Property("ENGHeight", &C::ENGHeight));
        c.Add(EventProperty("OnChange", &C::OnChange));
        return c;
    }();
    return info;
}

TCurrencyStyle::TCurrencyStyle(TControl* control)
    : control_(control), currencyFont_(std::make_unique<TFont>()), negativeFont_(std::make_unique<TFont>()) {
    currencyFont_->OnChange = [this](TObject*) { Changed(); };
    negativeFont_->OnChange = [this](TObject*) { Changed(); };
}

TCurrencyStyle::~TCurrencyStyle() {
    // The fonts are destroyed only after this body, so their handlers, which capture this, are
    // cleared first.
    currencyFont_->OnChange = nullptr;
    negativeFont_->OnChange = nullptr;
}

void TCurrencyStyle::Changed() {
    if (control_) control_->Invalidate();
    if (OnChange) OnChange(this);
}

// Every plain setter: store, then repaint and tell.
#define VELMORA_STYLE_SETTER(NAME, TYPE, MEMBER) \
    void TCurrencyStyle::Set##NAME(TYPE value) { \
        MEMBER = value;                            \
        Changed();                                 \
    }
// None of these compares with the old value, so setting an equal value still repaints and raises
// OnChange.
VELMORA_STYLE_SETTER(Enabled, bool, enabled_)
VELMORA_STYLE_SETTER(FixColWidth, bool, fixColWidth_)
VELMORA_STYLE_SETTER(ShowNegativeFont, bool, showNegativeFont_)
VELMORA_STYLE_SETTER(NegativeColor, TColor, negativeColor_)
VELMORA_STYLE_SETTER(ShowNegativeColor, bool, showNegativeColor_)
VELMORA_STYLE_SETTER(ShowNegativeSign, bool, showNegativeSign_)
VELMORA_STYLE_SETTER(ZeroEmpty, bool, zeroEmpty_)
VELMORA_STYLE_SETTER(CurrencySymbol, const std::string&, currencySymbol_)
VELMORA_STYLE_SETTER(CurrencySymbolAligned, bool, currencySymbolAligned_)
VELMORA_STYLE_SETTER(GridLineColor, TColor, gridLineColor_)
VELMORA_STYLE_SETTER(KilobitSeparatorColor, TColor, kilobitSeparatorColor_)
VELMORA_STYLE_SETTER(DecimalSeparatorColor, TColor, decimalSeparatorColor_)
VELMORA_STYLE_SETTER(Color, TColor, color_)
VELMORA_STYLE_SETTER(ColorUseGridCellColor, bool, colorUseGridCellColor_)
VELMORA_STYLE_SETTER(TextLayout, TTextLayout, textLayout_)
#undef VELMORA_STYLE_SETTER

void TCurrencyStyle::SetCurrencyNames(const std::string& names) {
    currencyNames_ = names;
    entries_.clear();
    std::string list = names;
    // A line break counts as a separator; the empty items that a CR-LF pair leaves are skipped
    // below.
    for (char& c : list)
        if (c == '\r' || c == '\n') c = ';';
    for (const std::string& item : SplitString(list, ';')) {
        const std::string entry = Trim(item);
        if (entry.empty()) continue;
        const auto eq = entry.find('=');
        // Without '=', the substring is the whole entry and becomes the name; "Tax = 3" gives name
        // Tax and decimals 3, while a negative number leaves -1, the DecimalNumber fallback.
        Entry e{Trim(entry.substr(0, eq)), -1};
        if (eq != std::string::npos) {
            try {
                const int64_t d = Variant(Trim(entry.substr(eq + 1))).AsInteger();
                if (d >= 0) e.decimals = static_cast<int>(d);
            } catch (const EConvertError&) {
                // Decimals that are not a number fall back to DecimalNumber.
            }
        }
        // Duplicate names are kept, and IsCurrencyField uses the first of them.
        entries_.push_back(std::move(e));
    }
    Changed();
}

void TCurrencyStyle::SetInRange(int& member, int value, int low, int high) {
    // A refused value never reaches Changed, so it causes neither a repaint nor OnChange.
    if (value < low || value > high) return;
    member = value;
    Changed();
}

// The bounds depend on each other: with DigitalNumber 10, DecimalNumber 12 is refused (the highest
// allowed is 9) until DigitalNumber is raised to at least 13.
void TCurrencyStyle::SetDigitalNumber(int n) { SetInRange(digitalNumber_, n, decimalNumber_, 18); }
void TCurrencyStyle::SetDecimalNumber(int n) { SetInRange(decimalNumber_, n, 0, digitalNumber_ - 1); }
void TCurrencyStyle::SetMaxLength(int n) { SetInRange(maxLength_, n, 0, 18); }

void TCurrencyStyle::SetCurrencyFont(TFont* font) {
    // A null font is ignored; otherwise the copy's style is cleared after Assign, so bold or
    // italic in the source never reaches the digits.
    if (!font) return;
    currencyFont_->Assign(font);
    currencyFont_->SetStyle({});
}

void TCurrencyStyle::SetNegativeFont(TFont* font) {
    if (font) negativeFont_->Assign(font);
}

void TCurrencyStyle::SetGridLineWidth(int width) {
    // A negative width clamps to 0, and Paint then draws no separator lines.
    gridLineWidth_ = std::max(width, 0);
    Changed();
}

void TCurrencyStyle::SetValue(double value) {
    // Stored as a sign plus a magnitude; -0.0 is not below zero, so it reads back as 0.
    negative_ = value < 0;
    absValue_ = std::fabs(value);
    Changed();
}

int TCurrencyStyle::MeasureWidth(std::string_view text) const {
    TCanvas measure;
    measure.Font()->Assign(currencyFont_.get());
    return measure.TextWidth(text);
}

int TCurrencyStyle::MeasureHeight(std::string_view text) const {
    TCanvas measure;
    measure.Font()->Assign(currencyFont_.get());
    return measure.TextHeight(text);
}

int TCurrencyStyle::CHNWidth() const { return MeasureWidth("分"); }
int TCurrencyStyle::CHNHeight() const { return MeasureHeight("分"); }
int TCurrencyStyle::ENGWidth() const { return MeasureWidth("0"); }
int TCurrencyStyle::ENGHeight() const { return MeasureHeight("09"); }

void TCurrencyStyle::Assign(const TPersistent* source) {
    auto* s = dynamic_cast<const TCurrencyStyle*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    // Fields are copied directly, bypassing the range checks, so DigitalNumber and DecimalNumber
    // can change together without one refusing the other; control_ and OnChange are not copied and
    // stay this style's own.
    enabled_ = s->enabled_;
    digitalNumber_ = s->digitalNumber_;
    decimalNumber_ = s->decimalNumber_;
    fixColWidth_ = s->fixColWidth_;
    maxLength_ = s->maxLength_;
    showNegativeFont_ = s->showNegativeFont_;
    negativeColor_ = s->negativeColor_;
    showNegativeColor_ = s->showNegativeColor_;
    showNegativeSign_ = s->showNegativeSign_;
    zeroEmpty_ = s->zeroEmpty_;
    currencySymbol_ = s->currencySymbol_;
    currencySymbolAligned_ = s->currencySymbolAligned_;
    gridLineColor_ = s->gridLineColor_;
    kilobitSeparatorColor_ = s->kilobitSeparatorColor_;
    decimalSeparatorColor_ = s->decimalSeparatorColor_;
    gridLineWidth_ = s->gridLineWidth_;
    color_ = s->color_;
    colorUseGridCellColor_ = s->colorUseGridCellColor_;
    textLayout_ = s->textLayout_;
    negative_ = s->negative_;
    absValue_ = s->absValue_;
    negativeFont_->Assign(s->negativeFont_.get());
    currencyFont_->Assign(s->currencyFont_.get());
    // Rebuilds entries_ from the source's list and raises Changed once for all the plain fields
    // copied above.
    SetCurrencyNames(s->currencyNames_);
}

bool TCurrencyStyle::IsCurrencyField(std::string_view fieldName, int& decimals) const {
    // When the display is off or no entry matches, decimals is left untouched.
    if (!enabled_) return false;
    for (const Entry& e : entries_)
        if (SameText(e.name, fieldName)) {
            decimals = e.decimals >= 0 ? e.decimals : decimalNumber_;
            return true;
        }
    return false;
}

void TCurrencyStyle::Paint(TCanvas& canvas, const TRect& rect, bool blank, int topOffset, int decimals,
                           double value) {
    // Brush, pen and font are restored on every return below, the early ones included.
    const TCanvasStateKeeper keep(canvas);
    const bool negative = value < 0;
    canvas.Font()->Assign(negative && showNegativeFont_ ? negativeFont_.get() : currencyFont_.get());

    // Digit cells: n cells of width w between lines; the remainder r widens the first.
    const int line = gridLineWidth_;
    int n, w;
    if (fixColWidth_) {
        w = canvas.TextWidth("0") + 1;
        n = rect.Width() / (line + w);
        digitalNumber_ = n;
    } else {
        n = digitalNumber_;
        w = n > 0 ? (rect.Width() - line * (n - 1)) / n : 0;
    }
    // Takes the brush colour the caller set for the grid cell and keeps it in Color, without
    // Changed.
    if (colorUseGridCellColor_) color_ = canvas.Brush()->Color();
    canvas.Brush()->SetColor(negative && showNegativeColor_ ? negativeColor_ : color_);
    // The background is filled even when no cell fits and nothing else is drawn.
    canvas.FillRect(rect);
    if (n < 1 || w < 1) return;
    const int r = rect.Width() - line * (n - 1) - n * w;
    auto cellLeft = [&](int j) { return j == 0 ? rect.Left : rect.Left + r + j * (line + w); };
    auto cellWidth = [&](int j) { return j == 0 ? r + w : w; };

    if (line > 0) {
        canvas.Pen()->SetWidth(line);
        canvas.Pen()->SetStyle(TPenStyle::psSolid);
        for (int i = 1; i < n; ++i) {
            const int x = rect.Left + r + i * (line + w) - line;
            // With n 11 and 2 decimals, the decimal colour goes before cell 9 and the thousands
            // colour before cells 6 and 3; with 0 decimals i never equals n, so no decimal line is
            // drawn.
            canvas.Pen()->SetColor(i == n - decimals            ? decimalSeparatorColor_
                                   : (n - decimals - i) % 3 == 0 ? kilobitSeparatorColor_
                                                                 : gridLineColor_);
            canvas.MoveTo(x, rect.Top - topOffset);
            canvas.LineTo(x, rect.Bottom);
        }
    }
    if (blank || (value == 0 && zeroEmpty_)) return;

    // With 2 decimals the pattern is "0.00": 1234.5 formats as 1234.50 and, once the point is
    // dropped, fills six cells as 123450; a shown minus sign takes a cell of its own.
    const std::string pattern = decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
    std::string digits;
    for (char c : FormatFloat(pattern, showNegativeSign_ ? value : std::fabs(value)))
        if (c != '.') digits += c;
    const int count = static_cast<int>(digits.size());
    const bool symbol = !currencySymbol_.empty();
    // When there are too many characters, counting one cell for the symbol, every cell shows '#';
    // first is then 0 and the symbol is not drawn.
    if (count + (symbol ? 1 : 0) > n) digits.assign(static_cast<size_t>(n), '#');

    const int textHeight = canvas.TextHeight("0");
    int y = rect.Top;
    if (textLayout_ == TTextLayout::tlCenter) y += (rect.Height() - textHeight) / 2 + 1;
    else if (textLayout_ == TTextLayout::tlBottom) y += rect.Height() - textHeight;
    // A clear brush keeps the fill and the separator lines visible behind the text.
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    auto write = [&](int cell, std::string_view text) {
        canvas.TextOut(cellLeft(cell) + (cellWidth(cell) - canvas.TextWidth(text)) / 2, y, text);
    };
    // The digits are right-aligned: with 11 cells and 123450, first is 5 and the digits fill cells
    // 5 to 10, each centred in its cell.
    const int first = n - static_cast<int>(digits.size());
    for (size_t k = 0; k < digits.size(); ++k) write(first + static_cast<int>(k), std::string_view(&digits[k], 1));
    // The symbol goes in the cell just left of the digits (cell 4 in the example) or, when it is
    // aligned or only one cell is free, in cell 0.
    if (symbol && first > 0) write(currencySymbolAligned_ || first == 1 ? 0 : first - 1, currencySymbol_);
}
