/*
 * Extends the string grid with optional settings per cell, per row and per column: editor kind,
 * mask, numeric flag, alignment, colour, font, hint, pick list and check values. Each setting is
 * created on first request and looked up cell first, then row, then column, then a built-in
 * default. The count setters keep the settings tables the size of the grid, and row insert and
 * delete move the settings along with the text. TAlignInplaceEdit is the grid's in-place editor;
 * it is set up for each cell as it shows, runs the pick-list drop-down, filters numeric typing and
 * hands navigation keys to the grid. Check-box cells have no editor: a space, or a click on the
 * current cell, toggles the stored checked or unchecked text.
 */
#include "platform/vcl/StringAlignGrid.h"

#include <algorithm>

#include "platform/vcl/Application.h"

// ---- TCellSettings ----

TCellSettings::TCellSettings() = default;
TCellSettings::~TCellSettings() = default;

// The font is made on the first call as a copy of `initial`; later calls return the same font and
// ignore their argument.
TFont* TCellSettings::Font(const TFont& initial) {
    if (!font_) {
        font_ = std::make_unique<TFont>();
        font_->Assign(&initial);
    }
    return font_.get();
}

// The list is created empty on the first call.
TStrings* TCellSettings::PickList() {
    if (!pickList_) pickList_ = std::make_unique<TStringList>();
    return pickList_.get();
}

namespace {
// The display part of a pick-list line: the text before its first tab.
std::string DisplayPart(const std::string& line) { return line.substr(0, line.find('\t')); }
}  // namespace

// ---- TAlignInplaceEdit ----

const TClassInfo& TAlignInplaceEdit::StaticClass() {
    static const TClassInfo info("TAlignInplaceEdit", &TInplaceEdit::StaticClass());
    return info;
}

// alignGrid_ keeps the grid's own type so the editor can reach its added members.
TAlignInplaceEdit::TAlignInplaceEdit(TStringAlignGrid* grid) : TInplaceEdit(grid), alignGrid_(grid) {}

// Runs each time the editor shows for a cell. It closes any open list and clears the highlight so
// that nothing carries over from the previous cell.
void TAlignInplaceEdit::Setup(std::vector<std::string> items, const std::string& mask, bool numeric) {
    droppedDown_ = false;
    itemIndex_ = -1;
    items_ = std::move(items);
    numeric_ = numeric;
    SetEditMask(mask);
}

// An index out of range gives an empty string. A line "Yes\tY" shows as "Yes".
std::string TAlignInplaceEdit::ItemDisplay(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return {};
    return DisplayPart(items_[static_cast<size_t>(index)]);
}

// Opening with no items is ignored. On opening, the highlight moves to the last item whose display
// text equals the editor text, so with duplicate items the last one wins; it stays -1 when none
// matches.
void TAlignInplaceEdit::SetDroppedDown(bool dropped) {
    if (dropped && items_.empty()) return;
    droppedDown_ = dropped;
    itemIndex_ = -1;
    if (!dropped) return;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (ItemDisplay(i) == Text()) itemIndex_ = i;
}

// An index out of range is ignored.
void TAlignInplaceEdit::ChooseItem(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) return;
    droppedDown_ = false;
    itemIndex_ = -1;
    const int col = alignGrid_->Col(), row = alignGrid_->Row();
    SetText(ItemDisplay(index));
    alignGrid_->SetEditText(col, row, Text());   // may refuse: the editor keeps the text
    SetModified(false);
    SelectAll();
    // The handler runs after the text has been handed to the grid.
    if (alignGrid_->OnPickListSelect) alignGrid_->OnPickListSelect(alignGrid_, col, row);
}

