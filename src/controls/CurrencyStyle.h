#pragma once
// `TCurrencyStyle`: the accounting-book display of money columns in a data grid
// (`TFDBGrid::CHNCurrencyFields`): one cell per digit, separated by thin lines,
// with a red line before the decimals and green lines between thousands groups.
//
// The style belongs to a control (its grid): every change of a published
// property repaints that control and then raises OnChange. Out-of-range numbers
// are refused silently (the old value stays): DigitalNumber only from
// DecimalNumber to 18, DecimalNumber only from 0 to below DigitalNumber,
// MaxLength only from 0 to 18.
//
// Money fields: CurrencyNames lists entries separated by ";" or line breaks, each
// a field name or "name=decimals"; names compare without regard to case. An entry
// without decimals (or with decimals that are not a number) uses DecimalNumber.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/Control.h"

class TCurrencyStyle : public TPersistent {
    VELMORA_CLASS(TCurrencyStyle)
public:
    // `control` is repainted on every change; it outlives the style.
    explicit TCurrencyStyle(TControl* control);
    ~TCurrencyStyle() override;

    // Published as "_Enabled": the whole display is off unless set.
    bool Enabled() const noexcept { return enabled_; }
    void SetEnabled(bool value);
    const std::string& CurrencyNames() const noexcept { return currencyNames_; }
    void SetCurrencyNames(const std::string& names);
    int DigitalNumber() const noexcept { return digitalNumber_; }
    void SetDigitalNumber(int n);
    int DecimalNumber() const noexcept { return decimalNumber_; }
    void SetDecimalNumber(int n);
    // Digit cells as wide as "0" plus 1, their number following from the cell width.
    bool FixColWidth() const noexcept { return fixColWidth_; }
    void SetFixColWidth(bool value);
    int MaxLength() const noexcept { return maxLength_; }
    void SetMaxLength(int n);
    // The digits' font; assigning one drops its style.
    TFont* CurrencyFont() const noexcept { return currencyFont_.get(); }
    void SetCurrencyFont(TFont* font);
    TFont* NegativeFont() const noexcept { return negativeFont_.get(); }
    void SetNegativeFont(TFont* font);
    bool ShowNegativeFont() const noexcept { return showNegativeFont_; }
    void SetShowNegativeFont(bool value);
    TColor NegativeColor() const noexcept { return negativeColor_; }
    void SetNegativeColor(TColor color);
    bool ShowNegativeColor() const noexcept { return showNegativeColor_; }
    void SetShowNegativeColor(bool value);
    bool ShowNegativeSign() const noexcept { return showNegativeSign_; }
    void SetShowNegativeSign(bool value);
    bool ZeroEmpty() const noexcept { return zeroEmpty_; }
    void SetZeroEmpty(bool value);
    const std::string& CurrencySymbol() const noexcept { return currencySymbol_; }
    void SetCurrencySymbol(const std::string& symbol);
    bool CurrencySymbolAligned() const noexcept { return currencySymbolAligned_; }
    void SetCurrencySymbolAligned(bool value);
    TColor GridLineColor() const noexcept { return gridLineColor_; }
    void SetGridLineColor(TColor color);
    TColor KilobitSeparatorColor() const noexcept { return kilobitSeparatorColor_; }
    void SetKilobitSeparatorColor(TColor color);
    TColor DecimalSeparatorColor() const noexcept { return decimalSeparatorColor_; }
    void SetDecimalSeparatorColor(TColor color);
    int GridLineWidth() const noexcept { return gridLineWidth_; }
    void SetGridLineWidth(int width);   // at least 0
    TColor Color() const noexcept { return color_; }
    void SetColor(TColor color);
    // The background follows the grid cell's colour.
    bool ColorUseGridCellColor() const noexcept { return colorUseGridCellColor_; }
    void SetColorUseGridCellColor(bool value);
    TTextLayout TextLayout() const noexcept { return textLayout_; }
    void SetTextLayout(TTextLayout layout);
    // Kept as a sign and an absolute value.
    double Value() const noexcept { return negative_ ? -absValue_ : absValue_; }
    void SetValue(double value);
    // Text sizes in the currency font (headless metrics): "分" and "0" wide, "分" and "09" high.
    int CHNWidth() const;
    int CHNHeight() const;
    int ENGWidth() const;
    int ENGHeight() const;

    TNotifyEvent OnChange;

    // True when the display is on and the field is one of CurrencyNames; then
    // `decimals` holds its decimals.
    bool IsCurrencyField(std::string_view fieldName, int& decimals) const;
    // Paints `value` with `decimals` into the cell `rect`: the background, the
    // separator lines (reaching `topOffset` pixels above the cell) and, unless
    // `blank` or a zero value with ZeroEmpty, the digits. The canvas's brush
    // colour and font are as before afterwards. With FixColWidth the number of
    // digit cells that fit is stored into DigitalNumber.
    void Paint(TCanvas& canvas, const TRect& rect, bool blank, int topOffset, int decimals, double value);

    void Assign(const TPersistent* source) override;

private:
    struct Entry {
        std::string name;
        int decimals;   // -1: DecimalNumber
    };
    void Changed();
    // Stores a value from low to high and tells; refuses any other silently.
    void SetInRange(int& member, int value, int low, int high);
    int MeasureWidth(std::string_view text) const;
    int MeasureHeight(std::string_view text) const;

    TControl* control_;
    bool enabled_ = false;
    std::string currencyNames_ = ";;";
    std::vector<Entry> entries_;
    int digitalNumber_ = 10;
    int decimalNumber_ = 2;
    bool fixColWidth_ = true;
    int maxLength_ = 18;
    std::unique_ptr<TFont> currencyFont_;
    std::unique_ptr<TFont> negativeFont_;
    bool showNegativeFont_ = false;
    TColor negativeColor_ = clRed;
    bool showNegativeColor_ = false;
    bool showNegativeSign_ = true;
    bool zeroEmpty_ = true;
    std::string currencySymbol_;
    bool currencySymbolAligned_ = false;
    TColor gridLineColor_ = clSilver;
    TColor kilobitSeparatorColor_ = clGreen;
    TColor decimalSeparatorColor_ = clRed;
    int gridLineWidth_ = 1;
    TColor color_ = clWhite;
    bool colorUseGridCellColor_ = true;
    TTextLayout textLayout_ = TTextLayout::tlCenter;
    bool negative_ = false;
    double absValue_ = 0;
};
