/*
 * Tests TStringAlignGrid, a string grid whose cells each resolve editor kind, alignment, colour,
 * edit mask and hint from the cell's own settings, then its row's, then its column's, then the
 * grid default. TAlignWindow builds a focused four-column grid with a fixed row 0 and two data
 * rows; its ClickCell and Column helpers drive the grid and read it. The tests cover settings
 * lookup, texts, objects and settings moving with inserted and deleted rows, pick-list and
 * check-box cells, edit validation, Enter auto-advance, key routing from the in-place editor, cell
 * hints and painting to a recording TCanvas.
 */
#include "platform/vcl/StringAlignGrid.h"

#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// A four-column grid of two data rows, editing with the editor always shown, as
// a query grid is set up.
struct TAlignWindow {
    // form is declared before grid, so it is already built when the grid is created with it as
    // owner.
    TFormPtr<TForm> form = MakeForm("frmAlign", 500, 300);
    TStringAlignGrid* grid = new TStringAlignGrid(form.get());
    TAlignWindow() {
        grid->SetName("sg1");
        grid->SetParent(form.get());
        grid->SetBounds(0, 0, 480, 200);
        // Four columns and three rows: row 0 is fixed, and rows 1 and 2 hold data.
        grid->SetColCount(4);
        grid->SetRowCount(3);
        grid->SetFixedCols(0);
        // goAlwaysShowEditor opens the in-place editor on the current cell while the grid has
        // focus, so a click on a text cell goes straight into editing.
        grid->SetOptions(grid->Options() + TGridOptions{TGridOption::goEditing, TGridOption::goTabs,
                                                        TGridOption::goAlwaysShowEditor});
        form->Show();
        // Focus is needed so that typing sent to the form reaches the grid.
        grid->SetFocus();
    }
    // The centre of a cell, for clicks.
    void ClickCell(int col, int row) {
        // For a cell whose Left is 120 and Width is 120, the click lands at x = 120 + 60 = 180.
        const TRect r = grid->CellRect(col, row);
        Click(*grid, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    }
    std::vector<std::string> Column(int col) const {
        std::vector<std::string> out;
        // Starts at row 1 to skip the fixed row.
        for (int r = 1; r < grid->RowCount(); ++r) out.push_back(grid->Cells(col, r));
        return out;
    }
};
}  // namespace

// Cell settings beat row settings, which beat column settings, which beat the grid default. Each
// property resolves on its own, so a cell can take its editor from itself and its alignment from
// its column.
TEST(StringAlignGrid, ACellTakesEachSettingFromItselfItsRowItsColumnOrTheDefault) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.ColSettings(2).Editor = TCellEditorKind::cePickList;
    g.ColSettings(2).Alignment = TAlignment::taCenter;
    g.ColSettings(2).Color = clYellow;
    g.RowSettings(2).Editor = TCellEditorKind::ceNone;
    g.RowSettings(2).EditMask = "9999/99;1; ";
    g.CellSettings(2, 2).Editor = TCellEditorKind::ceCheckBox;
    // Numeric alone makes the cell right-aligned, as the second case expects.
    g.CellSettings(1, 1).Numeric = true;
    g.CellSettings(3, 1).Hint = "提示";

    struct Case {
        const char* name;
        int col, row;
        TCellEditorKind editor;
        TAlignment alignment;
        TColor color;
        std::string mask;
    };
    // Row 2 sets an editor and a mask but no alignment or colour, so cell (1,2) falls to the
    // defaults for those, while (2,2) takes them from column 2.
    const Case cases[] = {
        {"plain cell", 0, 1, TCellEditorKind::ceText, TAlignment::taLeftJustify, g.Color(), ""},
        {"numeric cell right-aligned", 1, 1, TCellEditorKind::ceText, TAlignment::taRightJustify, g.Color(), ""},
        {"column settings", 2, 1, TCellEditorKind::cePickList, TAlignment::taCenter, clYellow, ""},
        {"row before column", 1, 2, TCellEditorKind::ceNone, TAlignment::taLeftJustify, g.Color(), "9999/99;1; "},
        {"cell before row", 2, 2, TCellEditorKind::ceCheckBox, TAlignment::taCenter, clYellow, "9999/99;1; "},
        {"fixed row", 0, 0, TCellEditorKind::ceText, TAlignment::taLeftJustify, clBtnFace, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.EditorOf(c.col, c.row), c.editor);
        EXPECT_EQ(g.AlignmentOf(c.col, c.row), c.alignment);
        EXPECT_EQ(g.ColorOf(c.col, c.row), c.color);
        EXPECT_EQ(g.EditMaskOf(c.col, c.row), c.mask);
    }
    EXPECT_EQ(g.HintOf(3, 1), "提示");
    EXPECT_EQ(g.HintOf(3, 2), "");
    // ResetCellSettings drops the cell's own settings, so (2,2) falls back to row 2's ceNone.
    g.ResetCellSettings(2, 2);
    EXPECT_EQ(g.EditorOf(2, 2), TCellEditorKind::ceNone);
    // Column 4 lies past the last column, so CellSettings raises EListError.
    EXPECT_THROW(g.CellSettings(4, 1), EListError);
}