void TAlignInplaceEdit::KeyDown(uint16_t& key, TShiftState shift) {
    const bool ctrl = shift.Contains(TShiftStateItem::ssCtrl);
    const bool alt = shift.Contains(TShiftStateItem::ssAlt);
    // F4, Alt+Up or Alt+Down toggle the list either way and consume the key.
    if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
        SetDroppedDown(!droppedDown_);
        key = 0;
        return;
    }
    if (droppedDown_) {
        // Up and Down stay within [0, last]; from -1 either key moves to item 0.
        const int last = static_cast<int>(items_.size()) - 1;
        switch (key) {
            case VK_UP: itemIndex_ = std::max(itemIndex_ - 1, 0); break;
            case VK_DOWN: itemIndex_ = std::min(itemIndex_ + 1, last); break;
            case VK_RETURN:
                // Return with no highlighted item only closes the list.
                if (itemIndex_ >= 0) ChooseItem(itemIndex_);
                else SetDroppedDown(false);
                break;
            case VK_ESCAPE: SetDroppedDown(false); break;
            // While the list is open, any other key is left unconsumed and is not passed to the
            // base editor's KeyDown.
            default: return;
        }
        key = 0;
        return;
    }
    // With the list closed, Up, Down, PgUp and PgDn always go to the grid. Tab goes only with
    // goTabs, Delete, Insert, Home and End only with Ctrl, and Return advances only with
    // AutoAdvance. All other keys stay with the editor.
    switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
            break;
        case VK_TAB:
            if (!alignGrid_->Options().Contains(TGridOption::goTabs)) return TInplaceEdit::KeyDown(key, shift);
            break;
        case VK_DELETE:
        case VK_INSERT:
        case VK_HOME:
        case VK_END:
            if (!ctrl) return TInplaceEdit::KeyDown(key, shift);
            break;
        case VK_RETURN:
            if (!alignGrid_->AutoAdvance()) return TInplaceEdit::KeyDown(key, shift);
            // The key is consumed before Advance, which hides this editor.
            key = 0;
            alignGrid_->Advance();
            return;
        default:
            return TInplaceEdit::KeyDown(key, shift);
    }
    // A key of the grid: its handlers first, then its own handling.
    if (!alignGrid_->EditorKeyToGrid(key, shift)) return;
    // Reached only if the grid's OnKeyDown left the key nonzero.
    alignGrid_->KeyDown(key, shift);
}

void TAlignInplaceEdit::KeyPress(char32_t& key) {
    // The grid's OnKeyPress sees each typed character first and can cancel it by setting it to 0.
    if (alignGrid_->OnKeyPress) alignGrid_->OnKeyPress(alignGrid_, key);
    if (key != 0) TypeChar(key);
}

void TAlignInplaceEdit::TypeChar(char32_t& key) {
    // In numeric cells, printable characters other than digits, '.' and '-' are dropped. Control
    // characters such as backspace, which lie below space, pass through.
    if (numeric_ && key >= U' ' && !(key >= U'0' && key <= U'9') && key != U'.' && key != U'-') {
        key = 0;
        return;
    }
    TInplaceEdit::KeyPress(key);
}

void TAlignInplaceEdit::DoExit() {
    // Leaving the editor always closes the list.
    droppedDown_ = false;
    TInplaceEdit::DoExit();
}

// ---- TStringAlignGrid ----

const TClassInfo& TStringAlignGrid::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TStringAlignGrid", &TStringGrid::StaticClass(),
                     [](TComponent* o) { return new TStringAlignGrid(o); });
        c.Add(Property("AutoAdvance", &TStringAlignGrid::AutoAdvance, &TStringAlignGrid::SetAutoAdvance));
        c.Add(Property("ShowCellHints", &TStringAlignGrid::ShowCellHints, &TStringAlignGrid::SetShowCellHints));
        c.Add(EventProperty("OnPickListSelect", &TStringAlignGrid::OnPickListSelect));
        c.Add(EventProperty("OnCheckBoxClick", &TStringAlignGrid::OnCheckBoxClick));
        c.Add(EventProperty("OnValidateEdit", &TStringAlignGrid::OnValidateEdit));
        c.Add(EventProperty("OnAdvanceCell", &TStringAlignGrid::OnAdvanceCell));
        c.Add(EventProperty("OnGetCellColors", &TStringAlignGrid::OnGetCellColors));
        return c;
    }();
    return info;
}

// The tables are sized to the grid's starting counts, and every entry stays null until first
// requested.
TStringAlignGrid::TStringAlignGrid(TComponent* owner) : TStringGrid(owner) {
    cellSettings_.resize(static_cast<size_t>(RowCount()));
    for (auto& row : cellSettings_) row.resize(static_cast<size_t>(ColCount()));
    rowSettings_.resize(static_cast<size_t>(RowCount()));
    colSettings_.resize(static_cast<size_t>(ColCount()));
}

