/*
 * Exercises a check list box drawn by the box itself in fixed-height rows. It covers the box's
 * defaults, clicks on the mark versus the text, the Space key, how each mark style is drawn, and
 * drag reordering that carries each mark with its item. The fixture fills the box with three
 * tab-separated items on a shown form and records every OnCheck index.
 */
#include "src/query/ChkList.h"

#include <gtest/gtest.h>

#include "platform/classes/IntegerConsts.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Canvas.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

class CheckListTest : public ::testing::Test {
protected:
    CheckListTest() {
        box->SetName("ListBox2");
        box->SetParent(form.get());
        box->SetBounds(10, 10, 200, 120);
        box->Items()->SetText("单别\tMB001\n单据性质\tMB002\n凭证\tMB003");
        box->OnCheck = [this](TObject*, int index) { checks.push_back(index); };
        form->Show();
    }
    TFormPtr<TForm> form = MakeForm("frmList");
    TFCheckListBox* box = new TFCheckListBox(form.get());
    std::vector<int> checks;
};

TEST_F(CheckListTest, ANewBoxIsOwnerDrawnWithItsFontAndMarksUnchecked) {
    EXPECT_EQ(box->Style(), TListBoxStyle::lbOwnerDrawFixed);
    EXPECT_EQ(box->ItemHeight(), 24);
    EXPECT_EQ(box->Font()->Name(), "宋体");
    EXPECT_EQ(box->Font()->Size(), 11);
    EXPECT_EQ(box->CheckStyle(), 1);
    EXPECT_EQ(box->BoxSize(), 18);
    EXPECT_EQ(box->BarColor(), clActiveCaption);
    EXPECT_FALSE(box->Checked(2));
    // Index 3 is past the last of the three items, so Checked raises EListError.
    EXPECT_THROW(box->Checked(3), EListError);
    box->SetBoxSize(40);
    // The box size is capped at the item height, so 40 becomes 24.
    EXPECT_EQ(box->BoxSize(), 24) << "never more than the item height";
}

TEST_F(CheckListTest, AClickOnTheMarkTogglesAndAClickOnTheTextOnlySelects) {
    const TRect mark = box->CheckRect(1);
    // Item 1's row begins at y 24. Its mark sits at x 4 and 3 pixels below the row top, so at y
    // 27.
    EXPECT_EQ(mark.Left, 4);
    EXPECT_EQ(mark.Top, 24 + 3);
    // y 36 lies in item 1's row (24 to 47), and x 100 is past the mark, so the click only selects.
    Click(*box, 100, 24 + 12);   // the text of item 1
    EXPECT_EQ(box->ItemIndex(), 1);
    EXPECT_FALSE(box->Checked(1));
    Click(*box, mark.Left + 1, mark.Top + 1);
    EXPECT_TRUE(box->Checked(1));
    EXPECT_EQ(checks, std::vector<int>{1});
    PressKey(*form, VK_SPACE);
    EXPECT_FALSE(box->Checked(1)) << "Space toggles the selected item";
    box->SetChecked(1, false);
    // Space added the second 1. SetChecked to the state the item already has raises no OnCheck.
    EXPECT_EQ(checks, (std::vector<int>{1, 1})) << "setting the same state raises nothing";
}

TEST_F(CheckListTest, MarksAreDrawnAsTheStyleSays) {
    struct Case {
        int style;
        bool checked;
        int code;
        TColor colour;
    };
    // Each code is a character drawn in the symbol font. Styles 1 and 2 swap the checked and
    // unchecked mark and colour, and styles 3 and 4 do the same with another pair.
    const Case cases[] = {
        {1, true, 254, clRed},   {1, false, 168, clBlack}, {2, true, 168, clBlack}, {2, false, 254, clRed},
        {3, true, 233, clRed},   {3, false, 234, clBlack}, {4, true, 234, clBlack}, {4, false, 233, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style) + (c.checked ? " checked" : " unchecked"));
        box->SetCheckStyle(c.style);
        box->SetChecked(0, c.checked);
        TCanvas canvas;
        box->DrawItem(canvas, 0, box->ItemRect(0), {});
        std::string symbol;
        AppendUtf8(symbol, static_cast<char32_t>(c.code));
        ASSERT_EQ(canvas.Texts().size(), 2u);
        EXPECT_EQ(canvas.Texts()[0], symbol);
        const TCanvasOp& mark = canvas.Ops()[1];
        EXPECT_EQ(mark.FontName, "WingDings");
        EXPECT_EQ(mark.FontColor, c.colour);
        // The text starts at the box size 18 plus 8, so at x 26.
        EXPECT_EQ(canvas.Ops()[2].At.X, 18 + 8) << "the text after the mark";
    }
    // Selected: the bar colour, black marks and the text in the highlight-text colour.
    box->SetCheckStyle(4);
    box->SetChecked(0, true);
    TCanvas canvas;
    box->DrawItem(canvas, 0, box->ItemRect(0), {TOwnerDrawStateItem::odSelected});
    EXPECT_EQ(canvas.Ops()[0].BrushColor, clActiveCaption);
    EXPECT_EQ(canvas.Ops()[1].FontColor, clHighlightText);
    EXPECT_EQ(canvas.Ops()[2].FontColor, clHighlightText);
    // No mark: the text 8 pixels from the left.
    box->SetCheckStyle(0);
    TCanvas plain;
    box->DrawItem(plain, 0, box->ItemRect(0), {});
    ASSERT_EQ(plain.Texts().size(), 1u);
    // With style 0 only the text is drawn, starting at x 8.
    EXPECT_EQ(plain.Ops()[1].At.X, 8);
}

TEST_F(CheckListTest, DraggingMovesAnItemWithItsMark) {
    box->SetDragReorder(true);
    box->SetChecked(0, true);
    MouseDown(*box, TMouseButton::mbLeft, 100, 5);
    // A drag from row 0 (y 5) to row 2 (y 53) moves the first item to index 2. Its mark and the
    // selection move with it.
    MouseUp(*box, TMouseButton::mbLeft, 100, 24 * 2 + 5);
    // Items set with "\n" come back joined by "\r\n".
    EXPECT_EQ(box->Items()->Text(), "单据性质\tMB002\r\n凭证\tMB003\r\n单别\tMB001\r\n");
    EXPECT_TRUE(box->Checked(2));
    EXPECT_FALSE(box->Checked(0));
    EXPECT_EQ(box->ItemIndex(), 2);
    MouseDown(*box, TMouseButton::mbLeft, 100, 5);
    // A drop below the last row moves the dragged item to the end, so the order becomes 凭证, 单别,
    // 单据性质.
    MouseUp(*box, TMouseButton::mbLeft, 100, 110);   // below the last item
    EXPECT_EQ(box->Items()->Strings(2), "单据性质\tMB002");
    box->Items()->Delete(0);
    box->Items()->Add("新");
    // After deleting item 0, the added item lands at index 2, and it starts unchecked.
    EXPECT_FALSE(box->Checked(2)) << "a new item starts unchecked";
}

}  // namespace