// InsertRow and DeleteRow move cell texts, objects, cell settings and row settings with their
// rows. Column settings stay with their columns, and the current row follows its cell.
TEST(StringAlignGrid, RowsCarryTheirTextsObjectsAndSettingsWhenRowsComeAndGo) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    TObject marker;
    g.SetRows(1, {"A", "=", "1", "AND"});
    g.SetRows(2, {"B", "<", "2", "OR"});
    g.SetObjects(0, 2, &marker);
    g.CellSettings(2, 2).Editor = TCellEditorKind::ceCheckBox;
    g.RowSettings(2).Color = clAqua;
    g.ColSettings(3).Editor = TCellEditorKind::cePickList;
    // MoveTo takes column then row, so row 2 is now current and inserting above it moves Row to 3.
    g.MoveTo(1, 2);

    // Inserting at 1 pushes A to row 2 and B to row 3; the new row 1 is empty and has no cell
    // settings.
    g.InsertRow(1);
    EXPECT_EQ(w.Column(0), (std::vector<std::string>{"", "A", "B"}));
    EXPECT_EQ(g.Objects(0, 3), &marker);
    EXPECT_EQ(g.EditorOf(2, 3), TCellEditorKind::ceCheckBox);
    EXPECT_EQ(g.EditorOf(2, 1), TCellEditorKind::ceText);
    EXPECT_EQ(g.ColorOf(0, 3), clAqua);
    EXPECT_EQ(g.EditorOf(3, 1), TCellEditorKind::cePickList);   // column settings stay
    EXPECT_EQ(g.Row(), 3);                                      // the current cell follows its row

    // Two deletions at row 1 remove the empty row and then A, leaving B at row 1 with its object
    // and settings.
    g.DeleteRow(1);
    g.DeleteRow(1);
    EXPECT_EQ(w.Column(0), (std::vector<std::string>{"B"}));
    EXPECT_EQ(g.Objects(0, 1), &marker);
    EXPECT_EQ(g.EditorOf(2, 1), TCellEditorKind::ceCheckBox);
    EXPECT_EQ(g.ColorOf(0, 1), clAqua);
    EXPECT_EQ(g.Row(), 1);

    // Inserting at RowCount appends an empty row that carries no settings.
    g.InsertRow(g.RowCount());   // appending
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.EditorOf(2, 2), TCellEditorKind::ceText);
    // ClearRow empties the texts but keeps the row's cell settings.
    g.ClearRow(1);
    EXPECT_EQ(g.Rows(1), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(g.EditorOf(2, 1), TCellEditorKind::ceCheckBox);
    // Row 0 is the fixed row, and DeleteRow(0) raises EListError.
    EXPECT_THROW(g.DeleteRow(0), EListError);
}

// An edit in progress on row 3 survives the deletion of a row above it: the typed text moves with
// its cell to row 2, the current row follows, and the editor stays open with the text.
TEST(StringAlignGrid, DeletingARowKeepsAPendingEdit) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.SetRowCount(4);
    g.SetCells(0, 3, "C");
    g.MoveTo(0, 3);
    TypeText(*w.form, "typed");
    g.DeleteRow(1);
    EXPECT_EQ(g.Cells(0, 2), "typed");
    EXPECT_EQ(g.Row(), 2);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.InplaceEditor()->Text(), "typed");
}