TStringAlignGrid::~TStringAlignGrid() = default;

void TStringAlignGrid::SetColCount(int n) {
    // The tables are sized from ColCount() after the base call, so they follow whatever count the
    // base settled on.
    TStringGrid::SetColCount(n);
    for (auto& row : cellSettings_) row.resize(static_cast<size_t>(ColCount()));
    colSettings_.resize(static_cast<size_t>(ColCount()));
}

void TStringAlignGrid::SetRowCount(int n) {
    TStringGrid::SetRowCount(n);
    cellSettings_.resize(static_cast<size_t>(RowCount()));
    for (auto& row : cellSettings_) row.resize(static_cast<size_t>(ColCount()));
    rowSettings_.resize(static_cast<size_t>(RowCount()));
}

void TStringAlignGrid::CheckCell(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        throw EListError("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

// The range check throws EListError before any settings are created; the settings are made on the
// first access.
TCellSettings& TStringAlignGrid::CellSettings(int col, int row) {
    CheckCell(col, row);
    TSettingsPtr& s = cellSettings_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    if (!s) s = std::make_unique<TCellSettings>();
    return *s;
}

TCellSettings& TStringAlignGrid::RowSettings(int row) {
    CheckCell(0, row);
    TSettingsPtr& s = rowSettings_[static_cast<size_t>(row)];
    if (!s) s = std::make_unique<TCellSettings>();
    return *s;
}

TCellSettings& TStringAlignGrid::ColSettings(int col) {
    CheckCell(col, 0);
    TSettingsPtr& s = colSettings_[static_cast<size_t>(col)];
    if (!s) s = std::make_unique<TCellSettings>();
    return *s;
}

// The Find functions never create settings or throw. They return null for an index out of range or
// for settings never requested.
TCellSettings* TStringAlignGrid::FindCellSettings(int col, int row) const {
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount()) return nullptr;
    return cellSettings_[static_cast<size_t>(row)][static_cast<size_t>(col)].get();
}

TCellSettings* TStringAlignGrid::FindRowSettings(int row) const {
    return row < 0 || row >= RowCount() ? nullptr : rowSettings_[static_cast<size_t>(row)].get();
}

TCellSettings* TStringAlignGrid::FindColSettings(int col) const {
    return col < 0 || col >= ColCount() ? nullptr : colSettings_[static_cast<size_t>(col)].get();
}

// Only the cell's own settings are dropped; row and column settings still apply to it.
void TStringAlignGrid::ResetCellSettings(int col, int row) {
    CheckCell(col, row);
    cellSettings_[static_cast<size_t>(row)][static_cast<size_t>(col)].reset();
    Invalidate();
}

template <typename Get>
auto TStringAlignGrid::Resolve(int col, int row, Get get) const {
    for (const TCellSettings* s : {FindCellSettings(col, row), FindRowSettings(row), FindColSettings(col)})
        if (s)
            if (auto value = get(*s)) return value;
    // When nothing is set, this gives a default-constructed value: an empty optional or a null
    // pointer.
    return decltype(get(std::declval<const TCellSettings&>())){};
}

TCellEditorKind TStringAlignGrid::EditorOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) { return s.Editor; }).value_or(TCellEditorKind::ceText);
}

std::string TStringAlignGrid::EditMaskOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) { return s.EditMask; }).value_or(std::string());
}

bool TStringAlignGrid::NumericOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) { return s.Numeric; }).value_or(false);
}

TAlignment TStringAlignGrid::AlignmentOf(int col, int row) const {
    const auto set = Resolve(col, row, [](const TCellSettings& s) { return s.Alignment; });
    if (set) return *set;
    // Without an alignment set anywhere, numeric cells are right-justified.
    return NumericOf(col, row) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

TColor TStringAlignGrid::ColorOf(int col, int row) const {
    // Fixed cells fall back to clBtnFace, the others to the grid's colour.
    const TColor fallback = col < FixedCols() || row < FixedRows() ? clBtnFace : Color();
    return Resolve(col, row, [](const TCellSettings& s) { return s.Color; }).value_or(fallback);
}

const TFont& TStringAlignGrid::FontOf(int col, int row) const {
    const TFont* own = Resolve(col, row, [](const TCellSettings& s) { return s.OwnFont(); });
    return own ? *own : *Font();
}

std::string TStringAlignGrid::HintOf(int col, int row) const {
    // An empty hint counts as unset, so a row or column hint can still show.
    const auto hint = Resolve(col, row, [](const TCellSettings& s) {
        return s.Hint.empty() ? std::optional<std::string>() : std::optional<std::string>(s.Hint);
    });
    return hint.value_or(std::string());
}

const TStrings* TStringAlignGrid::PickListOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) -> const TStrings* { return s.OwnPickList(); });
}

