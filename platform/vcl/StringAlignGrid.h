#pragma once
// `TStringAlignGrid`: a string grid whose cells are set up one by one: text
// alignment, colour, font, hint, and the in-place editor that edits them.
//
// Settings (TCellSettings) are given per cell, per row and per column. A cell
// takes each setting from its own settings, else from its row's, else from its
// column's, else the grid's default (left-aligned text in the grid's colour and
// font, edited as plain text). Rows can be inserted and deleted; the texts,
// objects and settings of cells and rows move with their rows, column settings
// stay, and the current cell follows its row.
//
// Editors (with goEditing):
//  - ceText: the in-place editor with the cell's edit mask (none by default). A
//    numeric cell's editor takes only digits, "." and "-".
//  - cePickList: the same editor with a list; each line of the list is a display
//    text, optionally followed by a tab and a stored value, and only the display
//    shows. F4 or Alt+Down opens and closes the list; while it is open Up and Down
//    move in it, Enter chooses and Escape closes it; ChooseItem is a click on an
//    item. Choosing puts the item's display into the editor and stores it in the
//    cell (as an edit), then raises OnPickListSelect.
//  - ceCheckBox: no editor; the cell shows a check box that is checked while the
//    cell holds the checked value. A click on the cell or Space sets the other
//    value and raises OnCheckBoxClick.
//  - ceNone: the cell is not edited.
//
// Storing an edit (Enter, leaving the cell or the grid): OnValidateEdit may change
// the text or refuse it; a refused edit raises the silent abort, so the editor
// stays open on its cell and the move that stored it does not happen. With
// AutoAdvance, Enter after an edit (or Enter on a cell without an editor) moves to
// the next cell: to the right, from the last column to the first column of the
// next row, and from the last cell of the last row to the first column of its row.
// OnAdvanceCell may pick another cell; a row one past the last appends a row.
//
// Keys in the in-place editor that belong to the grid (Up, Down, Page Up and Down,
// Tab with goTabs, Ctrl+Delete, Ctrl+Insert, Ctrl+Home, Ctrl+End) reach the grid's
// OnKeyDown first, and typed characters its OnKeyPress, as if pressed on the grid;
// a handler swallows a key by setting it to 0.
//
// Hints: with ShowCellHints, moving the mouse over a cell that has a hint makes
// that hint the application's current hint.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Grid.h"

enum class TCellEditorKind { ceText, cePickList, ceCheckBox, ceNone };

// The settings of one cell, row or column. Every setting may be left unset, and
// is then taken from the next level (see above). The font and the pick list are
// made on first use and owned here.
class TCellSettings {
public:
    TCellSettings();
    ~TCellSettings();
    TCellSettings(const TCellSettings&) = delete;
    TCellSettings& operator=(const TCellSettings&) = delete;

    std::optional<TAlignment> Alignment;
    std::optional<TColor> Color;
    std::optional<TCellEditorKind> Editor;
    std::optional<std::string> EditMask;
    // Numbers only: the editor refuses other characters, and the text is right-aligned
    // unless an alignment is set.
    std::optional<bool> Numeric;
    // The two values of a check box (ceCheckBox).
    std::optional<std::string> CheckedValue;
    std::optional<std::string> UncheckedValue;
    // Shown with ShowCellHints; an empty hint counts as unset.
    std::string Hint;

    // The own font, or nullptr; Font() makes one, a copy of the grid's font.
    TFont* OwnFont() const noexcept { return font_.get(); }
    TFont* Font(const TFont& initial);
    // The own pick list, or nullptr; PickList() makes an empty one.
    TStrings* OwnPickList() const noexcept { return pickList_.get(); }
    TStrings* PickList();

private:
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TStringList> pickList_;
};

using TGridCellEvent = std::function<void(TObject* sender, int col, int row)>;
// value: the text about to be stored (may be changed); accept: false refuses it.
using TValidateEditEvent = std::function<void(TObject* sender, int col, int row, std::string& value, bool& accept)>;
// (col, row): the cell just edited; (nextCol, nextRow): where to go (may be changed).
using TAdvanceCellEvent = std::function<void(TObject* sender, int col, int row, int& nextCol, int& nextRow)>;
// Lets the owner colour a cell before it is painted (brush and font hold the cell's settings).
using TGetCellColorsEvent =
    std::function<void(TObject* sender, int col, int row, TGridDrawState state, TBrush* brush, TFont* font)>;

class TStringAlignGrid;

// The in-place editor of the aligned grid: an edit that also drops a pick list.
class TAlignInplaceEdit : public TInplaceEdit {
    VELMORA_CLASS(TAlignInplaceEdit)
public:
    explicit TAlignInplaceEdit(TStringAlignGrid* grid);

