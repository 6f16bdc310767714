/*
 * Tests data-aware controls bound to an in-memory client dataset: edit, check box, radio group,
 * combo boxes and the grid. TDataWindow builds a form with a three-record dataset and a data
 * source, and its Add helper binds a new control to a field. TGridWindow extends it with a grid
 * and a hidden mapped combo box that the grid uses as a cell editor. Each test moves the dataset
 * cursor or sends input, then checks what the control shows and what the field holds after Post,
 * Cancel or leaving the control.
 */
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/DBCheckBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/ImageList.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// An entry-property-like window: a dataset of three records and a data source on
// the form, plus whatever controls a test adds.
struct TDataWindow {
    // Members are initialized in declaration order, so the form exists before the dataset and data
    // source that it owns.
    TFormPtr<TForm> form = MakeForm("frmData", 500, 300);
    TClientDataSet* cds = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());

    TDataWindow() {
        cds->SetName("cdsMain");
        src->SetName("dsMain");
        // Field sizes reach the controls: MB002's size of 10 becomes the edit's MaxLength.
        cds->FieldDefs().Add("MB001", TFieldType::ftString, 4);
        cds->FieldDefs().Add("MB002", TFieldType::ftString, 10);
        cds->FieldDefs().Add("MB021", TFieldType::ftString, 1);
        cds->FieldDefs().Add("MB048", TFieldType::ftString, 1);
        cds->FieldDefs().Add("MB003", TFieldType::ftInteger);
        cds->CreateDataSet();
        // Records K1, K2 and K3: MB021 holds Y, N and a code that matches neither, and MB048 holds
        // 1, 2 and 2.
        const char* rows[][4] = {{"K1", "one", "Y", "1"}, {"K2", "two", "N", "2"}, {"K3", "three", "X", "2"}};
        for (const auto& r : rows) {
            cds->Append();
            cds->FieldByName("MB001")->SetAsString(r[0]);
            cds->FieldByName("MB002")->SetAsString(r[1]);
            cds->FieldByName("MB021")->SetAsString(r[2]);
            cds->FieldByName("MB048")->SetAsString(r[3]);
            cds->FieldByName("MB003")->SetAsInteger(10);
            cds->Post();
        }
        // The cursor is left on K1 before the data source is attached, so each control added later
        // starts on the first record.
        cds->First();
        src->SetDataSet(cds);
    }
    template <typename T>
    T* Add(const std::string& name, const std::string& field) {
        auto* c = new T(form.get());
        c->SetName(name);
        c->SetParent(form.get());
        c->SetDataSource(src);
        c->SetDataField(field);
        return c;
    }
    TField* F(const char* name) const { return cds->FieldByName(name); }
};
}  // namespace

TEST(DBEdit, ShowsTheFieldAndWritesTypedTextWhenLeft) {
    TDataWindow w;
    auto* edit = w.Add<TDBEdit>("edMB002", "MB002");
    auto* other = w.Add<TDBEdit>("edMB001", "MB001");
    EXPECT_EQ(edit->Text(), "one");
    EXPECT_EQ(edit->MaxLength(), 10);
    w.form->Show();
    edit->SetFocus();
    TypeText(*w.form, "X");   // selected on entry: replaces the text
    // Typing puts the dataset into edit state, but the field keeps its old value until the control
    // is left.
    EXPECT_EQ(w.cds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(w.F("MB002")->AsString(), "one");   // not yet written
    PressKey(*w.form, VK_TAB);
    EXPECT_EQ(w.form->ActiveControl(), other);
    // Tab moves focus to the next edit and writes the typed text into the field.
    EXPECT_EQ(w.F("MB002")->AsString(), "X");
    w.cds->Post();

    // Escape drops the control's change; a read-only link refuses keys.
    edit->SetFocus();
    TypeText(*w.form, "Y");
    // Escape restores the field's value X to the control; Cancel then ends the edit state that
    // typing started.
    PressKey(*w.form, VK_ESCAPE);
    EXPECT_EQ(edit->Text(), "X");
    w.cds->Cancel();
    // With the link read-only, typing changes neither the text nor the dataset state.
    edit->SetReadOnly(true);
    TypeText(*w.form, "Z");
    EXPECT_EQ(edit->Text(), "X");
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);

    w.cds->Next();   // scrolling redisplays
    EXPECT_EQ(edit->Text(), "two");
}