std::string TStringAlignGrid::CheckedValueOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) { return s.CheckedValue; }).value_or("Y");
}

std::string TStringAlignGrid::UncheckedValueOf(int col, int row) const {
    return Resolve(col, row, [](const TCellSettings& s) { return s.UncheckedValue; }).value_or("N");
}

// Only an exact match with the checked value counts as checked; any other text, including empty,
// is unchecked.
bool TStringAlignGrid::CellChecked(int col, int row) const { return Cells(col, row) == CheckedValueOf(col, row); }

void TStringAlignGrid::SetCellChecked(int col, int row, bool checked) {
    SetCells(col, row, checked ? CheckedValueOf(col, row) : UncheckedValueOf(col, row));
}

// For check-box cells the result is normalised: any text other than the checked value reports the
// unchecked value, so "" gives "N" by default.
std::string TStringAlignGrid::CellValue(int col, int row) const {
    if (EditorOf(col, row) != TCellEditorKind::ceCheckBox) return Cells(col, row);
    return CellChecked(col, row) ? CheckedValueOf(col, row) : UncheckedValueOf(col, row);
}

// The handler runs after the value has changed.
void TStringAlignGrid::ToggleCheckBox(int col, int row) {
    SetCellChecked(col, row, !CellChecked(col, row));
    if (OnCheckBoxClick) OnCheckBoxClick(this, col, row);
}

// ---- rows ----

void TStringAlignGrid::CopyRow(int from, int to) {
    // Text and objects are copied. The settings are moved, leaving the source row with null cell
    // settings of the full width and no row settings.
    for (int c = 0; c < ColCount(); ++c) {
        SetCells(c, to, Cells(c, from));
        SetObjects(c, to, Objects(c, from));
    }
    cellSettings_[static_cast<size_t>(to)] = std::move(cellSettings_[static_cast<size_t>(from)]);
    cellSettings_[static_cast<size_t>(from)].resize(static_cast<size_t>(ColCount()));
    rowSettings_[static_cast<size_t>(to)] = std::move(rowSettings_[static_cast<size_t>(from)]);
}

void TStringAlignGrid::InsertRow(int row) {
    // row may equal RowCount() to append a row; fixed rows cannot be inserted before.
    if (row < FixedRows() || row > RowCount())
        throw EListError("Grid index out of range (" + std::to_string(row) + ")");
    const bool editing = EditorMode();
    // Editing is closed while rows move and reopened at the end.
    if (editing) HideEditor(true);
    const int n = RowCount();
    SetRowCount(n + 1);
    // Shifts from the bottom up so that each row is copied before it is overwritten. With n = 5
    // and row = 2, the copies are 4→5, 3→4 and 2→3.
    for (int r = n; r > row; --r) CopyRow(r - 1, r);
    // The new row is cleared after the shift, because text and objects were copied out of it, not
    // moved.
    for (int c = 0; c < ColCount(); ++c) {
        SetCells(c, row, std::string());
        SetObjects(c, row, nullptr);
        cellSettings_[static_cast<size_t>(row)][static_cast<size_t>(c)].reset();
    }
    rowSettings_[static_cast<size_t>(row)].reset();
    // A current row at or below the insertion moves down one, staying on the same data.
    if (Row() >= row && Row() < n) AdjustCurrent(Col(), Row() + 1);
    if (editing) ShowEditor();
}

