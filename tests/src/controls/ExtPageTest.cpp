// Owner-drawn tabs of the extended page control.
#include "src/controls/ExtPage.h"

#include <gtest/gtest.h>

#include "tests/support/vcl/TestForm.h"

namespace {

// Builds a 400 x 200 page control with one tab sheet per caption, in order.
struct TPages {
    TFormPtr<TForm> form = MakeForm("frmPages");
    TExtPageControl* pages = new TExtPageControl(form.get());

    explicit TPages(std::initializer_list<const char*> captions) {
        pages->SetParent(form.get());
        pages->SetBounds(0, 0, 400, 200);
        for (const char* caption : captions) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
        }
    }
    std::vector<TCanvasOp> Paint() {
        TCanvas canvas;
        pages->PaintOn(canvas);
        return canvas.Ops();
    }
};

TEST(ExtPageControl, TabsAreAlwaysOwnerDrawnAndShowThePageBehindHiddenTabs) {
    TPages p{"常规", "隐藏", "显示"};
    EXPECT_TRUE(p.pages->OwnerDraw());
    p.pages->Pages(1)->SetTabVisible(false);
    // Page 2 is the third sheet, but with sheet 1 hidden it has tab index 1.
    p.pages->SetActivePageIndex(2);

    std::vector<std::string> texts;
    std::vector<TCanvasOp> fills;
    for (const TCanvasOp& op : p.Paint()) {
        if (op.Op == TCanvasOp::Kind::TextRect) texts.push_back(op.Text);
        if (op.Op == TCanvasOp::Kind::FillRect) fills.push_back(op);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"常规", "显示"}));
    ASSERT_EQ(fills.size(), 2u);

    const TRect tab0 = p.pages->TabRect(0), tab1 = p.pages->TabRect(1);
    // The inactive tab's fill covers its whole rectangle; the active tab's fill is inset by 2 on
    // every side.
    EXPECT_EQ(fills[0].Rect, tab0) << "an inactive tab fills its whole rectangle";
    EXPECT_EQ(fills[0].BrushColor, clInactiveCaption);
    EXPECT_EQ(fills[1].Rect, Rect(tab1.Left + 2, tab1.Top + 2, tab1.Right - 2, tab1.Bottom - 2));
    EXPECT_EQ(fills[1].BrushColor, clActiveCaption);
}

TEST(ExtPageControl, ActiveTabsAreBoldInCaptionTextAndInactiveTextSitsLower) {
    TPages p{"常规", "显示"};
    p.pages->Font()->SetStyle({TFontStyle::fsBold});
    p.pages->SetActivePageIndex(0);
    std::vector<TCanvasOp> texts;
    for (const TCanvasOp& op : p.Paint())
        if (op.Op == TCanvasOp::Kind::TextRect) texts.push_back(op);
    ASSERT_EQ(texts.size(), 2u);
    // Only the active tab keeps the font's bold style; the inactive one is drawn without it.
    EXPECT_TRUE(texts[0].FontStyle.Contains(TFontStyle::fsBold));
    EXPECT_EQ(texts[0].FontColor, clCaptionText);
    EXPECT_FALSE(texts[1].FontStyle.Contains(TFontStyle::fsBold));
    EXPECT_EQ(texts[1].FontColor, clInactiveCaptionText);

    // Centred in the rectangle left after the shift (headless text is |height| tall).
    const TRect tab1 = p.pages->TabRect(1);
    const int textHeight = std::abs(p.pages->Font()->Height());
    // Inactive text is drawn in the rectangle shifted down 2. For a tab 20 high with text 11 high,
    // it sits at top + 2 + (18 - 11) / 2 = top + 5.
    EXPECT_EQ(texts[1].At.Y, tab1.Top + 2 + (tab1.Height() - 2 - textHeight) / 2);
    EXPECT_EQ(texts[1].Rect, Rect(tab1.Left, tab1.Top + 2, tab1.Right, tab1.Bottom));
}

TEST(ExtPageControl, AnOnDrawTabHandlerDrawsInstead) {
    TPages p{"常规", "隐藏", "显示"};
    p.pages->Pages(1)->SetTabVisible(false);
    std::vector<std::pair<int, bool>> drawn;
    p.pages->OnDrawTab = [&](TObject* sender, int tab, TRect, bool active) {
        EXPECT_EQ(sender, p.pages);
        drawn.emplace_back(tab, active);
    };
    // With a handler set, the control records no ops of its own.
    EXPECT_TRUE(p.Paint().empty());
    // The handler is called once per visible tab with its tab index: tab 1 is the third sheet, and
    // tab 0 is active by default.
    EXPECT_EQ(drawn, (std::vector<std::pair<int, bool>>{{0, true}, {1, false}}));
}

}  // namespace