TEST(DBCheckBox, MapsCodesToStatesAndBack) {
    TDataWindow w;
    auto* chk = w.Add<TDBCheckBox>("chkMB021", "MB021");
    // Each property lists codes separated by semicolons; a field value in neither list shows as
    // grayed.
    chk->SetValueChecked("Y;1");
    chk->SetValueUnchecked("N;0");
    const TCheckBoxState expected[] = {TCheckBoxState::cbChecked, TCheckBoxState::cbUnchecked,
                                       TCheckBoxState::cbGrayed};
    // The expected states follow the records: Y is checked, N unchecked and X grayed.
    for (const auto& state : expected) {
        SCOPED_TRACE(w.F("MB001")->AsString());
        EXPECT_EQ(chk->State(), state);
        w.cds->Next();
    }
    w.cds->First();
    w.form->Show();
    int clicks = 0;
    chk->OnClick = [&](TObject*) { ++clicks; };
    Click(*chk);   // checked -> unchecked, written as the first code on update
    EXPECT_EQ(chk->State(), TCheckBoxState::cbUnchecked);
    w.cds->Post();
    // The first unchecked code, N, is the one stored.
    EXPECT_EQ(w.F("MB021")->AsString(), "N");
    EXPECT_EQ(clicks, 1);
    w.cds->Edit();
    // Clearing the field to null redisplays the box as grayed without firing OnClick.
    w.F("MB021")->Clear();
    EXPECT_EQ(chk->State(), TCheckBoxState::cbGrayed);   // null
    EXPECT_EQ(clicks, 1);   // showing the field is not a click
    w.cds->Cancel();
}

TEST(DBRadioGroup, SelectsTheItemWhoseCodeTheFieldHolds) {
    TDataWindow w;
    auto* rdg = w.Add<TDBRadioGroup>("rdgMB048", "MB048");
    rdg->Items()->SetText("逐张\n汇总");
    // Values holds each item's code in the same order, so code 1 selects item 0 and code 2 selects
    // item 1.
    rdg->Values()->SetText("1\n2");
    rdg->SetColumns(2);
    EXPECT_EQ(rdg->ItemIndex(), 0);
    w.cds->Next();
    EXPECT_EQ(rdg->ItemIndex(), 1);
    w.form->Show();
    // On K2, clicking the first button writes its code 1.
    Click(*rdg->Buttons(0));
    w.cds->Post();
    EXPECT_EQ(w.F("MB048")->AsString(), "1");
    // A read-only link refuses the change and keeps the check where it was.
    rdg->SetReadOnly(true);
    Click(*rdg->Buttons(1));
    EXPECT_EQ(rdg->ItemIndex(), 0);
    EXPECT_TRUE(rdg->Buttons(0)->Checked());
}

TEST(wwDBComboBox, MapListShowsDisplayTextAndStoresTheCode) {
    TDataWindow w;
    auto* cbo = w.Add<TwwDBComboBox>("cboMB048", "MB048");
    cbo->SetStyle(TComboBoxStyle::csDropDownList);
    cbo->SetMapList(true);
    // With MapList, each item is display text, a tab, then the stored code; the control shows the
    // display text of the item whose code the field holds.
    cbo->Items()->SetText("逐张\t1\n汇总\t2");
    EXPECT_EQ(cbo->Text(), "逐张");
    EXPECT_EQ(cbo->ItemIndex(), 0);
    w.form->Show();
    cbo->SetFocus();
    // Down on the focused drop-down list picks the second item, whose code 2 is stored on Post.
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(cbo->Text(), "汇总");
    w.cds->Post();
    EXPECT_EQ(w.F("MB048")->AsString(), "2");
    EXPECT_EQ(cbo->DisplayValue("9"), "9");   // a code without an item shows as it is
}

