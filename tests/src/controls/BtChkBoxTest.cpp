/*
 * Exercises TBitCheckBox through its state rules, user input and painting. Toggle transitions are
 * checked on a bare box, with and without AllowGrayed. TBoxWindow puts a box beside an edit on a
 * shown form, so clicks, the space key and the Alt accelerator can be sent and focus changes
 * observed. Painting goes to a recording TCanvas, filtered with OpsOf, or to a real TBitmap whose
 * pixels are read back. That covers caption and glyph placement, the focus frame, disabled text,
 * multi-image glyphs and the module's three built-in images.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Edit.h"
#include "src/controls/BtChkBox.h"
#include "tests/src/controls/CanvasOps.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// Focus is left on the edit, so a test can see a click or an accelerator move it to the box. The
// caption "&Keep" makes Alt+K the accelerator, and clicks counts OnClick calls.
struct TBoxWindow {
    TFormPtr<TForm> form = MakeForm("frmBox", 300, 100);
    TBitCheckBox* box = new TBitCheckBox(form.get());
    TEdit* other = new TEdit(form.get());
    int clicks = 0;
    TBoxWindow() {
        box->SetName("chkKeepOnAdd");
        box->SetParent(form.get());
        box->SetCaption("&Keep");
        box->OnClick = [this](TObject*) { ++clicks; };
        other->SetName("edOther");
        other->SetParent(form.get());
        // Top 40 keeps the edit clear of the box, which is 17 high by default.
        other->SetTop(40);
        form->Show();
        other->SetFocus();
    }
};

}  // namespace

// In the expected table only an unchecked box with AllowGrayed goes to grayed, a grayed box always
// goes to checked, and Checked() is true only for cbChecked.
TEST(BitCheckBox, ToggleGoesThroughTheStatesItMay) {
    struct Case {
        const char* name;
        TCheckBoxState from;
        bool allowGrayed;
        TCheckBoxState to;
    };
    const Case cases[] = {
        {"unchecked to checked", TCheckBoxState::cbUnchecked, false, TCheckBoxState::cbChecked},
        {"unchecked to grayed when allowed", TCheckBoxState::cbUnchecked, true, TCheckBoxState::cbGrayed},
        {"checked to unchecked", TCheckBoxState::cbChecked, true, TCheckBoxState::cbUnchecked},
        {"grayed to checked", TCheckBoxState::cbGrayed, true, TCheckBoxState::cbChecked},
        {"grayed to checked without grayed allowed", TCheckBoxState::cbGrayed, false, TCheckBoxState::cbChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No owner or parent: Toggle and State work on a box that has no window.
        TBitCheckBox box(nullptr);
        box.SetAllowGrayed(c.allowGrayed);
        // AllowGrayed is set before the starting state, so the grayed-start case without
        // AllowGrayed depends on this order.
        box.SetState(c.from);
        box.Toggle();
        EXPECT_EQ(box.State(), c.to);
        EXPECT_EQ(box.Checked(), c.to == TCheckBoxState::cbChecked);
    }
}

TEST(BitCheckBox, ClickSpaceAndAcceleratorToggleAsAUserExpects) {
    TBoxWindow w;
    // These 97 x 17 defaults are the client size that the paint tests' rectangles are worked out
    // from.
    EXPECT_EQ(w.box->Width(), 97);
    EXPECT_EQ(w.box->Height(), 17);

    // One click checks the box, fires OnClick once and makes the box the form's active control.
    Click(*w.box);
    EXPECT_TRUE(w.box->Checked());
    EXPECT_EQ(w.clicks, 1);
    EXPECT_EQ(w.form->ActiveControl(), w.box);

    // The key goes to the form, which passes it to the focused box: the box unchecks and OnClick
    // fires a second time.
    PressKey(*w.form, VK_SPACE);
    EXPECT_FALSE(w.box->Checked());
    EXPECT_EQ(w.clicks, 2);

    // The accelerator focuses the box and toggles it, without a click event.
    w.other->SetFocus();
    // K is the letter after "&" in the caption.
    PressKey(*w.form, 'K', {TShiftStateItem::ssAlt});
    EXPECT_EQ(w.form->ActiveControl(), w.box);
    EXPECT_TRUE(w.box->Checked());
    EXPECT_EQ(w.clicks, 2);

    // Code sets the state without a click, but the box repaints.
    const int repaints = w.box->Invalidations();
    w.box->SetChecked(false);
    EXPECT_EQ(w.clicks, 2);
    EXPECT_GT(w.box->Invalidations(), repaints);

    // A disabled box ignores the user.
    w.box->SetEnabled(false);
    Click(*w.box);
    PressKey(*w.form, 'K', {TShiftStateItem::ssAlt});
    EXPECT_FALSE(w.box->Checked());
}

TEST(BitCheckBox, PaintsTheCaptionInItsOwnFontBesideTheGlyph) {
    TBoxWindow w;
    w.box->Font()->SetName("宋体");
    w.box->Font()->SetCharset(GB2312_CHARSET);
    // The caption "Keep" is 4 x 6 = 24 wide. Right-justified, the glyph is at 0 and the caption at
    // 23..47; left-justified, the caption is at 1..25 and the glyph at 97 - 19 = 78.
    w.box->Font()->SetHeight(-11);   // 6 pixels a narrow character, 11 high
    w.box->SetColor(clYellow);
    struct Case {
        const char* name;
        TAlignment alignment;
        TRect caption;
        int glyphLeft;
    };
    // Client 97 x 17: caption top (17 - 11) / 2 - 2 = 1, bottom 1 + 11 + 3; "&" takes no room.
    const Case cases[] = {
        {"right justify", TAlignment::taRightJustify, Rect(23, 1, 47, 15), 0},
        {"left justify", TAlignment::taLeftJustify, Rect(1, 1, 25, 15), 78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.box->SetAlignment(c.alignment);
        TCanvas canvas;
        w.box->PaintOn(canvas);
        ASSERT_FALSE(canvas.Ops().empty());
        // The background is filled first, in the box's own colour, before any glyph or text.
        EXPECT_EQ(canvas.Ops().front().Op, TCanvasOp::Kind::FillRect);
        EXPECT_EQ(canvas.Ops().front().BrushColor, clYellow);
        const auto texts = OpsOf(canvas, TCanvasOp::Kind::TextRect);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].Text, "Keep");
        EXPECT_EQ(texts[0].Rect, c.caption);
        EXPECT_EQ(texts[0].FontName, "宋体");
        // A clear brush keeps the yellow fill visible behind the letters.
        EXPECT_EQ(texts[0].BrushStyle, TBrushStyle::bsClear);
        const auto glyphs = OpsOf(canvas, TCanvasOp::Kind::Draw);
        ASSERT_EQ(glyphs.size(), 1u);
        // The glyph is 19 x 14, with top (17 - 14) / 2 = 1.
        EXPECT_EQ(glyphs[0].Rect, Bounds(c.glyphLeft, 1, 19, 14));
        EXPECT_EQ(glyphs[0].Transparent, clFuchsia);
        // The edit still holds focus, so no frame is drawn.
        EXPECT_TRUE(OpsOf(canvas, TCanvasOp::Kind::Rectangle).empty());   // not focused
    }
}

TEST(BitCheckBox, FocusFramesTheCaptionAndDisabledCaptionsAreGrey) {
    TBoxWindow w;
    w.box->SetFocus();
    {
        TCanvas canvas;
        w.box->PaintOn(canvas);
        const auto frames = OpsOf(canvas, TCanvasOp::Kind::Rectangle);
        ASSERT_EQ(frames.size(), 1u);
        // The frame is the right-justified caption rectangle (23, 1, 47, 15) grown by one pixel on
        // each side.
        EXPECT_EQ(frames[0].Rect, Rect(22, 0, 48, 16));
    }
    // Focus goes back to the edit before disabling, so the disabled paints carry no frame.
    w.other->SetFocus();
    w.box->SetEnabled(false);
    for (bool ctl3D : {true, false}) {
        SCOPED_TRACE(ctl3D ? "3-D" : "flat");
        w.box->SetCtl3D(ctl3D);
        TCanvas canvas;
        w.box->PaintOn(canvas);
        const auto texts = OpsOf(canvas, TCanvasOp::Kind::TextRect);
        // In 3-D mode a disabled caption is drawn twice: a highlight copy one pixel right and
        // down, then the grey text on top.
        ASSERT_EQ(texts.size(), ctl3D ? 2u : 1u);
        if (ctl3D) {
            EXPECT_EQ(texts[0].FontColor, clBtnHighlight);
            EXPECT_EQ(texts[0].At, (TPoint{24, 3}));
        }
        EXPECT_EQ(texts.back().FontColor, clGrayText);
        EXPECT_EQ(texts.back().At, (TPoint{23, 2}));
    }
}

TEST(BitCheckBox, GlyphsCountTheirImagesAndTheSecondShowsWhileDisabled) {
    TBoxWindow w;
    // 28 wide and 14 high gives 28 / 14 = 2 images. None of the pixels is black, so with black as
    // the transparent colour all of them are opaque.
    TBitmap two(28, 14);   // two images of 14 x 14: red, then green
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 28; ++x) two.SetPixels(x, y, x < 14 ? clRed : clLime);
    two.SetTransparentColor(clBlack);
    w.box->SetCheckedGlyph(&two);
    // The count is worked out from the bitmap's size at assignment.
    EXPECT_EQ(w.box->CheckedNumGlyphs(), 2);
    w.box->SetChecked(true);

    auto glyphPixel = [&] {
        TBitmap surface(97, 17);
        w.box->PaintOn(*surface.Canvas());
        // Pixel (5, 8) falls inside the glyph, which starts at left 0 and top 1 here.
        return surface.Pixels(5, 8);
    };
    EXPECT_EQ(glyphPixel(), clRed);
    w.box->SetEnabled(false);
    // While disabled, the second image (green) is drawn instead of the first.
    EXPECT_EQ(glyphPixel(), clLime);

    // None brings the module's image back; its 19 x 14 is no whole number of images.
    w.box->SetCheckedGlyph(nullptr);
    EXPECT_EQ(w.box->CheckedGlyph()->Width(), 19);
    EXPECT_EQ(w.box->CheckedNumGlyphs(), 2);
    // With one image, the whole 19-pixel-wide module image is drawn.
    w.box->SetCheckedNumGlyphs(1);
    w.box->SetEnabled(true);
    TBitmap surface(97, 17);
    w.box->PaintOn(*surface.Canvas());
    // Surface (1, 2) is image pixel (1, 1), since the glyph's top is 1; the resource test expects
    // grey there.
    EXPECT_EQ(surface.Pixels(1, 2), clGray);   // the box's frame
    // (96, 0) lies outside the glyph and shows only the background, so equality means the image
    // pixel at (0, 7) let the background through.
    EXPECT_EQ(surface.Pixels(0, 8), surface.Pixels(96, 0));   // transparent: the background shows
}

TEST(BitCheckBox, TheModulesImagesAreTheBoxTheTickAndTheQuestionMark) {
    // The box region is x 0..13 and y 1..13; any blue pixel right of column 13 or on row 0 counts
    // as outside it.
    auto blueAt = [](const TBitmap& b, bool outsideTheBox) {
        int n = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                if (b.Pixels(x, y) == clBlue && (x > 13 || y < 1) == outsideTheBox) ++n;
        return n;
    };
    struct Case {
        const char* name;
        bool markInside;
        bool markOutside;
    };
    // CHECKED has the tick both inside and past the box, GRAYED has a mark inside only, and
    // UNCHECKED has no blue at all.
    const Case cases[] = {{"CHECKED", true, true}, {"UNCHECKED", false, false}, {"GRAYED", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        LoadCheckBoxResource(c.name, b);
        EXPECT_EQ(b.Width(), 19);
        EXPECT_EQ(b.Height(), 14);
        // The bottom-left pixel gives the transparent colour.
        EXPECT_EQ(b.TransparentColor(), b.Pixels(0, 13));
        EXPECT_EQ(b.Pixels(1, 1), clGray);
        EXPECT_EQ(blueAt(b, false) > 0, c.markInside);
        EXPECT_EQ(blueAt(b, true) > 0, c.markOutside);   // the tick runs past the top-right corner
    }
    TBitmap b;
    // An unknown resource name throws instead of leaving the bitmap empty.
    EXPECT_THROW(LoadCheckBoxResource("TICK", b), EResNotFound);
}
