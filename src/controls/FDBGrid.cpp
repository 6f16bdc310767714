/*
 * Paints the striped record grid and its blank area. PaintOn resets lastRowColor_ and lets the
 * base grid paint. During that pass DrawCell records the data row being drawn, and CalcCellColors
 * uses it to choose the stripe or focus colour and remembers the last stripe. PaintBlankArea then
 * continues the stripes below the records from that colour. ShownColumns and RowsBottom supply the
 * blank-area geometry for both painting and MouseDown, which appends a record on a left click
 * there. TFDBGridColors holds the three colours and invalidates the grid on each change.
 */
#include "src/controls/FDBGrid.h"

#include <algorithm>

#include "platform/db/Field.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/CanvasState.h"

// ---- TFDBGridColors ----

const TClassInfo& TFDBGridColors::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TFDBGridColors", &TPersistent::StaticClass());
        c.Add(TypedProperty("OddRecColor", ColorType(), &TFDBGridColors::OddRecColor, &TFDBGridColors::SetOddRecColor));
        c.Add(TypedProperty("EvenRecColor", ColorType(), &TFDBGridColors::EvenRecColor,
                            &TFDBGridColors::SetEvenRecColor));
        c.Add(TypedProperty("FocusRecColor", ColorType(), &TFDBGridColors::FocusRecColor,
                            &TFDBGridColors::SetFocusRecColor));
        return c;
    }();
    return info;
}

// With no grid, a change is only stored.
void TFDBGridColors::Changed() {
    if (grid_) grid_->Invalidate();
}

void TFDBGridColors::SetOddRecColor(TColor color) {
    odd_ = color;
    Changed();
}

void TFDBGridColors::SetEvenRecColor(TColor color) {
    even_ = color;
    Changed();
}

void TFDBGridColors::SetFocusRecColor(TColor color) {
    focus_ = color;
    Changed();
}

// Anything other than a TFDBGridColors goes to the base Assign. A match copies all three colours
// and repaints once rather than three times.
void TFDBGridColors::Assign(const TPersistent* source) {
    auto* s = dynamic_cast<const TFDBGridColors*>(source);
    if (!s) {
        TPersistent::Assign(source);
        return;
    }
    odd_ = s->odd_;
    even_ = s->even_;
    focus_ = s->focus_;
    Changed();
}

// ---- TFDBGrid ----

const TClassInfo& TFDBGrid::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TFDBGrid", &TwwDBGrid::StaticClass(), [](TComponent* o) { return new TFDBGrid(o); });
        c.Add(ObjectProperty("GridColors", &TFDBGrid::GridColors, &TFDBGrid::SetGridColors));
        c.Add(ObjectProperty("CHNCurrencyFields", &TFDBGrid::CHNCurrencyFields, &TFDBGrid::SetCHNCurrencyFields));
        c.Add(Property("GrawGridInBlank", &TFDBGrid::GrawGridInBlank, &TFDBGrid::SetGrawGridInBlank));
        return c;
    }();
    return info;
}

TFDBGrid::TFDBGrid(TComponent* owner)
    : TwwDBGrid(owner),
      colors_(std::make_unique<TFDBGridColors>(this)),
      currency_(std::make_unique<TCurrencyStyle>(this)) {
    // Both images are loaded once per grid, at construction.
    LoadCheckBoxResource("CHECKED", checkedImage_);
    LoadCheckBoxResource("UNCHECKED", uncheckedImage_);
}

TFDBGrid::~TFDBGrid() = default;

// The grid keeps its own colour object: a passed object is only copied from, and nullptr is
// ignored.
void TFDBGrid::SetGridColors(TFDBGridColors* colors) {
    if (colors) colors_->Assign(colors);
}

void TFDBGrid::SetCHNCurrencyFields(TCurrencyStyle* style) {
    if (style) currency_->Assign(style);
}

void TFDBGrid::SetGrawGridInBlank(bool value) {
    drawInBlank_ = value;
    Invalidate();
}

// Example: with FixedCols 1, LeftCol 3, ColCount 10 and columns 3 to 6 in view, the result is {0,
// 3, 4, 5, 6}. The loop stops at the first column whose rectangle has zero width.
std::vector<int> TFDBGrid::ShownColumns() const {
    std::vector<int> cols;
    for (int c = 0; c < FixedCols(); ++c) cols.push_back(c);
    // Row 0 is the title row when there is one; otherwise TopRow is used, so CellRect is asked
    // about a row in view.
    const int row = FixedRows() > 0 ? 0 : TopRow();
    for (int c = LeftCol(); c < ColCount() && CellRect(c, row).Width() > 0; ++c) cols.push_back(c);
    return cols;
}