void TStringAlignGrid::DeleteRow(int row) {
    if (row < FixedRows() || row >= RowCount())
        throw EListError("Grid index out of range (" + std::to_string(row) + ")");
    const bool editing = EditorMode();
    if (editing) HideEditor(true);
    const int n = RowCount();
    // Shifts the rows up, then drops the last row. With n = 5 and row = 1, the copies are 2→1, 3→2
    // and 4→3, and the count becomes 4.
    for (int r = row; r + 1 < n; ++r) CopyRow(r + 1, r);
    const int current = Row();
    SetRowCount(n - 1);
    // A current row below the deleted one moves up one, staying on its data.
    AdjustCurrent(Col(), current > row ? current - 1 : current);
    if (editing) ShowEditor();
}

void TStringAlignGrid::ClearRow(int row) {
    // Only the text is cleared; objects and settings stay.
    CheckCell(0, row);
    for (int c = 0; c < ColCount(); ++c) SetCells(c, row, std::string());
}

// ---- editing ----

TAlignInplaceEdit* TStringAlignGrid::AlignEditor() const noexcept {
    // The static_cast relies on CreateEditor, which makes a TAlignInplaceEdit.
    return static_cast<TAlignInplaceEdit*>(InplaceEditor());
}

TInplaceEdit* TStringAlignGrid::CreateEditor() { return new TAlignInplaceEdit(this); }

void TStringAlignGrid::EditorShowing(TInplaceEdit& editor) {
    // Only cePickList cells get items. Others get an empty list, so SetDroppedDown will not open
    // for them.
    std::vector<std::string> items;
    if (EditorOf(Col(), Row()) == TCellEditorKind::cePickList)
        if (const TStrings* list = PickListOf(Col(), Row())) items = list->ToVector();
    static_cast<TAlignInplaceEdit&>(editor).Setup(std::move(items), EditMaskOf(Col(), Row()), NumericOf(Col(), Row()));
}

bool TStringAlignGrid::CanEditShow() const {
    const TCellEditorKind kind = EditorOf(Col(), Row());
    // Check-box cells, and any kind other than text or pick list, show no in-place editor.
    return TStringGrid::CanEditShow() && (kind == TCellEditorKind::ceText || kind == TCellEditorKind::cePickList);
}

void TStringAlignGrid::SetEditText(int col, int row, const std::string& value) {
    std::string text = value;
    bool accept = true;
    // The handler may rewrite the text or refuse it. A refusal calls Abort before anything is
    // stored.
    if (OnValidateEdit) OnValidateEdit(this, col, row, text, accept);
    if (!accept) Abort();
    TStringGrid::SetEditText(col, row, text);
}

void TStringAlignGrid::Advance() {
    const int col = Col(), row = Row();
    if (EditorMode()) HideEditor(true);
    int nextCol = col + 1, nextRow = row;
    // From the last column the move wraps to the first non-fixed column of the next row. On the
    // last row it stays in that row, so from (3, 2) in a 4-column grid with one fixed column the
    // next cell is (1, 3).
    if (nextCol >= ColCount()) {
        nextCol = FixedCols();
        if (row + 1 < RowCount()) nextRow = row + 1;
    }
    if (OnAdvanceCell) OnAdvanceCell(this, col, row, nextCol, nextRow);
    // A row is appended only when OnAdvanceCell has set the target to one past the last row.
    if (nextRow == RowCount()) InsertRow(RowCount());
    MoveTo(nextCol, nextRow);
    // With goAlwaysShowEditor the editor is reopened in the new cell.
    if (Options().Contains(TGridOption::goAlwaysShowEditor) && !EditorMode()) ShowEditor();
}

bool TStringAlignGrid::EditorKeyToGrid(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    // Returns false when OnKeyDown consumed the key.
    return key != 0;
}

bool TStringAlignGrid::WantsKey(uint16_t key, TShiftState shift) const {
    // Asks for Return when AutoAdvance is on, so Return reaches KeyDown below.
    return TStringGrid::WantsKey(key, shift) || (key == VK_RETURN && autoAdvance_);
}

void TStringAlignGrid::KeyDown(uint16_t& key, TShiftState shift) {
    const bool alt = shift.Contains(TShiftStateItem::ssAlt);
    // F4 or Alt+Down on a pick-list cell opens the editor and then its list. If the editor cannot
    // show, the list stays closed.
    if ((key == VK_F4 || (alt && key == VK_DOWN)) && EditorOf(Col(), Row()) == TCellEditorKind::cePickList) {
        key = 0;
        ShowEditor();
        if (EditorMode()) AlignEditor()->SetDroppedDown(true);
        return;
    }
    if (key == VK_RETURN && autoAdvance_) {
        key = 0;
        Advance();
        return;
    }
    TStringGrid::KeyDown(key, shift);
}