TEST(StringAlignGrid, APickListShowsDisplaysAndPutsTheChosenDisplayIntoTheCell) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.ColSettings(1).Editor = TCellEditorKind::cePickList;
    // Each pick-list line holds a display and a value separated by a tab, and the cell receives
    // the display.
    g.ColSettings(1).PickList()->SetText("等于\t=\n大于\t>\n小于\t<");
    std::vector<std::string> chosen;
    // OnPickListSelect fires after the chosen display is in the cell, so the handler reads the new
    // text.
    g.OnPickListSelect = [&](TObject*, int col, int row) { chosen.push_back(g.Cells(col, row)); };

    w.ClickCell(1, 1);
    ASSERT_TRUE(g.EditorMode());
    TAlignInplaceEdit* editor = g.AlignEditor();
    EXPECT_EQ(editor->ItemDisplay(1), "大于");
    // F4 drops down the pick list.
    PressKey(*w.form, VK_F4);
    ASSERT_TRUE(editor->DroppedDown());
    PressKey(*w.form, VK_DOWN);
    // Two Downs in the open list land on the second item, whose display the Enter below stores.
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(g.Row(), 1);   // arrows move in the open list, not in the grid
    PressKey(*w.form, VK_RETURN);
    EXPECT_FALSE(editor->DroppedDown());
    EXPECT_EQ(g.Cells(1, 1), "大于");
    EXPECT_EQ(chosen, (std::vector<std::string>{"大于"}));

    // Escape closes the list and chooses nothing; a click on an item chooses it.
    PressKey(*w.form, VK_DOWN, {TShiftStateItem::ssAlt});
    ASSERT_TRUE(editor->DroppedDown());
    EXPECT_EQ(editor->ItemIndex(), 1);   // the list opens on the cell's item
    PressKey(*w.form, VK_ESCAPE);
    EXPECT_FALSE(editor->DroppedDown());
    EXPECT_TRUE(g.EditorMode());
    editor->SetDroppedDown(true);
    // ChooseItem acts as a click on an item: it stores the display and fires OnPickListSelect.
    editor->ChooseItem(2);
    EXPECT_EQ(g.Cells(1, 1), "小于");
    EXPECT_EQ(chosen.size(), 2u);

    // A text cell has no list to open.
    w.ClickCell(0, 1);
    PressKey(*w.form, VK_F4);
    EXPECT_FALSE(g.AlignEditor()->DroppedDown());
}

// A click or a Space on a check-box cell flips it between CheckedValue and UncheckedValue and
// fires OnCheckBoxClick; SetCellChecked changes the cell without firing the event.
TEST(StringAlignGrid, ACheckBoxCellFlipsBetweenItsValuesByClickAndSpace) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    TCellSettings& s = g.CellSettings(2, 1);
    s.Editor = TCellEditorKind::ceCheckBox;
    s.CheckedValue = "1";
    s.UncheckedValue = "0";
    g.SetCells(2, 1, "0");
    int clicks = 0;
    g.OnCheckBoxClick = [&](TObject*, int, int) { ++clicks; };

    w.ClickCell(2, 1);
    EXPECT_FALSE(g.EditorMode());   // no editor on a check box
    EXPECT_EQ(g.Cells(2, 1), "1");
    PressKey(*w.form, VK_SPACE);
    EXPECT_EQ(g.Cells(2, 1), "0");
    EXPECT_EQ(clicks, 2);

    // A text that matches neither value reads as unchecked, and CellValue reports the unchecked
    // value for it.
    g.SetCells(2, 1, "anything");
    EXPECT_FALSE(g.CellChecked(2, 1));
    EXPECT_EQ(g.CellValue(2, 1), "0");
    g.SetCellChecked(2, 1, true);
    EXPECT_EQ(g.CellValue(2, 1), "1");
    // A plain cell with empty text gives an empty CellValue.
    EXPECT_EQ(g.CellValue(0, 1), "");
    EXPECT_EQ(clicks, 2);   // code sets no event off
}