TEST(wwDBComboDlg, TheButtonRaisesTheCustomDialog) {
    TDataWindow w;
    auto* dlg = w.Add<TwwDBComboDlg>("dlgMB002", "MB002");
    dlg->SetBounds(10, 10, 100, 21);
    // The button sits at the right end and is as wide as the control is high: 100 - 21 = 79.
    EXPECT_EQ(dlg->Button()->BoundsRect(), Rect(79, 0, 100, 21));
    int opened = 0;
    // The handler puts the dataset into edit state through the data link before writing the field.
    dlg->OnCustomDlg = [&](TObject*) {
        ++opened;
        dlg->DataLink()->Edit();
        dlg->Field()->SetAsString("picked");
    };
    w.form->Show();
    Click(*dlg->Button());
    // A click on the button and Alt+Down both raise OnCustomDlg, hence two openings.
    PressKey(*w.form, VK_DOWN, {TShiftStateItem::ssAlt});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dlg->Text(), "picked");
}

namespace {
struct TGridWindow : TDataWindow {
    // The grid and the combo box it uses as a cell editor are both owned by the form.
    TwwDBGrid* grid = new TwwDBGrid(form.get());
    TwwDBComboBox* cboG = new TwwDBComboBox(form.get());
    TGridWindow() {
        cboG->SetName("cboMB048G");
        cboG->SetMapList(true);
        cboG->Items()->SetText("逐张\t1\n汇总\t2");
        cboG->SetDataSource(src);
        cboG->SetDataField("MB048");
        // The combo stays hidden until the grid shows it over a cell.
        cboG->Hide();
        // ControlType lines are semicolon-separated: MB021 becomes a check-box column with codes Y
        // and N, and MB048 is edited by the combo named cboMB048G, found by that component name.
        cds->ControlType()->SetText("MB021;CheckBox;Y;N\nMB048;CustomEdit;cboMB048G");
        // A field marked invisible gets no grid column.
        F("MB003")->SetVisible(false);
        grid->SetName("gdHead");
        grid->SetParent(form.get());
        grid->SetAlign(TAlign::alClient);
        grid->SetDataSource(src);
        grid->SetOptions(grid->Options() + TwwDBGridOptions{TwwDBGridOption::dgMultiSelect});
    }
};
}  // namespace

TEST(wwDBGrid, ColumnsFromFieldsRowsFromRecords) {
    TGridWindow w;
    // Four of the five fields are visible; column 0 is the record indicator and row 0 holds the
    // titles.
    ASSERT_EQ(w.grid->FieldCount(), 4);   // MB003 is hidden
    EXPECT_EQ(w.grid->Fields(3)->FieldName(), "MB048");
    EXPECT_EQ(w.grid->ColCount(), 5);     // with the indicator
    EXPECT_EQ(w.grid->RowCount(), 4);     // titles and three records
    w.form->Show();
    w.grid->SetFocus();
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(w.F("MB001")->AsString(), "K2");
    // Row 1 is K1, so K2 is row 2.
    EXPECT_EQ(w.grid->Row(), 2);
    PressKey(*w.form, VK_RIGHT);
    EXPECT_EQ(w.grid->SelectedField()->FieldName(), "MB002");
    // CellRect takes the column and then the row: column 1 is the first field and row 3 holds K3,
    // so the click moves to K3 and to field index 0.
    Click(*w.grid, w.grid->CellRect(1, 3).Left + 2, w.grid->CellRect(1, 3).Top + 2);
    EXPECT_EQ(w.F("MB001")->AsString(), "K3");
    EXPECT_EQ(w.grid->SelectedIndex(), 0);
    // Down on the last record appends a new one; Up leaves it again.
    PressKey(*w.form, VK_DOWN);
    // Down on the last record appends a new one.
    EXPECT_EQ(w.cds->State(), TDataSetState::dsInsert);
    PressKey(*w.form, VK_UP);
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(w.cds->RecordCount(), 3);
}

