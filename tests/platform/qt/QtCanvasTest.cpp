// The QPainter canvas and the conversions between the model's values and Qt's.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/Bitmap.h"
#include "tests/platform/qt/ScreenFixture.h"

namespace {
// An RGB32 image filled white, so any pixel that is not white was painted by the canvas under
// test.
QImage White(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}
QColor At(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
}  // namespace

TEST(QtCanvas, PrimitivesPaintInTheModelsColours) {
    TestScreen();
    QImage image = White(120, 60);
    {
        // The painter lives only in this block; its destruction ends painting before any pixel is
        // read.
        QPainter painter(&image);
        TQtCanvas c(painter);
        c.Brush()->SetColor(clRed);
        c.FillRect(Rect(10, 10, 30, 30));
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        c.FillRect(Rect(0, 40, 120, 60));   // a clear brush fills nothing
        c.Brush()->SetColor(clBlue);
        // FrameRect uses the brush colour. The checks below find blue on the edges (40,10) and
        // (59,29) but white inside at (50,20).
        c.FrameRect(Rect(40, 10, 60, 30));
        c.Pen()->SetColor(clGreen);
        c.Brush()->SetColor(clYellow);
        // Rectangle outlines with the pen and fills with the brush. The edge at x 70 is clGreen,
        // read back as (0,128,0), and the inside is yellow.
        c.Rectangle(Rect(70, 10, 90, 30));
        c.MoveTo(0, 35);
        c.LineTo(50, 35);
        c.SetPixel(100, 50, clBlack);
        TBitmap bitmap(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) bitmap.SetPixels(x, y, x < 2 ? clFuchsia : clNavy);
        // The bitmap's columns 0-1 are fuchsia and 2-3 navy. Drawn at x 100, column 100 stays
        // white and column 102 turns navy (0,0,128).
        c.Draw(100, 10, bitmap, clFuchsia);   // fuchsia is left out
    }
    EXPECT_EQ(At(image, 15, 15), QColor(Qt::red));
    EXPECT_EQ(At(image, 29, 29), QColor(Qt::red));
    EXPECT_EQ(At(image, 30, 30), QColor(Qt::white));   // Right and Bottom are exclusive
    EXPECT_EQ(At(image, 5, 45), QColor(Qt::white));
    EXPECT_EQ(At(image, 40, 10), QColor(Qt::blue));
    EXPECT_EQ(At(image, 59, 29), QColor(Qt::blue));
    EXPECT_EQ(At(image, 50, 20), QColor(Qt::white));
    EXPECT_EQ(At(image, 70, 20), QColor(0, 128, 0));
    EXPECT_EQ(At(image, 80, 20), QColor(Qt::yellow));
    EXPECT_EQ(At(image, 25, 35), QColor(0, 128, 0));
    EXPECT_EQ(At(image, 100, 50), QColor(Qt::black));
    EXPECT_EQ(At(image, 100, 11), QColor(Qt::white));
    EXPECT_EQ(At(image, 102, 11), QColor(0, 0, 128));
}

TEST(QtCanvas, TextIsMeasuredAlignedAndClippedWithTheRealFont) {
    TestScreen();
    QImage image = White(200, 40);
    int width = 0;
    {
        QPainter painter(&image);
        TQtCanvas c(painter);
        c.Font()->SetName("宋体");
        c.Font()->SetCharset(GB2312_CHARSET);
        c.Font()->SetHeight(-14);
        const QFontMetrics metrics(ToQFont(*c.Font()));
        // Width and height must match QFontMetrics of the same converted font, so layout and
        // painting agree.
        EXPECT_EQ(c.TextWidth("设置分录"), metrics.horizontalAdvance(QStringLiteral("设置分录")));
        EXPECT_EQ(c.TextHeight("设置"), metrics.height());
        EXPECT_GT(c.TextWidth("设置分录"), c.TextWidth("设置"));
        // Kept so that the pixel checks below know where right-justified text of this width should
        // begin.
        width = c.TextWidth("设置");

        // Right-justified in 0..100: the text ends at the margin, nothing drawn past it.
        c.Brush()->SetStyle(TBrushStyle::bsClear);
        c.AlignedText(Rect(0, 0, 100, 20), "设置", TAlignment::taRightJustify);
        // Clipped to 120..140: a long text draws nothing outside.
        c.TextRect(Rect(120, 0, 140, 20), 120, 2, "设置分录性质");
    }
    // Counts the columns in [from, to) with at least one dark pixel (gray below 128) in rows
    // 0..19. The break stops at the first such pixel, so a column counts once.
    auto darkColumns = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y)
                if (qGray(image.pixel(x, y)) < 128) {
                    ++n;
                    break;
                }
        return n;
    };
    // A window exactly width columns wide, ending two short of the right margin at 100. More than
    // 5 dark columns there puts the text against the margin.
    EXPECT_GT(darkColumns(100 - 2 - width, 98), 5);
    // Nothing past the right margin, and nothing before the clip rectangle begins.
    EXPECT_EQ(darkColumns(99, 120), 0);
    EXPECT_GT(darkColumns(120, 140), 5);
    // Nothing beyond the clip rectangle; column 140 itself is not checked.
    EXPECT_EQ(darkColumns(141, 200), 0);
}