// OnValidateEdit runs when the editor leaves its cell. A refusal keeps the editor and the current
// row and leaves the cell unchanged, while a value the handler changes is stored in place of the
// typed text.
TEST(StringAlignGrid, ARefusedEditKeepsTheEditorOnItsCellAndAChangedOneIsStored) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.OnValidateEdit = [](TObject*, int col, int, std::string& value, bool& accept) {
        if (col != 2) return;
        if (value == "bad") accept = false;
        if (value == "010") value = "10";
    };
    w.ClickCell(2, 1);
    TypeText(*w.form, "bad");
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.EditorMode());
    EXPECT_EQ(g.Cells(2, 1), "");
    EXPECT_EQ(w.form->ActiveControl(), g.InplaceEditor());

    // Select all so that the new text replaces "bad" instead of being appended to it.
    g.InplaceEditor()->SelectAll();
    TypeText(*w.form, "010");
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cells(2, 1), "10");
}

// With AutoAdvance on, Enter stores the edit and moves right, and from the last column it wraps to
// the next row's first cell. On the last row it goes back to that row's first cell, unless
// OnAdvanceCell sets nextRow to RowCount, which appends a row.
TEST(StringAlignGrid, EnterMovesToTheNextCellAfterAnEdit) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.SetAutoAdvance(true);
    std::vector<std::pair<int, int>> asked;
    bool appendAtEnd = false;
    // Called once for each advance, so the four Enters leave four entries in asked.
    g.OnAdvanceCell = [&](TObject*, int col, int row, int&, int& nextRow) {
        asked.emplace_back(col, row);
        // nextRow set to RowCount, one past the last row, makes the grid append a row and move
        // into it.
        if (appendAtEnd && col == 3 && row == g.RowCount() - 1) nextRow = g.RowCount();
    };
    w.ClickCell(2, 1);
    TypeText(*w.form, "x");
    PressKey(*w.form, VK_RETURN);
    EXPECT_EQ(g.Cells(2, 1), "x");
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(3, 1));
    EXPECT_TRUE(g.EditorMode());
    PressKey(*w.form, VK_RETURN);   // from the last column to the next row's first cell
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(0, 2));

    g.MoveTo(3, 2);
    PressKey(*w.form, VK_RETURN);   // the last cell of the last row: back to its first cell
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(0, 2));
    EXPECT_EQ(g.RowCount(), 3);

    appendAtEnd = true;
    g.MoveTo(3, 2);
    PressKey(*w.form, VK_RETURN);   // the handler asks for a new row
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(std::make_pair(g.Col(), g.Row()), std::make_pair(0, 3));
    EXPECT_EQ(asked.size(), 4u);
}

// Keys typed in the in-place editor pass through the grid's OnKeyDown and OnKeyPress first, so the
// grid can swallow them; a numeric cell filters out non-number characters by itself.
TEST(StringAlignGrid, KeysInTheEditorReachTheGridsHandlersFirst) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    std::vector<std::string> keys;
    g.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) {
        if (key == VK_DELETE && shift.Contains(TShiftStateItem::ssCtrl)) {
            keys.push_back("Ctrl+Delete");
            key = 0;
        }
        if (key == VK_DOWN) keys.push_back("Down");
    };
    // The owner refuses "x"; a numeric cell refuses letters by itself.
    int pressed = 0;
    g.OnKeyPress = [&](TObject*, char32_t& key) {
        ++pressed;
        if (key == U'x') key = 0;
    };
    g.CellSettings(2, 1).Numeric = true;

    w.ClickCell(0, 1);
    ASSERT_TRUE(g.EditorMode());
    TypeText(*w.form, "axb");
    EXPECT_EQ(g.InplaceEditor()->Text(), "ab");
    // The caret goes to the start so that a Ctrl+Delete reaching the editor would have text after
    // it to delete.
    g.InplaceEditor()->SetSelStart(0);
    PressKey(*w.form, VK_DELETE, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(g.InplaceEditor()->Text(), "ab");   // swallowed by the grid's handler
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cells(0, 1), "ab");
    EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+Delete", "Down"}));

    // Typing on the grid itself opens the editor with the character, seen once.
    g.HideEditor();
    pressed = 0;
    TypeText(*w.form, "xc");
    EXPECT_EQ(g.InplaceEditor()->Text(), "c");
    EXPECT_EQ(pressed, 2);

    w.ClickCell(2, 1);
    g.InplaceEditor()->SelectAll();
    // Digits, the minus sign and the point pass and the letter is dropped, giving "1-.5".
    TypeText(*w.form, "1a-.5");
    EXPECT_EQ(g.InplaceEditor()->Text(), "1-.5");
}