int TFDBGrid::RowsBottom() const {
    const TDataSet* ds = DataSet();
    // A missing, inactive or empty dataset counts as no records. Example: FixedRows 1 and RowCount
    // 6 give 5 records and last = 5. With no fixed rows and no records, last is -1 and the result
    // is 0.
    const int records = ds && ds->Active() && !ds->IsEmpty() ? RowCount() - FixedRows() : 0;
    const int last = FixedRows() + records - 1;
    if (last < 0) return 0;
    const TRect r = CellRect(FixedCols() > 0 ? 0 : LeftCol(), last);
    // When the last row has no rectangle on screen, the rows are taken to fill the whole client
    // height, which leaves no blank area.
    return r.Height() > 0 ? r.Bottom + GridLineWidth() : ClientHeight();
}

int TFDBGrid::BlankRowCount() const {
    const int line = GridLineWidth();
    return std::max((ClientHeight() - RowsBottom() - line) / std::max(DefaultRowHeight() + line, 1), 0);
}

TRect TFDBGrid::BlankArea() const {
    const std::vector<int> cols = ShownColumns();
    // There is no blank area when only fixed columns are shown, because there is then no data
    // column to fill.
    if (cols.empty() || cols.back() < FixedCols()) return TRect{};
    const int row = FixedRows() > 0 ? 0 : TopRow();
    const int line = GridLineWidth();
    // The area starts after the last fixed column and its line, or at 0 when there are no fixed
    // columns.
    const int left = FixedCols() > 0 ? CellRect(FixedCols() - 1, row).Right + line : 0;
    const int right = std::min(CellRect(cols.back(), row).Right + line, ClientWidth());
    return Rect(left, RowsBottom(), right, ClientHeight());
}

void TFDBGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    // Data rows count from 0 below the fixed rows. CalcCellColors reads both fields, which
    // describe the latest DrawCell call.
    paintingRow_ = row - FixedRows();
    // An ActiveRow below 0 means no row gets the focus colour.
    paintingActiveRow_ = ActiveRow() >= 0 && paintingRow_ == ActiveRow();
    TwwDBGrid::DrawCell(col, row, rect, state);
}

void TFDBGrid::CalcCellColors(TField* field, TGridDrawState state, bool highlight, TFont* font, TBrush* brush) {
    if (TDataSet* ds = DataSet()) {
        // Example: RecNo 3 or -3 leaves a nonzero remainder and takes the odd colour; RecNo 4
        // takes the even colour.
        const TColor stripe = ds->RecNo() % 2 != 0 ? colors_->OddRecColor() : colors_->EvenRecColor();
        // The stripe is stored before the selection check, so a multi-selected last row still sets
        // the colour the blank area continues from.
        lastRowColor_ = stripe;
        // Records picked by multi-select keep the selection colour.
        if (!PaintedRecordSelected(paintingRow_)) {
            brush->SetColor(paintingActiveRow_ ? colors_->FocusRecColor() : stripe);
            font->SetColor(Font()->Color());
        }
    }
    // The base call comes after these settings, so it sees them and may change them.
    TwwDBGrid::CalcCellColors(field, state, highlight, font, brush);
}

void TFDBGrid::DrawDataCell(const TRect& rect, TField* field, TGridDrawState state) {
    TwwDBGrid::DrawDataCell(rect, field, state);
    int decimals = 0;
    // Other columns keep only the base drawing. IsCurrencyField also supplies the decimals used
    // when painting.
    if (!currency_->IsCurrencyField(field->FieldName(), decimals)) return;
    double value = 0;
    try {
        // Only EConvertError is caught; any other exception propagates.
        value = Variant(field->Text()).AsDouble();
    } catch (const EConvertError&) {
        // A text that is not a number shows as 0.
    }
    currency_->Paint(*Canvas(), rect, false, GridLineWidth(), decimals, value);
}

void TFDBGrid::DrawCheckBoxCell(const TRect& rect, TCheckBoxState state) {
    TCanvas& canvas = *Canvas();
    canvas.FillRect(rect);
    const TBitmap& image = state == TCheckBoxState::cbChecked ? checkedImage_ : uncheckedImage_;
    // The image is centred using integer halves. Example: a 40-by-20 cell at (0, 0) with a
    // 13-by-13 image draws it at (13 + 2, 3 + 1) = (15, 4).
    canvas.Draw(rect.Left + (rect.Width() - image.Width()) / 2 + 2, rect.Top + (rect.Height() - image.Height()) / 2 + 1,
                image, image.TransparentColor());
}

void TFDBGrid::PaintOn(TCanvas& canvas) {
    // When no record row is painted, clNone makes the first blank row take the odd colour.
    lastRowColor_ = clNone;
    TwwDBGrid::PaintOn(canvas);
    // The blank area is painted after the base grid, on the same canvas.
    if (drawInBlank_) PaintBlankArea(canvas);
}