void TStringAlignGrid::KeyPress(char32_t& key) {
    // Space toggles only when no editor is open, the cell is a check box and goEditing is set.
    if (key == U' ' && !EditorMode() && EditorOf(Col(), Row()) == TCellEditorKind::ceCheckBox &&
        Options().Contains(TGridOption::goEditing)) {
        key = 0;
        ToggleCheckBox(Col(), Row());
        return;
    }
    // Control characters, cells that cannot show an editor, and an open editor are left to other
    // handling.
    if (key < U' ' || !CanEditShow() || EditorMode()) return;
    ShowEditor();
    if (!EditorMode()) return;
    // The character goes into the new editor, replacing the cell's text; the grid's
    // OnKeyPress has already seen it.
    TAlignInplaceEdit* editor = AlignEditor();
    // The new editor's own OnKeyPress and the numeric filter each see the character. It is then
    // consumed so the grid does not act on it again.
    if (editor->OnKeyPress) editor->OnKeyPress(editor, key);
    if (key != 0) editor->TypeChar(key);
    key = 0;
}

void TStringAlignGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TStringGrid::MouseDown(button, shift, x, y);
    int col, row;
    if (button != TMouseButton::mbLeft || !MouseToCell(x, y, col, row)) return;
    // The comparison uses the current cell as it stands after the base MouseDown has run.
    if (col == Col() && row == Row() && EditorOf(col, row) == TCellEditorKind::ceCheckBox &&
        Options().Contains(TGridOption::goEditing))
        ToggleCheckBox(col, row);
}

void TStringAlignGrid::MouseMove(TShiftState shift, int x, int y) {
    TStringGrid::MouseMove(shift, x, y);
    int col, row;
    if (!showCellHints_ || !MouseToCell(x, y, col, row)) return;
    const std::string hint = HintOf(col, row);
    if (hint.empty()) return;
    // Only the text after the first '|' is shown, so "Qty|Quantity ordered" shows "Quantity
    // ordered". A hint without a bar shows in full.
    const auto bar = hint.find('|');
    Application()->SetHint(bar == std::string::npos ? hint : hint.substr(bar + 1));
}

// ---- painting ----

void TStringAlignGrid::DrawCell(int col, int row, const TRect& rect, TGridDrawState state) {
    // With DefaultDrawing off, only the base DrawCell runs.
    if (DefaultDrawing()) {
        TCanvas& canvas = *Canvas();
        const bool fixed = state.Contains(TGridDrawStateItem::gdFixed);
        // Non-fixed selected cells are highlighted, except the focused cell; with goRowSelect or
        // goDrawFocusSelected the focused cell is highlighted too.
        const bool highlight = !fixed && state.Contains(TGridDrawStateItem::gdSelected) &&
                               (!state.Contains(TGridDrawStateItem::gdFocused) ||
                                Options().Contains(TGridOption::goRowSelect) ||
                                Options().Contains(TGridOption::goDrawFocusSelected));
        canvas.Font()->Assign(&FontOf(col, row));
        canvas.Brush()->SetColor(ColorOf(col, row));
        if (highlight) {
            canvas.Brush()->SetColor(clHighlight);
            canvas.Font()->SetColor(clHighlightText);
        }
        // The handler runs last, so it can override both the cell colours and the highlight before
        // the fill.
        if (OnGetCellColors) OnGetCellColors(this, col, row, state, canvas.Brush(), canvas.Font());
        canvas.FillRect(rect);
        // Fixed cells always show their text, even in a check-box column.
        if (!fixed && EditorOf(col, row) == TCellEditorKind::ceCheckBox)
            DrawCellCheckBox(canvas, rect, CellChecked(col, row) ? TCheckBoxState::cbChecked
                                                                 : TCheckBoxState::cbUnchecked);
        else
            canvas.AlignedText(rect, Cells(col, row), AlignmentOf(col, row));
    }
    // The base DrawCell runs in both modes, after the default drawing.
    TCustomGrid::DrawCell(col, row, rect, state);
}
