/*
 * Tests TfrmFArray, the dialog that shows codes beside their descriptions in a two-column grid and
 * answers the cell the user picks. Fill copies the owner's caption, trims the codes, sizes the
 * columns from text widths and resizes the dialog, moving its buttons with it. PickFromArray shows
 * one dialog per call, writes the picked cell into the text on OK and frees the dialog. The same
 * form also has a sort page that collects fields into an order text.
 */
#include "src/query/FArray.h"

#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Grid.h"
#include "src/query/ChkList.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

class ValuePickTest : public ::testing::Test {
protected:
    // Fill takes its caption from the owner, so each test owner carries a known caption.
    ValuePickTest() { owner->SetCaption("设置分录性质-费用调整单"); }
    TFormPtr<TForm> owner = MakeForm("frmOwner");
};

TEST_F(ValuePickTest, FiveShortCodesGiveTheSmallestDialog) {
    TFormPtr<TfrmFArray> dialog(NewForm<TfrmFArray>(owner.get()));
    const int okLeft = dialog->btnOK->Left(), oldWidth = dialog->Width();
    dialog->Fill(Variant::ArrayOf({"1", "2", "3", "4", "5"}), Variant::ArrayOf({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(dialog->Caption(), "设置分录性质-费用调整单");
    EXPECT_EQ(dialog->StringGrid1->ColCount(), 2);
    EXPECT_EQ(dialog->StringGrid1->RowCount(), 5);
    // The code column is 80 pixels wide for short codes.
    EXPECT_EQ(dialog->StringGrid1->ColWidths(0), 80);
    EXPECT_EQ(dialog->Width(), 300);
    EXPECT_GE(dialog->Height(), 300);
    // The buttons keep their position relative to the centre: if the old width were 400, the new
    // width of 300 moves btnOK 50 pixels to the left.
    EXPECT_EQ(dialog->btnOK->Left(), okLeft + (300 - oldWidth) / 2) << "the buttons move by half the change of width";
}

TEST_F(ValuePickTest, LongTextsWidenTheColumnsAndTrimmedValuesFillTheRows) {
    TFormPtr<TfrmFArray> dialog(NewForm<TfrmFArray>(owner.get()));
    // Headless metrics: "A" is 7 pixels wide at 13 pixels, so a character counts 9.2.
    dialog->Fill(Variant::ArrayOf({" 1 ", "2"}), Variant::ArrayOf({"逐张生成凭证并汇总科目", "汇总"}));
    EXPECT_EQ(dialog->StringGrid1->Cells(0, 0), "1");
    EXPECT_EQ(dialog->StringGrid1->Cells(1, 0), "逐张生成凭证并汇总科目");
    // 22 × 9.2 = 202.4, rounded to 202, plus 10 gives 212.
    EXPECT_EQ(dialog->StringGrid1->ColWidths(1), 212) << "22 columns of 9.2 pixels, rounded, plus 10";
    // The dialog is the code column, the description column and 45 pixels more.
    EXPECT_EQ(dialog->Width(), 80 + 212 + 45);
    dialog.reset();
    // A single code and description make one row.
    TFormPtr<TfrmFArray> single(NewForm<TfrmFArray>(owner.get()));
    // Scalar variants, not arrays, are taken as a list of one.
    single->Fill(Variant("Y"), Variant("是"));
    EXPECT_EQ(single->StringGrid1->RowCount(), 1);
    EXPECT_EQ(single->StringGrid1->Cells(1, 0), "是");
}

TEST_F(ValuePickTest, PickingAnswersTheCurrentCellAndCancelKeepsTheText) {
    const Variant codes = Variant::ArrayOf({"1", "2"}), names = Variant::ArrayOf({"逐张", "汇总"});
    TDialogAnswerer answerer;
    // The answers are used in order, one for each PickFromArray call.
    answerer
        .Then([](TCustomForm& form) {
            auto* grid = Find<TStringGrid>(form, "StringGrid1");
            grid->SetFocus();
            // Down moves to the second row and Right to its description cell, so Return answers
            // that description.
            PressKey(form, VK_DOWN);
            PressKey(form, VK_RIGHT);
            PressKey(form, VK_RETURN);
        })
        .Then([](TCustomForm& form) { ClickNamed(form, "btnOK"); })
        .Then([](TCustomForm& form) { PressKey(form, VK_ESCAPE); });
    std::string text = "x";
    EXPECT_TRUE(PickFromArray(owner.get(), codes, names, text));
    EXPECT_EQ(text, "汇总") << "the description column answers the description";
    EXPECT_TRUE(PickFromArray(owner.get(), codes, names, text));
    EXPECT_EQ(text, "1");
    // Escape returns false and leaves the text as the previous pick set it.
    EXPECT_FALSE(PickFromArray(owner.get(), codes, names, text));
    EXPECT_EQ(text, "1");
    // No dialog is left among the owner's components once each call has returned.
    EXPECT_EQ(owner->ComponentCount(), 0) << "each dialog is freed";
}

TEST_F(ValuePickTest, TheSortPageBuildsAnOrderText) {
    TFormPtr<TfrmFArray> dialog(NewForm<TfrmFArray>(owner.get()));
    // Each item is "label\tfield"; the order text uses the part after the tab.
    dialog->ListBox1->Items()->SetText("单别\tMB001\n单据性质\tMB002\n凭证\tMB003");
    dialog->ListBox1->SetSelected(0, true);
    dialog->ListBox1->SetSelected(2, true);
    dialog->AddSortFields();
    // The second call finds both selected items already in ListBox2 and adds nothing.
    dialog->AddSortFields();
    ASSERT_EQ(dialog->ListBox2->Items()->Count(), 2) << "an item is chosen once";
    // A checked entry sorts descending and an unchecked one ascending; entries are joined by
    // commas in list order.
    dialog->ListBox2->SetChecked(1, true);
    EXPECT_EQ(dialog->SortOrderText(), "MB001 ASC,MB003 DESC");
    dialog->ListBox2->SetItemIndex(0);
    // RemoveSortField removes the entry at ItemIndex, here the first one.
    dialog->RemoveSortField();
    EXPECT_EQ(dialog->SortOrderText(), "MB003 DESC");
}

}  // namespace