// A cell hint puts its part after '|' into the application hint, other cells show the grid's own
// hint, and SetShowCellHints(false) turns cell hints off.
TEST(StringAlignGrid, TheMouseOverACellWithAHintShowsIt) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.SetHint("表格");
    g.CellSettings(1, 1).Hint = "短|长提示";
    const TRect cell = g.CellRect(1, 1);
    MouseMove(g, cell.Left + 2, cell.Top + 2);
    EXPECT_EQ(Application()->Hint(), "长提示");
    const TRect other = g.CellRect(0, 1);
    MouseMove(g, other.Left + 2, other.Top + 2);
    EXPECT_EQ(Application()->Hint(), "表格");
    g.SetShowCellHints(false);
    MouseMove(g, cell.Left + 2, cell.Top + 2);
    EXPECT_EQ(Application()->Hint(), "表格");
}

// PaintOn records drawing operations on a TCanvas, and the test finds text, line and fill
// operations by their content and rectangle.
TEST(StringAlignGrid, PaintsCellColoursFontsAlignmentAndCheckBoxes) {
    TAlignWindow w;
    TStringAlignGrid& g = *w.grid;
    g.SetRows(1, {"左", "右", "", ""});
    g.CellSettings(1, 1).Alignment = TAlignment::taRightJustify;
    // The cell's font is obtained from the grid's font and is then made red.
    g.CellSettings(1, 1).Font(*g.Font())->SetColor(clRed);
    g.CellSettings(2, 1).Editor = TCellEditorKind::ceCheckBox;
    g.SetCells(2, 1, "Y");
    // MoveTo(3, 2) keeps the current cell away from the cells checked below.
    g.MoveTo(3, 2);
    // Alternating row colours, as the owner paints them.
    g.OnGetCellColors = [](TObject*, int col, int row, TGridDrawState state, TBrush* brush, TFont* font) {
        // Fixed cells keep their own colours.
        if (state.Contains(TGridDrawStateItem::gdFixed)) return;
        // Odd rows get one colour and even rows the other: row 1 is odd and row 2 is even, as the
        // checks below expect.
        brush->SetColor(row % 2 ? TColor(15532027) : TColor(15202766));
        if (col == 0) font->SetColor(clBlue);
    };
    TCanvas canvas;
    g.PaintOn(canvas);

    // Returns the first TextRect operation that draws the given text, or records a failure and
    // returns an empty operation.
    auto textOp = [&](const std::string& text) {
        for (const auto& op : canvas.Ops())
            if (op.Op == TCanvasOp::Kind::TextRect && op.Text == text) return op;
        ADD_FAILURE() << "not drawn: " << text;
        return TCanvasOp{};
    };
    EXPECT_EQ(textOp("左").BrushColor, TColor(15532027));
    EXPECT_EQ(textOp("左").Alignment, TAlignment::taLeftJustify);
    EXPECT_EQ(textOp("右").Alignment, TAlignment::taRightJustify);
    EXPECT_EQ(textOp("右").FontColor, clRed);   // the cell's own font
    EXPECT_EQ(textOp("左").FontColor, clBlue);  // the owner's handler has the last word
    bool ticked = false, evenRowFilled = false;
    for (const auto& op : canvas.Ops()) {
        const TRect check = g.CellRect(2, 1);
        // A line that starts inside cell (2,1) is taken as the drawn tick of the checked box.
        if (op.Op == TCanvasOp::Kind::Line && check.Contains({op.Rect.Left, op.Rect.Top})) ticked = true;
        if (op.Op == TCanvasOp::Kind::FillRect && op.Rect == g.CellRect(0, 2) && op.BrushColor == TColor(15202766))
            evenRowFilled = true;
    }
    EXPECT_TRUE(ticked);
    EXPECT_TRUE(evenRowFilled);
}