TEST(wwDBGrid, EditingCheckBoxAndCustomEditCells) {
    TGridWindow w;
    w.form->Show();
    w.grid->SetFocus();
    // Typing into a text cell edits through the field.
    w.grid->SetSelectedIndex(1);
    TypeText(*w.form, "new");
    PressKey(*w.form, VK_RETURN);
    EXPECT_EQ(w.F("MB002")->AsString(), "new");
    w.cds->Post();
    // Space toggles a check-box column between its two codes.
    w.grid->SetSelectedIndex(2);
    // K1 holds Y, so the space toggles it to N.
    TypeText(*w.form, " ");
    EXPECT_EQ(w.F("MB021")->AsString(), "N");
    w.cds->Post();
    // A CustomEdit column opens the named combo box over the cell.
    w.grid->SetSelectedIndex(3);
    PressKey(*w.form, VK_F4);   // nothing yet: the grid has the focus
    // Clicking the MB048 cell (column 4) in row 1 opens the combo, reparented into the grid and
    // focused.
    Click(*w.grid, w.grid->CellRect(4, 1).Left + 2, w.grid->CellRect(4, 1).Top + 2);
    ASSERT_TRUE(w.cboG->Visible());
    EXPECT_EQ(w.cboG->Parent(), w.grid);
    EXPECT_EQ(w.form->ActiveControl(), w.cboG);
    // Down picks the second item, code 2.
    PressKey(*w.form, VK_DOWN);
    PressKey(*w.form, VK_TAB);   // leaving it writes the code and hides it
    EXPECT_FALSE(w.cboG->Visible());
    EXPECT_EQ(w.F("MB048")->AsString(), "2");
}

TEST(wwDBGrid, PaintingAsksForColoursTitlesAndImages) {
    TGridWindow w;
    TImageList images(nullptr);
    // 4x4 images cut from an 8x4 bitmap give two images, so index 1 exists.
    images.SetWidth(4);
    images.SetHeight(4);
    images.AddMasked(TBitmap(8, 4), clNone);
    w.grid->SetTitleImageList(&images);
    // The cell handler colours and underlines every MB001 cell; the title handler centres every
    // title and colours the MB001 one; the image handler gives only MB002's title an image.
    w.grid->OnCalcCellColors = [&](TObject*, TField* f, TGridDrawState, bool, TFont* font, TBrush* brush) {
        if (f->FieldName() == "MB001") {
            brush->SetColor(RGB(255, 255, 175));
            font->SetStyle({TFontStyle::fsUnderline});
        }
    };
    w.grid->OnCalcTitleAttributes = [](TObject*, const std::string& name, TFont*, TBrush* brush, TAlignment& a) {
        if (name == "MB001") brush->SetColor(RGB(0, 200, 200));
        a = TAlignment::taCenter;
    };
    w.grid->OnCalcTitleImage = [](TObject*, TField* f, TwwTitleImageAttributes& attrs) {
        if (f->FieldName() == "MB002") attrs.ImageIndex = 1;
    };
    TCanvas canvas;
    w.grid->PaintOn(canvas);
    std::vector<std::string> texts;
    int keyTitles = 0, keyCells = 0, images_drawn = 0;
    for (const auto& op : canvas.Ops()) {
        if (op.Op == TCanvasOp::Kind::TextRect) texts.push_back(op.Text);
        // Counts MB001 title cells drawn with the title attributes, and two-letter K codes drawn
        // with the cell attributes; three records give three key cells.
        if (op.Op == TCanvasOp::Kind::TextRect && op.Text == "MB001" && op.BrushColor == RGB(0, 200, 200) &&
            op.Alignment == TAlignment::taCenter)
            ++keyTitles;
        if (op.Op == TCanvasOp::Kind::TextRect && op.Text.size() == 2 && op.Text[0] == 'K' &&
            op.BrushColor == RGB(255, 255, 175) && op.FontStyle.Contains(TFontStyle::fsUnderline))
            ++keyCells;
        // The only image drawn is MB002's title image.
        if (op.Op == TCanvasOp::Kind::Draw) ++images_drawn;
    }
    EXPECT_EQ(keyTitles, 1);
    EXPECT_EQ(keyCells, 3);
    EXPECT_EQ(images_drawn, 1);
    // The mapped combo column shows display texts; the current record has the indicator mark.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "汇总"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), ">"), texts.end());
    EXPECT_EQ(w.F("MB001")->AsString(), "K1");   // painting leaves the current record alone
}