    // The list of the cell being edited (its lines as the pick list holds them);
    // empty for a text cell.
    const std::vector<std::string>& Items() const noexcept { return items_; }
    // The display part of item `index` (before a tab).
    std::string ItemDisplay(int index) const;
    bool DroppedDown() const noexcept { return droppedDown_; }
    // Opens or closes the list (only a cell with a list has one to open).
    void SetDroppedDown(bool dropped);
    // The item marked in the open list, -1 for none.
    int ItemIndex() const noexcept { return itemIndex_; }
    // The user's choice of item `index` (a click in the open list).
    void ChooseItem(int index);

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    void DoExit() override;

private:
    friend class TStringAlignGrid;
    // Called by the grid before the editor shows on a cell.
    void Setup(std::vector<std::string> items, const std::string& mask, bool numeric);
    // A typed character after the handlers: a numeric cell refuses all but numbers.
    void TypeChar(char32_t& key);

    TStringAlignGrid* alignGrid_;
    std::vector<std::string> items_;
    bool numeric_ = false;
    bool droppedDown_ = false;
    int itemIndex_ = -1;
};

class TStringAlignGrid : public TStringGrid {
    VELMORA_CLASS(TStringAlignGrid)
public:
    explicit TStringAlignGrid(TComponent* owner);
    ~TStringAlignGrid() override;

    void SetColCount(int n) override;
    void SetRowCount(int n) override;

    // --- settings ---
    // The settings of a cell, row or column, made on first use. Raise EListError
    // outside the grid.
    TCellSettings& CellSettings(int col, int row);
    TCellSettings& RowSettings(int row);
    TCellSettings& ColSettings(int col);
    // The settings if they were made, else nullptr.
    TCellSettings* FindCellSettings(int col, int row) const;
    TCellSettings* FindRowSettings(int row) const;
    TCellSettings* FindColSettings(int col) const;
    // Forgets a cell's own settings (it then follows its row and column again).
    void ResetCellSettings(int col, int row);

    // What a cell ends up with.
    TCellEditorKind EditorOf(int col, int row) const;
    std::string EditMaskOf(int col, int row) const;
    bool NumericOf(int col, int row) const;
    TAlignment AlignmentOf(int col, int row) const;
    TColor ColorOf(int col, int row) const;
    const TFont& FontOf(int col, int row) const;
    std::string HintOf(int col, int row) const;
    // The pick list the cell's editor offers; nullptr when none.
    const TStrings* PickListOf(int col, int row) const;
    std::string CheckedValueOf(int col, int row) const;     // "Y" by default
    std::string UncheckedValueOf(int col, int row) const;   // "N" by default

    // --- check boxes ---
    bool CellChecked(int col, int row) const;   // the cell holds its checked value
    void SetCellChecked(int col, int row, bool checked);   // code: no event
    // What a check-box cell stands for: its checked value when it holds it, else its
    // unchecked value. Other cells give their text.
    std::string CellValue(int col, int row) const;

    // --- rows ---
    // Inserts an empty row before `row` (FixedRows..RowCount); deletes a data row.
    // A pending edit is stored first.
    void InsertRow(int row);
    void DeleteRow(int row);
    // Empties every cell of a row (its settings stay).
    void ClearRow(int row);

    // --- options ---
    bool AutoAdvance() const noexcept { return autoAdvance_; }
    void SetAutoAdvance(bool v) { autoAdvance_ = v; }
    bool ShowCellHints() const noexcept { return showCellHints_; }
    void SetShowCellHints(bool v) { showCellHints_ = v; }

    TAlignInplaceEdit* AlignEditor() const noexcept;

    TGridCellEvent OnPickListSelect;
    TGridCellEvent OnCheckBoxClick;
    TValidateEditEvent OnValidateEdit;
    TAdvanceCellEvent OnAdvanceCell;
    TGetCellColorsEvent OnGetCellColors;

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;

protected:
    friend class TAlignInplaceEdit;
    TInplaceEdit* CreateEditor() override;
    void EditorShowing(TInplaceEdit& editor) override;
    bool CanEditShow() const override;
    void SetEditText(int col, int row, const std::string& value) override;
    void DrawCell(int col, int row, const TRect& rect, TGridDrawState state) override;
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;
    bool WantsKey(uint16_t key, TShiftState shift) const override;

private:
    using TSettingsPtr = std::unique_ptr<TCellSettings>;
    // The setting `get` reads, from the first of cell, row and column settings that has it.
    template <typename Get>
    auto Resolve(int col, int row, Get get) const;
    void CheckCell(int col, int row) const;
    void ToggleCheckBox(int col, int row);
    // Enter after an edit: store it and go to the next cell.
    void Advance();
    // Runs the grid's OnKeyDown for a key its editor hands on; false when swallowed.
    bool EditorKeyToGrid(uint16_t& key, TShiftState shift);
    void CopyRow(int from, int to);

    std::vector<std::vector<TSettingsPtr>> cellSettings_;   // [row][col]
    std::vector<TSettingsPtr> rowSettings_;
    std::vector<TSettingsPtr> colSettings_;
    bool autoAdvance_ = false;
    bool showCellHints_ = true;
};