void TFDBGrid::PaintBlankArea(TCanvas& canvas) {
    const int rows = BlankRowCount();
    if (rows == 0) return;
    const TCanvasStateKeeper keep(canvas);
    const int line = GridLineWidth(), height = DefaultRowHeight();
    const bool rowLines = Options().Contains(TwwDBGridOption::dgRowLines);
    const bool colLines = Options().Contains(TwwDBGridOption::dgColLines);
    const std::vector<int> cols = ShownColumns();
    const int refRow = FixedRows() > 0 ? 0 : TopRow();
    auto edge = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen()->SetColor(color);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    canvas.Pen()->SetWidth(1);
    canvas.Pen()->SetStyle(TPenStyle::psSolid);
    // Each blank row takes the other colour from the one before: after the odd colour comes the
    // even one, and after anything else, including clNone, the odd one.
    TColor previous = lastRowColor_;
    int top = RowsBottom();
    // Blank rows stack down from RowsBottom, each DefaultRowHeight plus the line width apart.
    // Their horizontal edges come from the columns of refRow.
    for (int k = 0; k < rows; ++k, top += height + line) {
        const TColor rowColor =
            previous == colors_->OddRecColor() ? colors_->EvenRecColor() : colors_->OddRecColor();
        previous = rowColor;
        for (int c : cols) {
            const TRect column = CellRect(c, refRow);
            const TRect cell = Rect(column.Left, top, column.Right, top + height);
            const bool fixed = c < FixedCols();
            // Fixed columns get the button-face fill with black lines. Data cells get white top
            // and left edges and shadowed bottom and right edges.
            canvas.Brush()->SetColor(fixed ? clBtnFace : rowColor);
            canvas.FillRect(cell);
            if (fixed) {
                if (rowLines) edge(clBlack, cell.Left, cell.Bottom, cell.Right, cell.Bottom);
                if (colLines) edge(clBlack, cell.Right, cell.Top, cell.Right, cell.Bottom);
                continue;
            }
            int decimals = 0;
            // IndicatorOffset turns the grid column into a field index. A money column gets the
            // currency style painted with the value 0.
            if (TField* f = Fields(c - IndicatorOffset()); f && currency_->IsCurrencyField(f->FieldName(), decimals))
                currency_->Paint(canvas, cell, true, line, decimals, 0);
            if (rowLines) {
                edge(clWhite, cell.Left, cell.Top, cell.Right, cell.Top);
                edge(clBtnShadow, cell.Left, cell.Bottom, cell.Right, cell.Bottom);
            }
            if (colLines) {
                edge(clWhite, cell.Left, cell.Top, cell.Left, cell.Bottom);
                edge(clBtnShadow, cell.Right, cell.Top, cell.Right, cell.Bottom);
            }
        }
    }
}

void TFDBGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TwwDBGrid::MouseDown(button, shift, x, y);
    // The base handling runs first; only a left click inside BlankArea goes on to the append
    // logic.
    if (button == TMouseButton::mbLeft && BlankArea().Contains({x, y})) BlankAreaClick(x);
}

void TFDBGrid::BlankAreaClick(int x) {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    const int refRow = FixedRows() > 0 ? 0 : TopRow();
    int col = -1;
    for (int c : ShownColumns()) {
        const TRect r = CellRect(c, refRow);
        // Columns are scanned in shown order and the last match wins; the grid line to a column's
        // right counts as part of it. A click outside every data column leaves col at -1, which
        // selectColumn ignores.
        if (c >= FixedCols() && x >= r.Left && x < r.Right + GridLineWidth()) col = c;
    }
    auto selectColumn = [&] {
        // Nothing changes under row select, or when the clicked column is already current.
        if (col < 0 || Options().Contains(TwwDBGridOption::dgRowSelect) || col == Col()) return;
        SetCol(col);
        // OnColEnter fires only when SetCol actually moved to the column.
        if (Col() == col && OnColEnter) OnColEnter(this);
    };
    if (ds->State() == TDataSetState::dsInsert && !ds->Modified()) {
        // The new record waiting at the end stays; one inserted elsewhere goes.
        if (ds->RecNo() > ds->RecordCount()) {
            selectColumn();
            return;
        }
        // Cancel discards an unchanged insertion that is not at the end; the checks below may then
        // append a fresh record.
        ds->Cancel();
    }
    // Any missing permission stops here, even after the Cancel above.
    if (!ds->CanModify() || ReadOnly() || !Options().Contains(TwwDBGridOption::dgEditing) ||
        !KeyOptions().Contains(TwwDBGridKeyOption::dgAllowInsert))
        return;
    // Open editors are closed before the dataset moves to the appended record.
    if (EditorMode()) HideEditor(true);
    HideCustomEditor();
    ds->Append();
    selectColumn();
}
