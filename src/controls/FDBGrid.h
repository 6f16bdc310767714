#pragma once
// `TFDBGrid`: the record grid of the maintenance windows (the browse page's
// `gdHead`). On top of the data grid (platform/vcl/DBGrid.h: columns, titles,
// title buttons and images, the control-type list, editing, multi-select and the
// events the windows handle) it paints:
//
//  - striped rows: a record with an odd record number in OddRecColor, an even one
//    in EvenRecColor (a negative number counts by its remainder), the current
//    record in FocusRecColor; then the window's OnCalcCellColors may recolour. A
//    record picked by multi-select keeps the selection colour, so it stays visible;
//  - a filled blank area (GrawGridInBlank): below the last record, empty rows that
//    continue the stripes down to the bottom edge. The grid reserves no space at
//    the bottom of its client area (the screen puts scroll bars outside it). A
//    click there appends a record when the dataset, the grid (editing, not
//    read-only) and its key options (insert) allow; clicked again while that
//    record is new, unchanged and last, it only selects the clicked column;
//  - check-box cells of the control-type list ("FIELD;CheckBox;Y;N") with the
//    module's "CHECKED" and "UNCHECKED" images (BtChkBox.h), centred in the cell
//    (a code of neither kind shows unchecked);
//  - money columns in the accounting-book style of CHNCurrencyFields
//    (CurrencyStyle.h), over the cell the base grid drew.
#include <memory>
#include <vector>

#include "platform/vcl/Bitmap.h"
#include "platform/vcl/DBGrid.h"
#include "src/controls/CurrencyStyle.h"

class TFDBGrid;

// The record colours of a TFDBGrid (owned by it); a change repaints the grid.
class TFDBGridColors : public TPersistent {
    VELMORA_CLASS(TFDBGridColors)
public:
    explicit TFDBGridColors(TFDBGrid* grid) : grid_(grid) {}
    TColor OddRecColor() const noexcept { return odd_; }
    void SetOddRecColor(TColor color);
    TColor EvenRecColor() const noexcept { return even_; }
    void SetEvenRecColor(TColor color);
    TColor FocusRecColor() const noexcept { return focus_; }
    void SetFocusRecColor(TColor color);
    void Assign(const TPersistent* source) override;

private:
    void Changed();
    TFDBGrid* grid_;
    TColor odd_ = 15532027;    // RGB(251, 255, 236)
    TColor even_ = 15202766;   // RGB(206, 249, 231)
    TColor focus_ = 15916215;  // RGB(183, 220, 242)
};

class TFDBGrid : public TwwDBGrid {
    VELMORA_CLASS(TFDBGrid)
public:
    explicit TFDBGrid(TComponent* owner);
    ~TFDBGrid() override;

    TFDBGridColors* GridColors() const noexcept { return colors_.get(); }
    void SetGridColors(TFDBGridColors* colors);   // copies the colours
    TCurrencyStyle* CHNCurrencyFields() const noexcept { return currency_.get(); }
    void SetCHNCurrencyFields(TCurrencyStyle* style);   // copies the style
    bool GrawGridInBlank() const noexcept { return drawInBlank_; }
    void SetGrawGridInBlank(bool value);

    // The stripe colour (before the current record's colour) of the last record
    // row painted; clNone before the first.
    TColor LastRowColor() const noexcept { return lastRowColor_; }
    // The area below the record rows, between the end of the fixed columns and
    // the end of the shown data columns, down to the client bottom.
    TRect BlankArea() const;
    // The empty rows that fill the blank area when painting.
    int BlankRowCount() const;

    void PaintOn(TCanvas& canvas) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void CalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush) override;
    void DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) override;
    void DrawCheckBoxCell(const TRect& rect, TCheckBoxState state) override;

private:
    // The grid columns being shown: the fixed ones, then from LeftCol those in view.
    std::vector<int> ShownColumns() const;
    // The bottom of the title and record rows, with their lines.
    int RowsBottom() const;
    void PaintBlankArea(TCanvas& canvas);
    void BlankAreaClick(int x);

    std::unique_ptr<TFDBGridColors> colors_;
    std::unique_ptr<TCurrencyStyle> currency_;
    bool drawInBlank_ = true;
    TBitmap checkedImage_;
    TBitmap uncheckedImage_;
    TColor lastRowColor_ = clNone;
    int paintingRow_ = -1;   // the data row DrawCell is painting
    bool paintingActiveRow_ = false;
};
