/*
 * Checks TCurrencyStyle, which paints a number one digit per cell with separator lines in a grid
 * cell. The tests cover its range checks, change notifications, what each cell shows, colours and
 * fonts, fixed-width cells and the parsing of currency field names. TStyleFixture binds a style to
 * a bare TControl and paints into a 109 x 17 cell. It folds the recorded ops into a TPainted,
 * which maps each TextOut to a cell index and each line to its x, so cases can be compared as
 * small maps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "src/controls/CurrencyStyle.h"

namespace {
// What the painter drew into one cell: the digits by cell, the lines by position.
struct TPainted {
    // The key is (X - 2) / 11; a digit in cell 9 is drawn at 9 * 11 + 2 = 101, which maps back to
    // 9.
    std::map<int, std::string> cells;   // cell index -> text
    std::map<int, TColor> lines;        // x -> colour
    std::vector<TColor> fills;
    // The value stays -1 when no text was drawn.
    int textTop = -1;
};

// A style with 10 digit cells of 10 pixels and 1-pixel lines over a cell 109 x 17:
// cell j starts at 11 j (the headless "0" is 6 pixels wide, so a digit sits 2 in).
struct TStyleFixture {
    // The grid stands in as the style's owner; its Invalidations count shows each repaint the
    // style asks for.
    TControl grid{nullptr};
    TCurrencyStyle style{&grid};
    // With fixed widths on, the cell count would follow the rectangle's width instead of the
    // default 10.
    TStyleFixture() { style.SetFixColWidth(false); }

    TPainted Paint(double value, int decimals = 2, bool blank = false) {
        TCanvas canvas;
        // This brush colour is the grid cell's colour, which the style fills with by default.
        canvas.Brush()->SetColor(clWindow);
        style.Paint(canvas, Bounds(0, 0, 109, 17), blank, 1, decimals, value);
        TPainted p;
        for (const auto& op : canvas.Ops()) {
            if (op.Op == TCanvasOp::Kind::TextOut) {
                p.cells[(op.At.X - 2) / 11] = op.Text;
                p.textTop = op.At.Y;
            }
            if (op.Op == TCanvasOp::Kind::Line) {
                p.lines[op.Rect.Left] = op.PenColor;
                // Lines start one pixel above the cell so they join the grid line over it.
                EXPECT_EQ(op.Rect.Top, -1);   // up through the grid line above
                EXPECT_EQ(op.Rect.Bottom, 17);
            }
            if (op.Op == TCanvasOp::Kind::FillRect) p.fills.push_back(op.BrushColor);
        }
        return p;
    }
};

// Wrapping the braces in a call keeps their commas inside parentheses, where EXPECT_EQ treats them
// as one argument.
std::map<int, std::string> Cells(std::initializer_list<std::pair<const int, std::string>> cells) { return cells; }
}  // namespace

TEST(CurrencyStyle, NumbersOutOfRangeAreRefused) {
    TStyleFixture f;
    struct Case {
        const char* name;
        void (TCurrencyStyle::*set)(int);
        int value;
        int (TCurrencyStyle::*get)() const;
        int expected;
    };
    // All cases run in order on one style, so the defaults are 10 digits, 2 decimals and max
    // length 18. A refused value leaves the previous one, and later cases rely on earlier ones: 9
    // decimals is only accepted because 18 digits were set first.
    const Case cases[] = {
        {"20 digits", &TCurrencyStyle::SetDigitalNumber, 20, &TCurrencyStyle::DigitalNumber, 10},
        {"fewer digits than decimals", &TCurrencyStyle::SetDigitalNumber, 1, &TCurrencyStyle::DigitalNumber, 10},
        {"as many decimals as digits", &TCurrencyStyle::SetDecimalNumber, 10, &TCurrencyStyle::DecimalNumber, 2},
        {"negative decimals", &TCurrencyStyle::SetDecimalNumber, -1, &TCurrencyStyle::DecimalNumber, 2},
        {"max length 19", &TCurrencyStyle::SetMaxLength, 19, &TCurrencyStyle::MaxLength, 18},
        {"18 digits", &TCurrencyStyle::SetDigitalNumber, 18, &TCurrencyStyle::DigitalNumber, 18},
        {"9 decimals", &TCurrencyStyle::SetDecimalNumber, 9, &TCurrencyStyle::DecimalNumber, 9},
        {"max length 0", &TCurrencyStyle::SetMaxLength, 0, &TCurrencyStyle::MaxLength, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (f.style.*c.set)(c.value);
        EXPECT_EQ((f.style.*c.get)(), c.expected);
    }
}

TEST(CurrencyStyle, EveryChangeRepaintsTheGridAndTells) {
    TStyleFixture f;
    int told = 0;
    f.style.OnChange = [&](TObject*) { ++told; };
    const int before = f.grid.Invalidations();
    f.style.SetEnabled(true);
    f.style.SetGridLineColor(clBlue);
    f.style.CurrencyFont()->SetName("宋体");
    EXPECT_EQ(told, 3);
    // Each of the three changes, including a font name changed through CurrencyFont(), fires
    // OnChange once and invalidates the grid once.
    EXPECT_EQ(f.grid.Invalidations(), before + 3);

    TFont bold;
    bold.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
    bold.SetName("黑体");
    f.style.SetCurrencyFont(&bold);
    EXPECT_EQ(f.style.CurrencyFont()->Name(), "黑体");
    // Assigning a font takes its name, but the test expects the bold and italic style not to come
    // with it.
    EXPECT_TRUE(f.style.CurrencyFont()->Style().Empty());

    f.style.SetValue(-12.5);
    EXPECT_EQ(f.style.Value(), -12.5);
    f.style.CurrencyFont()->SetHeight(-12);
    // With a font height of -12, a narrow character is half the height (6) and a wide one the full
    // 12.
    EXPECT_EQ(f.style.ENGWidth(), 6);
    EXPECT_EQ(f.style.CHNWidth(), 12);
    EXPECT_EQ(f.style.CHNHeight(), 12);
    EXPECT_EQ(f.style.ENGHeight(), 12);
}

TEST(CurrencyStyle, DigitsSitRightAlignedAroundTheColouredLines) {
    TStyleFixture f;
    const TPainted p = f.Paint(1234.5);
    // 1234.5 with 2 decimals gives the digits "123450", right-aligned in cells 4..9.
    EXPECT_EQ(p.cells, Cells({{4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {8, "5"}, {9, "0"}}));
    // Line i stands at 11 i - 1: red before the decimals (i = 8, between "4" and "5"),
    // green three cells further left (i = 5, between "1" and "2") and again at i = 2.
    ASSERT_EQ(p.lines.size(), 9u);
    EXPECT_EQ(p.lines.at(87), clRed);
    EXPECT_EQ(p.lines.at(54), clGreen);
    EXPECT_EQ(p.lines.at(21), clGreen);
    EXPECT_EQ(p.lines.at(76), clSilver);
    EXPECT_EQ(p.lines.at(98), clSilver);
    // (17 - 11) / 2 + 1 = 4; bottom layout puts the text at 17 - 11 = 6.
    EXPECT_EQ(p.textTop, (17 - 11) / 2 + 1);   // centred

    f.style.SetTextLayout(TTextLayout::tlBottom);
    EXPECT_EQ(f.Paint(1).textTop, 17 - 11);
    f.style.SetTextLayout(TTextLayout::tlTop);
    EXPECT_EQ(f.Paint(1).textTop, 0);
}

TEST(CurrencyStyle, WhatTheCellsShow) {
    struct Case {
        const char* name;
        double value;
        int decimals;
        std::function<void(TCurrencyStyle&)> setup;
        std::map<int, std::string> cells;
    };
    const Case cases[] = {
        {"zero stays empty", 0, 2, nullptr, {}},
        {"zero written out", 0, 2, [](TCurrencyStyle& s) { s.SetZeroEmpty(false); }, Cells({{7, "0"}, {8, "0"}, {9, "0"}})},
        {"no decimals", 1234.5, 0, nullptr, Cells({{6, "1"}, {7, "2"}, {8, "3"}, {9, "5"}})},
        {"minus sign", -12.5, 2, nullptr, Cells({{5, "-"}, {6, "1"}, {7, "2"}, {8, "5"}, {9, "0"}})},
        {"without the sign", -12.5, 2, [](TCurrencyStyle& s) { s.SetShowNegativeSign(false); },
         Cells({{6, "1"}, {7, "2"}, {8, "5"}, {9, "0"}})},
        {"too long", 123456789.12, 2, nullptr,
         Cells({{0, "#"}, {1, "#"}, {2, "#"}, {3, "#"}, {4, "#"}, {5, "#"}, {6, "#"}, {7, "#"}, {8, "#"}, {9, "#"}})},
        {"symbol before the digits", 1234.5, 2, [](TCurrencyStyle& s) { s.SetCurrencySymbol("¥"); },
         Cells({{3, "¥"}, {4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {8, "5"}, {9, "0"}})},
        {"symbol in the first cell", 1234.5, 2,
         [](TCurrencyStyle& s) {
             s.SetCurrencySymbol("¥");
             s.SetCurrencySymbolAligned(true);
         },
         Cells({{0, "¥"}, {4, "1"}, {5, "2"}, {6, "3"}, {7, "4"}, {8, "5"}, {9, "0"}})},
        {"one cell left for the symbol", 1234567.89, 2, [](TCurrencyStyle& s) { s.SetCurrencySymbol("¥"); },
         Cells({{0, "¥"}, {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "8"}, {9, "9"}})},
        {"no room for the symbol", 12345678.9, 2, [](TCurrencyStyle& s) { s.SetCurrencySymbol("¥"); },
         Cells({{0, "#"}, {1, "#"}, {2, "#"}, {3, "#"}, {4, "#"}, {5, "#"}, {6, "#"}, {7, "#"}, {8, "#"}, {9, "#"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStyleFixture f;
        // A null setup keeps the defaults.
        if (c.setup) c.setup(f.style);
        const TPainted p = f.Paint(c.value, c.decimals);
        EXPECT_EQ(p.cells, c.cells);
        EXPECT_EQ(p.lines.size(), 9u);   // the lines are always there
    }
    TStyleFixture f;
    // The blank flag suppresses the digits even though a value is passed.
    EXPECT_TRUE(f.Paint(1234.5, 2, true).cells.empty());   // a blank cell shows no digits
}

TEST(CurrencyStyle, NegativeValuesAndTheGridCellsColour) {
    TStyleFixture f;
    // By default the fill takes the canvas brush colour, which stands for the grid cell's colour.
    EXPECT_EQ(f.Paint(5).fills, std::vector<TColor>{clWindow});   // the cell's colour
    EXPECT_EQ(f.style.Color(), clWindow);
    f.style.SetShowNegativeColor(true);
    // A negative value fills red only while SetShowNegativeColor is on; positive values keep the
    // cell colour.
    EXPECT_EQ(f.Paint(-5).fills, std::vector<TColor>{clRed});
    EXPECT_EQ(f.Paint(5).fills, std::vector<TColor>{clWindow});
    // Switched off, the fill uses the style's own Color instead of the cell's.
    f.style.SetColorUseGridCellColor(false);
    f.style.SetColor(clYellow);
    EXPECT_EQ(f.Paint(5).fills, std::vector<TColor>{clYellow});

    // The negative font, and the canvas as it was afterwards.
    f.style.NegativeFont()->SetName("黑体");
    f.style.SetShowNegativeFont(true);
    TCanvas canvas;
    canvas.Brush()->SetColor(clAqua);
    canvas.Font()->SetName("宋体");
    f.style.Paint(canvas, Bounds(0, 0, 109, 17), false, 0, 2, -3);
    for (const auto& op : canvas.Ops()) {
        if (op.Op == TCanvasOp::Kind::TextOut) {
            EXPECT_EQ(op.FontName, "黑体");
        }
    }
    // The style puts back the brush and font it changed, so the caller's canvas is left as it was.
    EXPECT_EQ(canvas.Brush()->Color(), clAqua);
    EXPECT_EQ(canvas.Font()->Name(), "宋体");
}

TEST(CurrencyStyle, FixedWidthCellsFollowTheCellWidth) {
    TStyleFixture f;
    f.style.SetFixColWidth(true);
    TCanvas canvas;
    // "0" is 6 pixels: cells of 7 and their line, 100 / 8 = 12 cells; the first is 5 pixels wider.
    f.style.Paint(canvas, Bounds(0, 0, 100, 17), false, 0, 2, 1);
    // Painting with fixed widths updates DigitalNumber to the count it worked out.
    EXPECT_EQ(f.style.DigitalNumber(), 12);
    std::vector<int> xs;
    for (const auto& op : canvas.Ops())
        if (op.Op == TCanvasOp::Kind::Line) xs.push_back(op.Rect.Left);
    ASSERT_EQ(xs.size(), 11u);
    // The first cell is 7 + 5 = 12 wide, so the first line is at 12; the eleventh, between cells
    // 11 and 12, is at 5 + 88 - 1 = 92.
    EXPECT_EQ(xs.front(), 5 + 8 - 1);
    EXPECT_EQ(xs.back(), 5 + 11 * 8 - 1);
}

TEST(CurrencyStyle, MoneyFieldsAndTheirDecimalsComeFromTheNames) {
    TStyleFixture f;
    // Entries are separated by ";" or a line break, and "=n" sets the decimals. MB051 gets the
    // default 2, MB053's "x" also falls back to 2, and "mb052" shows that matching ignores case.
    f.style.SetCurrencyNames("MB051;MB052=4\r\nMB053=x;;");
    int decimals = -1;
    // While the style is disabled no field counts as a money field.
    EXPECT_FALSE(f.style.IsCurrencyField("MB051", decimals));   // not switched on
    f.style.SetEnabled(true);
    struct Case {
        const char* field;
        bool listed;
        int decimals;
    };
    for (Case c : {Case{"MB051", true, 2}, Case{"mb052", true, 4}, Case{"MB053", true, 2}, Case{"MB054", false, -1}}) {
        SCOPED_TRACE(c.field);
        decimals = -1;
        EXPECT_EQ(f.style.IsCurrencyField(c.field, decimals), c.listed);
        // For an unlisted field, decimals is left untouched at -1.
        EXPECT_EQ(decimals, c.decimals);
    }
}