TEST(wwDBGrid, MultiSelectAndTitleButtons) {
    TGridWindow w;
    w.grid->SetTitleButtons(true);
    std::string clicked;
    w.grid->OnTitleButtonClick = [&](TObject*, const std::string& field) { clicked = field; };
    w.form->Show();
    // Row 0 is the title row; with title buttons on, a click on column 2 reports MB002's field
    // name.
    Click(*w.grid, w.grid->CellRect(2, 0).Left + 2, 2);
    EXPECT_EQ(clicked, "MB002");
    // Ctrl-clicks on rows 1 and 3 (K1 and K3) add both to the selection and leave the cursor on
    // K3, which is selected.
    Click(*w.grid, w.grid->CellRect(1, 1).Left + 2, w.grid->CellRect(1, 1).Top + 2, {TShiftStateItem::ssCtrl});
    Click(*w.grid, w.grid->CellRect(1, 3).Left + 2, w.grid->CellRect(1, 3).Top + 2, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(w.grid->SelectedList().size(), 2u);
    EXPECT_TRUE(w.grid->IsSelected());
    // x = 2 falls in the indicator column; clicking there on K3's row removes K3 from the
    // selection.
    Click(*w.grid, 2, w.grid->CellRect(1, 3).Top + 2);   // the indicator toggles
    EXPECT_FALSE(w.grid->IsSelected());
    // SelectAll selects all three records without moving the cursor.
    w.grid->SelectAll();
    EXPECT_EQ(w.grid->SelectedList().size(), 3u);
    EXPECT_EQ(w.F("MB001")->AsString(), "K3");   // where it was
    w.grid->UnselectAll();
    EXPECT_TRUE(w.grid->SelectedList().empty());
}

TEST(wwDBGrid, AnAppendedRecordIsARowBelowTheLastAndAClickAboveDropsIt) {
    TGridWindow w;
    w.form->Show();
    w.grid->SetFocus();
    w.cds->Last();
    PressKey(*w.form, VK_DOWN);   // appends
    ASSERT_EQ(w.cds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(w.grid->RowCount(), 5);   // titles, three records and the new one
    // The new record's row comes after the three existing records.
    EXPECT_EQ(w.grid->Row(), 4);
    TCanvas canvas;
    w.grid->PaintOn(canvas);
    const auto texts = canvas.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "three"), texts.end());   // still shown above it

    // Clicking K1's row above the new record, into which nothing was typed, drops that record and
    // returns to browse state.
    Click(*w.grid, w.grid->CellRect(2, 1).Left + 2, w.grid->CellRect(2, 1).Top + 2);
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(w.cds->RecordCount(), 3);
    EXPECT_EQ(w.F("MB001")->AsString(), "K1");
}

TEST(wwDBGrid, OnlyTheSelectedRecordsArePaintedSelected) {
    TGridWindow w;
    w.form->Show();
    w.cds->Next();
    // Marks K2 as selected, then moves the cursor back to K1 so the selected record is not the
    // current one.
    w.grid->SelectRecord();
    w.cds->First();
    TCanvas canvas;
    w.grid->PaintOn(canvas);
    std::vector<std::string> highlighted;
    for (const auto& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::TextRect && op.BrushColor == clHighlight) highlighted.push_back(op.Text);
    // Every text cell of the selected record (the focused current cell is not highlighted).
    EXPECT_EQ(highlighted, (std::vector<std::string>{"K2", "two", "汇总"}));
}

TEST(wwDBGrid, DeletingAsksFirst) {
    TGridWindow w;
    w.form->Show();
    w.grid->SetFocus();
    TDialogAnswerer answerer;
    // Answers are used in order: the first confirmation is cancelled and the second accepted.
    answerer.Click("Cancel").Click("OK");
    // Ctrl+Delete asks for confirmation before deleting the current record.
    PressKey(*w.form, VK_DELETE, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(w.cds->RecordCount(), 3);
    PressKey(*w.form, VK_DELETE, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(w.cds->RecordCount(), 2);
    ASSERT_EQ(answerer.Shown().size(), 2u);
    EXPECT_EQ(answerer.Shown()[0].Text, "Delete record?");
}
