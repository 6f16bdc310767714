// Captions painted again in the control's own font, and the controls as the
// window definitions and the property helpers reach them: by class name and
// published property.
#include <gtest/gtest.h>

#include "platform/classes/PropertyAccess.h"
#include "src/controls/ControlClasses.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/OwnCaption.h"
#include "src/controls/QVCheckBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "src/language/CodeConverter.h"
#include "src/lib/LibRTTI.h"
#include "tests/support/TempDir.h"
#include "tests/src/controls/CanvasOps.h"
#include "tests/support/vcl/TestForm.h"

TEST(OwnCaption, TheCaptionMovesRightWithTheFontSize) {
    struct Case {
        int size, offset;
    };
    // Each pair is a font size and its caption offset; sizes from 9 to 15 share 19, sizes from 44
    // to 60 share 31, and size 0 gets the same 44 as 81.
    const Case cases[] = {{1, 17},  {8, 17},  {9, 19},  {15, 19}, {16, 20}, {17, 20}, {18, 21}, {23, 21},
                          {24, 23}, {29, 23}, {30, 25}, {36, 27}, {42, 29}, {43, 29}, {44, 31}, {60, 31},
                          {61, 39}, {80, 39}, {81, 44}, {0, 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(CaptionLeftOffset(c.size), c.offset);
    }
    // Each of the two Chinese characters counts two columns and "(F)" counts three, with the
    // ampersand dropped, giving 7.
    EXPECT_EQ(CaptionColumns("查找(&F)"), 7);
}

TEST(OwnCaption, ACheckBoxWritesItsCaptionInItsOwnFont) {
    TFormPtr<TForm> form = MakeForm("frmFind");
    auto* chk = new TQVCheckBox(form.get());
    chk->SetParent(form.get());
    chk->SetCaption("区分大小写(&C)");   // 13 columns
    chk->Font()->SetName("宋体");
    chk->Font()->SetCharset(GB2312_CHARSET);
    chk->SetColor(clAqua);
    struct Case {
        const char* name;
        TAlignment alignment;
        int size;
        TRect rect;
        TPoint at;
    };
    const Case cases[] = {
        // After the box, from the top-left corner; 9 points start at top 2.
        {"right of the box, 9 points", TAlignment::taRightJustify, 9, Rect(19, 2, 97, 17), {19, 2}},
        {"right of the box, 8 points", TAlignment::taRightJustify, 8, Rect(17, 0, 97, 17), {17, 0}},
        // Before the box: right edge 97 - (97 - 6 x 13); text right-aligned (78 pixels at 6 a column).
        {"left of the box, 9 points", TAlignment::taLeftJustify, 9, Rect(0, 2, 78, 17), {0, 2}},
        {"left of the box, 12 points", TAlignment::taLeftJustify, 12, Rect(0, 0, 92, 17), {-12, 0}},
        {"left of the box, 20 points", TAlignment::taLeftJustify, 20, Rect(0, -5, 76, 17), {-101, -5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chk->SetAlignment(c.alignment);
        chk->Font()->SetSize(c.size);
        TCanvas canvas;
        chk->PaintOn(canvas);
        // A single rectangle in the control's colour clears the caption area first, 4 pixels
        // larger than the text rect on each side.
        const auto clear = OpsOf(canvas, TCanvasOp::Kind::Rectangle);
        ASSERT_EQ(clear.size(), 1u);
        EXPECT_EQ(clear[0].Rect, Rect(c.rect.Left - 4, c.rect.Top - 4, c.rect.Right + 4, c.rect.Bottom + 4));
        EXPECT_EQ(clear[0].BrushColor, clAqua);
        EXPECT_EQ(clear[0].PenColor, clAqua);
        const TCanvasOp text = canvas.Ops().back();
        // The ampersand is dropped from the painted text, and the text keeps the box's own font
        // name.
        EXPECT_EQ(text.Text, "区分大小写(C)");
        EXPECT_EQ(text.Rect, c.rect);
        EXPECT_EQ(text.At, c.at);
        EXPECT_EQ(text.FontName, "宋体");
    }
}

TEST(OwnCaption, ARadioButtonCentresItsCaptionAndGreysItWhenDisabled) {
    TFormPtr<TForm> form = MakeForm("frmFind");
    auto* rb = new TQvRadioButton(form.get());
    rb->SetParent(form.get());
    rb->SetCaption("向前(&D)");
    // The width of 113 is also the right edge of the text rect below.
    EXPECT_EQ(rb->Width(), 113);
    EXPECT_FALSE(rb->TabStop());
    rb->Font()->SetColor(clNavy);
    for (bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        rb->SetEnabled(enabled);
        TCanvas canvas;
        rb->PaintOn(canvas);
        const TCanvasOp& text = canvas.Ops().back();
        EXPECT_EQ(text.Text, "向前(D)");
        EXPECT_EQ(text.Rect, Rect(17, 0, 113, 17));
        EXPECT_EQ(text.At, (TPoint{17, 3}));   // (17 - 11) / 2
        // A disabled button paints in clGrayText instead of its font colour.
        EXPECT_EQ(text.FontColor, enabled ? clNavy : clGrayText);
    }
}

TEST(OwnCaption, ABig5InterfaceShowsTheConvertedCaptionsInTheBig5Font) {
    TempDir dir;
    // The client ini sets a UI code page of 950 against a database code page of 936, so the
    // converter switches this form to the Big5 interface.
    WriteBytes(dir.File("registry.ini"),
               "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\nSysCodePage=936\n");
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=950\nDBCodePage=936\n");
    // The registry lookup reads this file for as long as the ScopedEnv lives.
    const ScopedEnv registry("VELMORA_REGISTRY", dir.File("registry.ini").c_str());

    TFormPtr<TForm> form = MakeForm("frmOptions");
    auto* rdg = new TQvRadioGroup(form.get());
    rdg->SetName("rdgKind");
    rdg->SetParent(form.get());
    rdg->Items()->SetText("逐张\n统计");
    rdg->SetItemIndex(1);
    auto* chk = new TBitCheckBox(form.get());
    chk->SetName("chkKeepOnAdd");
    chk->SetParent(form.get());
    chk->SetCaption("保存后继续(&N)");
    TCodeConverter converter(form.get());
    converter.ConvertForm(form.get(), false, false);

    EXPECT_EQ(rdg->Buttons(0)->Caption(), "逐張");
    EXPECT_EQ(rdg->Buttons(1)->Caption(), "統計");
    // Converting the item texts keeps the selected index.
    EXPECT_EQ(rdg->ItemIndex(), 1);
    EXPECT_EQ(rdg->Buttons(1)->Font()->Charset(), CHINESEBIG5_CHARSET);
    EXPECT_EQ(chk->Font()->Charset(), CHINESEBIG5_CHARSET);
    TCanvas box, button;
    chk->PaintOn(box);
    rdg->Buttons(1)->PaintOn(button);
    for (const TCanvas* canvas : {&box, &button}) {
        // The last TextRect on each canvas is the caption, and it must use the converted font
        // rather than a default one.
        const TCanvasOp text = OpsOf(*canvas, TCanvasOp::Kind::TextRect).back();
        EXPECT_EQ(text.FontName, chk->Font()->Name());
        EXPECT_NE(text.FontName, "MS Sans Serif");
    }
    EXPECT_EQ(OpsOf(box, TCanvasOp::Kind::TextRect).back().Text, "保存後繼續(N)");
}

TEST(ControlClasses, WindowDefinitionsCreateThemByNameAndSetTheirProperties) {
    RegisterControlClasses();
    TFormPtr<TForm> form = MakeForm("frmSingle");
    // Controls are created by class name, as a window definition would create them, and the cast
    // checks that the right type came back.
    auto* grid = dynamic_cast<TFDBGrid*>(CreateComponentByClassName("TFDBGrid", form.get()));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(GetPropValueByPath(grid, "GridColors.OddRecColor").AsInteger(), 15532027);
    // Dotted paths reach nested objects, here the _Enabled property of CHNCurrencyFields.
    SetPropValueByPath(grid, "CHNCurrencyFields._Enabled", Variant(true));
    EXPECT_TRUE(grid->CHNCurrencyFields()->Enabled());
    EXPECT_TRUE(GetPropValue(grid, "GrawGridInBlank").AsBoolean());

    auto* rdg = dynamic_cast<TQvDBRadioGroup*>(CreateComponentByClassName("TQvDBRadioGroup", form.get()));
    ASSERT_NE(rdg, nullptr);
    rdg->SetName("rdgMB048");
    SetPropValue(rdg, "DataField", Variant("MB048"));
    SetPropValue(rdg, "Columns", Variant(2));
    EXPECT_EQ(rdg->Columns(), 2);
    auto* chk = dynamic_cast<TFDbCheckBox*>(CreateComponentByClassName("TFDbCheckBox", form.get()));
    ASSERT_NE(chk, nullptr);
    chk->SetName("chkMB021");
    // A fresh box's ValueChecked is Y, read through the published property.
    EXPECT_EQ(GetPropValue(chk, "ValueChecked").AsString(), "Y");
    SetPropValue(chk, "DataField", Variant("MB021"));
    for (const char* name : {"TBitCheckBox", "TQVCheckBox", "TQvRadioButton", "TQvRadioGroup"})
        EXPECT_NE(GetClass(name), nullptr) << name;

    // Required fields never colour these two; key fields do.
    rdg->SetColor(clWindow);
    chk->SetColor(clWindow);
    // The field list is split on the separator given, and only the colour differs between the two
    // calls, so the colour decides whether these controls are painted.
    SetFieldControlsColor(form.get(), "MB048;MB021", ";", RGB(255, 255, 175));
    EXPECT_EQ(rdg->Color(), clWindow);
    EXPECT_EQ(chk->Color(), clWindow);
    SetFieldControlsColor(form.get(), "MB048;MB021", ";", RGB(0, 200, 200));
    EXPECT_EQ(rdg->Color(), RGB(0, 200, 200));
    EXPECT_EQ(chk->Color(), RGB(0, 200, 200));

    // Unregistering removes the classes so later tests start without them.
    UnregisterControlClasses();
    EXPECT_EQ(GetClass("TFDBGrid"), nullptr);
}