// Only DejaVu Sans with DEFAULT_CHARSET keeps its own family. Every other name, and DejaVu Sans
// with a Chinese charset, maps to CjkFontFamily.
TEST(QtConvert, FontsMapToAnInstalledFamilyThatHasTheGlyphs) {
    TestScreen();
    const struct {
        const char* name;
        TFontCharset charset;
        const char* family;
    } cases[] = {
        {"宋体", DEFAULT_CHARSET, CjkFontFamily},          {"SimSun", DEFAULT_CHARSET, CjkFontFamily},
        {"新細明體", CHINESEBIG5_CHARSET, CjkFontFamily},  {"MS Sans Serif", DEFAULT_CHARSET, CjkFontFamily},
        {"Tahoma", ANSI_CHARSET, CjkFontFamily},            {"DejaVu Sans", DEFAULT_CHARSET, "DejaVu Sans"},
        {"DejaVu Sans", GB2312_CHARSET, CjkFontFamily},     {"DejaVu Sans", CHINESEBIG5_CHARSET, CjkFontFamily},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.name) + " / " + std::to_string(k.charset));
        EXPECT_EQ(ScreenFontFamily(k.name, k.charset).toStdString(), k.family);
        TFont font;
        font.SetName(k.name);
        font.SetCharset(k.charset);
        const QFontMetrics metrics(ToQFont(font));
        // For CJK mappings, every code point of a mixed simplified, traditional and Latin sample
        // must have a glyph in the resolved font.
        if (std::string(k.family) == CjkFontFamily) {
            for (char32_t ch : QStringLiteral("设置分录性質臺灣調整單ABC").toUcs4()) EXPECT_TRUE(metrics.inFontUcs4(ch));
        }
    }
}

TEST(QtConvert, SymbolFontMarksDrawAsTheirUnicodeSymbolsWithGlyphs) {
    TestScreen();
    TFont symbols;
    symbols.SetName("WingDings");
    const QString marks = ScreenText("\u00a8\u00fe\u00e9\u00ea", symbols);
    EXPECT_EQ(marks, QString::fromUtf8("\u2610\u2611\u2191\u2193")) << "empty box, ticked box, up and down arrow";
    const QFontMetrics metrics(ToQFont(symbols));
    for (char32_t ch : marks.toUcs4()) EXPECT_TRUE(metrics.inFontUcs4(ch)) << static_cast<int>(ch);
    TFont plain;
    // A default TFont has no symbol mapping, so the same character comes back unchanged.
    EXPECT_EQ(ScreenText("\u00e9", plain), QString::fromUtf8("\u00e9")) << "other fonts draw the text as it is";
}

TEST(QtConvert, FontSizesStylesAndColours) {
    TestScreen();
    TFont font;
    font.SetHeight(-12);
    EXPECT_EQ(ToQFont(font).pixelSize(), 12);
    // 15 less a fifth is 12.
    font.SetHeight(15);   // a cell height: the characters are a fifth smaller
    EXPECT_EQ(ToQFont(font).pixelSize(), 12);
    // 9 points at 96 pixels per inch is 9 × 96 / 72 = 12 pixels.
    font.SetSize(9);
    EXPECT_EQ(ToQFont(font).pixelSize(), 12);
    font.SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
    const QFont q = ToQFont(font);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
    EXPECT_FALSE(q.italic());

    EXPECT_EQ(ToQColor(RGB(1, 2, 3)), QColor(1, 2, 3));
    // A system colour converts to a fixed RGB value rather than passing through as-is.
    EXPECT_EQ(ToQColor(clBtnFace), QColor(212, 208, 200));
    EXPECT_EQ(ToQColor(RGB(255, 255, 175)), QColor(255, 255, 175));
    // clNone becomes a fully transparent colour.
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
}

// The keypad modifier changes the code for the same key, as with 7 and minus. Backtab still maps
// to VK_TAB, and an unknown key maps to 0.
TEST(QtConvert, KeysMapToTheModelsKeyCodes) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        uint16_t vk;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier, VK_F5},       {Qt::Key_F12, Qt::NoModifier, VK_F12},
        {Qt::Key_A, Qt::NoModifier, 'A'},           {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_7, Qt::NoModifier, '7'},           {Qt::Key_7, Qt::KeypadModifier, 0x67},
        {Qt::Key_Return, Qt::NoModifier, VK_RETURN}, {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB}, {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT}, {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
        {Qt::Key_Minus, Qt::NoModifier, 0xBD},      {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},
        {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL}, {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        EXPECT_EQ(ToVirtualKey(k.key, k.modifiers), k.vk);
    }
    const TShiftState s = ToShiftState(Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(s.Contains(TShiftStateItem::ssShift));
    EXPECT_TRUE(s.Contains(TShiftStateItem::ssCtrl));
    EXPECT_FALSE(s.Contains(TShiftStateItem::ssAlt));
}

// Utf16Offset turns a character index into UTF-16 units: index 2 (after the emoji) is 3, index 4
// (after 设) is 5, and 9, past the end, stops at 5. CharacterOffset goes the other way: 3 gives 2
// and 5 gives 4.
TEST(QtConvert, PositionsCountCharactersNotUtf16Units) {
    const QString text = QString::fromUtf8("a\xF0\x9F\x98\x80" "b设");   // a, an emoji (two units), b, 设
    EXPECT_EQ(Utf16Offset(text, 1), 1);
    EXPECT_EQ(Utf16Offset(text, 2), 3);
    EXPECT_EQ(Utf16Offset(text, 4), 5);
    EXPECT_EQ(Utf16Offset(text, 9), 5);
    EXPECT_EQ(CharacterOffset(text, 3), 2);
    EXPECT_EQ(CharacterOffset(text, 5), 4);
}
