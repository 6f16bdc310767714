/*
 * Checks TFDBGrid on a client dataset. The tests cover record striping and the current-row colour,
 * and the painted rows that continue the stripes below the last record. They also cover appending
 * by a click in that blank area and the settings that prevent it. Further tests cover check-box
 * cells set up through the dataset's ControlType text, money columns painted by the grid's
 * TCurrencyStyle, and fetching packets on demand for Ctrl+End. TGridPage builds a shown 400 x 200
 * form with the grid over a three-field dataset. Helpers filter the recorded canvas ops by text or
 * area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryProvider.h"
#include "src/controls/FDBGrid.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// The odd-record, even-record and current-record colours the grid is expected to paint with.
constexpr TColor kOdd = 15532027, kEven = 15202766, kFocus = 15916215;

// A browse page: the grid fills 400 x 200 over three records (MB001 key, MB021
// a check-box column of "Y"/"N", MB051 money). Rows are 17 high with a line:
// the titles end at 18 and the three records at 72.
struct TGridPage {
    TFormPtr<TForm> form = MakeForm("frmBrowse", 400, 200);
    TClientDataSet* cds = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());
    TFDBGrid* grid = new TFDBGrid(form.get());

    // Passing 0 records gives an empty grid. The flags cycle "Y", "N", "X", so a third record
    // holds neither check-box value.
    explicit TGridPage(int records = 3) {
        cds->SetName("cdsMain");
        cds->FieldDefs().Add("MB001", TFieldType::ftString, 4);
        cds->FieldDefs().Add("MB021", TFieldType::ftString, 1);
        cds->FieldDefs().Add("MB051", TFieldType::ftFloat);
        cds->CreateDataSet();
        const char* flags[] = {"Y", "N", "X"};
        for (int i = 0; i < records; ++i) {
            cds->Append();
            F("MB001")->SetAsString("K" + std::to_string(i + 1));
            F("MB021")->SetAsString(flags[i % 3]);
            F("MB051")->SetAsFloat(1234.5 * (i + 1));
            cds->Post();
        }
        cds->First();
        // The MB021 field is set to show as a check box with "Y" as its checked value and "N" as
        // unchecked; this is set before the dataset is bound.
        cds->ControlType()->SetText("MB021;CheckBox;Y;N");
        src->SetDataSet(cds);
        grid->SetName("gdHead");
        grid->SetParent(form.get());
        grid->SetAlign(TAlign::alClient);
        grid->SetDataSource(src);
        form->Show();
    }
    TField* F(const char* name) const { return cds->FieldByName(name); }
    // The centre of the blank area under the grid column of a field.
    TPoint BlankPoint(const char* field) const {
        int col = 0;
        // A grid column is the field's index plus the indicator offset.
        for (int i = 0; i < grid->FieldCount(); ++i)
            if (grid->Fields(i)->FieldName() == field) col = i + grid->IndicatorOffset();
        const TRect title = grid->CellRect(col, 0);
        // y = 150 lies below the last record row, which ends at 72, and inside the 200-high grid.
        return {title.Left + 3, 150};
    }
    void ClickBlank(const char* field) {
        const TPoint p = BlankPoint(field);
        Click(*grid, p.X, p.Y);
    }
};

// The brush colour each record's MB001 cell was painted with, by its text.
std::map<std::string, TColor> KeyCellColours(const TCanvas& canvas) {
    std::map<std::string, TColor> out;
    for (const auto& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::TextRect && op.Text.size() >= 2 && op.Text[0] == 'K') out[op.Text] = op.BrushColor;
    return out;
}

std::vector<TCanvasOp> FillsIn(const TCanvas& canvas, const TRect& area) {
    std::vector<TCanvasOp> out;
    for (const auto& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::FillRect && op.Rect.Top >= area.Top && op.Rect.Left >= area.Left &&
            op.Rect.Right <= area.Right)
            out.push_back(op);
    return out;
}
}  // namespace

TEST(FDBGrid, RecordsAreStripedAndTheCurrentOneStandsOut) {
    TGridPage page;
    page.grid->Font()->SetColor(clMaroon);
    struct Case {
        const char* name;
        int current;
        std::map<std::string, TColor> colours;
    };
    // Stripes follow the record number: odd records get kOdd and even ones kEven, except the
    // current record, which gets kFocus.
    const Case cases[] = {
        {"on the first", 1, {{"K1", kFocus}, {"K2", kEven}, {"K3", kOdd}}},
        {"on the second", 2, {{"K1", kOdd}, {"K2", kFocus}, {"K3", kOdd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.cds->SetRecNo(c.current);
        TCanvas canvas;
        page.grid->PaintOn(canvas);
        EXPECT_EQ(KeyCellColours(canvas), c.colours);
        // LastRowColor is the stripe of the last record, record 3, whichever record is current.
        EXPECT_EQ(page.grid->LastRowColor(), kOdd);   // record 3
        for (const auto& op : canvas.Ops())
            if (op.Op == TCanvasOp::Kind::TextRect && op.Text == "K1") {
                EXPECT_EQ(op.FontColor, clMaroon);
            }
    }
    // The window's colour event comes after the stripes.
    page.grid->OnCalcCellColors = [](TObject*, TField* f, TGridDrawState, bool, TFont*, TBrush* brush) {
        if (f->FieldName() == "MB001" && f->AsString() == "K3") brush->SetColor(clYellow);
    };
    TCanvas canvas;
    page.grid->PaintOn(canvas);
    EXPECT_EQ(KeyCellColours(canvas).at("K3"), clYellow);

    // The colours are the grid's to change.
    page.cds->First();
    page.grid->GridColors()->SetEvenRecColor(clAqua);
    TCanvas again;
    page.grid->PaintOn(again);
    EXPECT_EQ(KeyCellColours(again).at("K2"), clAqua);
}

TEST(FDBGrid, EmptyRowsBelowTheRecordsContinueTheStripes) {
    TGridPage page;
    const TRect blank = page.grid->BlankArea();
    EXPECT_EQ(blank.Top, 72);
    EXPECT_EQ(blank.Bottom, 200);
    EXPECT_EQ(blank.Left, 12);   // after the indicator column and its line
    // 72 = 18 + 3 x 18, and (200 - 72 - 1) / 18 = 7 blank rows.
    EXPECT_EQ(page.grid->BlankRowCount(), (200 - 72 - 1) / 18);

    TCanvas canvas;
    page.grid->PaintOn(canvas);
    const int mb001Left = page.grid->CellRect(1, 0).Left;
    std::vector<TColor> rows;
    for (const auto& op : FillsIn(canvas, Rect(mb001Left, 72, mb001Left + 200, 200)))
        if (op.Rect.Left == mb001Left) rows.push_back(op.BrushColor);
    ASSERT_EQ(rows.size(), 7u);
    // The blank rows carry on after record 3 (odd), so the first blank row is even.
    for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], k % 2 == 0 ? kEven : kOdd) << k;
    // The indicator cells are title-coloured, each empty row with its edges.
    const auto indicator = FillsIn(canvas, Rect(0, 72, 11, 200));
    ASSERT_FALSE(indicator.empty());
    EXPECT_EQ(indicator.front().BrushColor, clBtnFace);
    int white = 0, shadow = 0;
    for (const auto& op : canvas.Ops()) {
        if (op.Op != TCanvasOp::Kind::Line || op.Rect.Top < 72) continue;
        white += op.PenColor == clWhite;
        shadow += op.PenColor == clBtnShadow;
    }
    // Seven blank rows, each with three data columns drawn with a white top and left edge.
    EXPECT_EQ(white, 7 * 3 * 2);   // three data columns, top and left edges
    EXPECT_EQ(shadow, 7 * 3 * 2);
    // The brush is back to solid after the blank area is painted.
    EXPECT_EQ(canvas.Brush()->Style(), TBrushStyle::bsSolid);

    page.grid->SetGrawGridInBlank(false);
    TCanvas plain;
    page.grid->PaintOn(plain);
    // With the blank grid off, nothing is filled from 73 down in the MB001 column.
    EXPECT_TRUE(FillsIn(plain, Rect(mb001Left, 73, mb001Left + 200, 200)).empty());
}

TEST(FDBGrid, AnEmptyGridIsStripedFromTheTitlesDown) {
    TGridPage page(0);
    EXPECT_EQ(page.grid->BlankArea().Top, 18);
    TCanvas canvas;
    page.grid->PaintOn(canvas);
    const int left = page.grid->CellRect(1, 0).Left;
    std::vector<TColor> rows;
    for (const auto& op : FillsIn(canvas, Rect(left, 18, left + 200, 200)))
        if (op.Rect.Left == left && (op.BrushColor == kOdd || op.BrushColor == kEven)) rows.push_back(op.BrushColor);
    ASSERT_EQ(rows.size(), static_cast<size_t>(page.grid->BlankRowCount()));
    // (200 - 18 - 1) / 18 = 10 rows, striped as records 1, 2 and so on would be.
    ASSERT_EQ(rows.size(), 10u);   // (200 - 18 - 1) / 18
    EXPECT_EQ(rows[0], kOdd);      // as record 1 would be
    EXPECT_EQ(rows[1], kEven);
}

TEST(FDBGrid, AClickInTheBlankAreaAppendsOneRecord) {
    TGridPage page;
    int newRecords = 0;
    page.cds->OnNewRecord = [&](TDataSet*) { ++newRecords; };
    page.ClickBlank("MB021");
    // A click under MB021 appends a record in insert state and selects that column.
    ASSERT_EQ(page.cds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(page.cds->RecNo(), 4);
    EXPECT_EQ(page.grid->SelectedField()->FieldName(), "MB021");
    // Row 0 is the title row, so the fourth record is row 4, and the blank area now starts at 72 +
    // 18 = 90.
    EXPECT_EQ(page.grid->Row(), 4);   // the new record is a row of its own
    EXPECT_EQ(page.grid->BlankArea().Top, 90);

    // Again while it is new, unchanged and last: only the column moves.
    page.ClickBlank("MB051");
    EXPECT_EQ(page.cds->State(), TDataSetState::dsInsert);
    // The new record is not posted, so RecordCount still reads 3 and OnNewRecord has fired only
    // once.
    EXPECT_EQ(page.cds->RecordCount(), 3);
    EXPECT_EQ(page.grid->SelectedField()->FieldName(), "MB051");
    EXPECT_EQ(newRecords, 1);

    // Once it holds something, a click posts it and appends the next.
    page.F("MB001")->SetAsString("K4");
    page.ClickBlank("MB001");
    EXPECT_EQ(page.cds->State(), TDataSetState::dsInsert);
    EXPECT_EQ(page.cds->RecordCount(), 4);
    // The filled record is posted (4 records) and a fifth is appended.
    EXPECT_EQ(page.cds->RecNo(), 5);
}

TEST(FDBGrid, WhenTheBlankAreaDoesNotAppend) {
    struct Case {
        const char* name;
        std::function<void(TGridPage&)> setup;
        bool appends;
        int recNo;
    };
    const Case cases[] = {
        {"a read-only grid", [](TGridPage& p) { p.grid->SetReadOnly(true); }, false, 1},
        {"no editing", [](TGridPage& p) { p.grid->SetOptions(p.grid->Options() - TwwDBGridOptions{TwwDBGridOption::dgEditing}); },
         false, 1},
        {"no inserting", [](TGridPage& p) { p.grid->SetKeyOptions({TwwDBGridKeyOption::dgAllowDelete}); }, false, 1},
        {"a read-only dataset", [](TGridPage& p) { p.cds->SetReadOnly(true); }, false, 1},
        {"an unchanged insertion elsewhere is dropped", [](TGridPage& p) { p.cds->Insert(); }, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGridPage page;
        c.setup(page);
        page.ClickBlank("MB001");
        EXPECT_EQ(page.cds->State() == TDataSetState::dsInsert, c.appends);
        EXPECT_EQ(page.cds->RecordCount(), 3);
        EXPECT_EQ(page.cds->RecNo(), c.recNo);
    }
    // Whole-row selection appends without choosing a column.
    TGridPage page;
    page.grid->SetOptions(page.grid->Options() + TwwDBGridOptions{TwwDBGridOption::dgRowSelect});
    page.ClickBlank("MB051");
    EXPECT_EQ(page.cds->State(), TDataSetState::dsInsert);
    // With whole-row selection, the selected field stays the first column even though the click
    // was under MB051.
    EXPECT_EQ(page.grid->SelectedField()->FieldName(), "MB001");
}

TEST(FDBGrid, CheckBoxCellsShowTheTickImages) {
    TGridPage page;
    TBitmap surface(400, 200);
    page.grid->PaintOn(*surface.Canvas());
    const TRect cell1 = page.grid->CellRect(2, 1);
    // Centred: left + (width - 19) / 2 + 2, top + (17 - 14) / 2 + 1.
    const int imageLeft = cell1.Left + (cell1.Width() - 19) / 2 + 2;
    std::vector<TRect> drawn;
    for (const auto& op : surface.Canvas()->Ops())
        if (op.Op == TCanvasOp::Kind::Draw) drawn.push_back(op.Rect);
    // One image is drawn per record, including the "X" record, which shows as unchecked.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], Bounds(imageLeft, cell1.Top + 2, 19, 14));
    // The tick runs past the box's top-right corner: blue there for "Y" only.
    struct Case {
        const char* name;
        int row;
        bool ticked;
    };
    for (Case c : {Case{"Y", 1, true}, Case{"N", 2, false}, Case{"neither", 3, false}}) {
        SCOPED_TRACE(c.name);
        const TRect cell = page.grid->CellRect(2, c.row);
        // Image column 15 lies right of the box, where only the tick reaches.
        EXPECT_EQ(surface.Pixels(imageLeft + 15, cell.Top + 2) == clBlue, c.ticked);
        // This pixel is image pixel (1, 1), the box's grey frame in every state.
        EXPECT_EQ(surface.Pixels(imageLeft + 1, cell.Top + 3), clGray);   // the box
    }
    // A click on the current record's cell toggles it.
    Click(*page.grid, cell1.Left + 2, cell1.Top + 2);
    Click(*page.grid, cell1.Left + 2, cell1.Top + 2);
    // After the two clicks, MB021 is expected to read "N", its unchecked value.
    EXPECT_EQ(page.F("MB021")->AsString(), "N");
}

TEST(FDBGrid, MoneyColumnsShowTheirDigitsInCells) {
    TGridPage page;
    TCurrencyStyle* money = page.grid->CHNCurrencyFields();
    // One decimal for MB051.
    money->SetCurrencyNames("MB051=1");
    money->SetEnabled(true);
    TCanvas canvas;
    page.grid->PaintOn(canvas);
    // Column 3 is MB051: indicator, MB001, MB021, MB051.
    const TRect cell = page.grid->CellRect(3, 1);
    std::string digits;
    int lines = 0;
    for (const auto& op : canvas.Ops()) {
        if (op.Op == TCanvasOp::Kind::TextOut && op.Rect.Top >= cell.Top && op.Rect.Top < cell.Bottom) digits += op.Text;
        if (op.Op == TCanvasOp::Kind::Line && op.Rect.Left > cell.Left && op.Rect.Left < cell.Right &&
            op.PenColor == clRed && op.Rect.Bottom == cell.Bottom)
            ++lines;
    }
    EXPECT_EQ(digits, "12345");   // 1234.5 with one decimal
    // A single red line marks the one decimal place in the record's cell.
    EXPECT_EQ(lines, 1);
    // The blank rows carry empty digit cells: lines, no digits.
    int blankLines = 0;
    for (const auto& op : canvas.Ops()) {
        if (op.Op == TCanvasOp::Kind::TextOut) {
            EXPECT_LT(op.Rect.Top, 72);
        }
        if (op.Op == TCanvasOp::Kind::Line && op.Rect.Bottom > 72 && op.PenColor == clRed) ++blankLines;
    }
    // Each blank row draws an empty money cell with its red decimal line, and no text below the
    // records.
    EXPECT_EQ(blankLines, page.grid->BlankRowCount());
}

TEST(FDBGrid, CtrlEndFetchesThePacketsOnDemand) {
    TFieldDefs defs;
    // MB001 is marked as the key.
    defs.Add("MB001", TFieldType::ftString, 6).Key = true;
    defs.Add("MB021", TFieldType::ftString, 1);
    auto table = std::make_shared<TMemoryProvider>(defs);
    for (int i = 1; i <= 1000; ++i) table->AppendRow({"K" + std::to_string(i), i % 2 ? "Y" : "N"});
    auto server = std::make_shared<TMemoryServer>();
    server->AddProvider("pvdMain", table);

    TFormPtr<TForm> form = MakeForm("frmBrowse", 400, 200);
    auto* cds = new TClientDataSet(form.get());
    // The in-memory server is handed to the dataset as an IDispatch variant.
    cds->SetRemoteServer(Variant(std::static_pointer_cast<IDispatch>(server)));
    cds->SetProviderName("pvdMain");
    // 1000 rows in packets of 50 makes 20 packets in all.
    cds->SetPacketRecords(50);
    cds->Open();
    auto* src = new TDataSource(form.get());
    src->SetDataSet(cds);
    auto* grid = new TFDBGrid(form.get());
    grid->SetParent(form.get());
    grid->SetAlign(TAlign::alClient);
    grid->SetDataSource(src);
    form->Show();
    grid->SetFocus();

    TCanvas canvas;
    grid->PaintOn(canvas);
    // Opening and painting fetch only the first packet.
    EXPECT_EQ(server->CallCount("GetRecords"), 1);
    // Five page-downs move past the first 50 records, which needs a second packet.
    for (int i = 0; i < 5; ++i) PressKey(*form, VK_NEXT);   // 50 records down
    EXPECT_EQ(server->CallCount("GetRecords"), 2);
    PressKey(*form, VK_END, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(cds->RecNo(), 1000);
    // Ctrl+End fetches the remaining 18 packets one by one, up to the 20 the 1000 rows need.
    EXPECT_EQ(server->CallCount("GetRecords"), 20);   // the rest, packet by packet
    canvas.ClearOps();
    grid->PaintOn(canvas);
    const auto texts = canvas.Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "K1000"), texts.end());
    // The last record is painted in the grid's last row.
    EXPECT_EQ(grid->Row(), grid->RowCount() - 1);
}
