// The label that attaches itself to a control: placement, caption from the
// control's field, and one label per control.
#include "src/controls/DBLabel.h"

#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/DBEdit.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// With an edit at (100, 20), 121 x 21, a 60 x 13 label and a gap of 4: left is 100 - 60 - 4 = 36,
// right is 100 + 121 + 4 = 225, and top is 20 - 13 - 4 = 3. The vertical middle is 20 + 21 / 2 -
// 13 / 2 = 24, with each half truncated, so a height of 22 gives 20 + 11 - 6 = 25. Results below
// zero are set to 0.
TEST(DBLabel, PlacesItselfBesideItsControlNeverAtANegativePosition) {
    const struct {
        const char* name;
        TDBLabelPos pos;
        int controlLeft, controlTop, controlHeight, gap;
        int left, top;
    } cases[] = {
        {"left", TDBLabelPos::psLeft, 100, 20, 21, 4, 36, 24},
        {"right", TDBLabelPos::psRight, 100, 20, 21, 4, 225, 24},
        {"top", TDBLabelPos::psTop, 100, 20, 21, 4, 100, 3},
        {"top clamped", TDBLabelPos::psTop, 100, 3, 21, 4, 100, 0},
        {"bottom", TDBLabelPos::psBottom, 100, 20, 21, 4, 100, 45},
        {"left clamped", TDBLabelPos::psLeft, 30, 20, 21, 4, 0, 24},
        {"same height", TDBLabelPos::psRight, 100, 20, 13, 2, 223, 20},
        {"odd heights", TDBLabelPos::psLeft, 100, 20, 22, 4, 36, 25},
        {"middle clamped", TDBLabelPos::psLeft, 100, 0, 5, 4, 36, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = MakeForm("frmLabel");
        auto* edit = new TEdit(form.get());
        edit->SetParent(form.get());
        edit->SetBounds(c.controlLeft, c.controlTop, 121, c.controlHeight);
        auto* label = new TDBLabel(form.get());
        label->SetParent(form.get());
        // AutoSize is off so the 60 x 13 size the arithmetic uses stays fixed.
        label->SetAutoSize(false);
        label->SetBounds(500, 500, 60, 13);
        label->SetGap(c.gap);
        label->SetPos(c.pos);
        // Gap and Pos alone do not move a label that has no control.
        EXPECT_EQ(label->Left(), 500) << "not attached: stays";
        label->SetFocusControl(edit);
        EXPECT_EQ(label->Left(), c.left);
        EXPECT_EQ(label->Top(), c.top);
    }
}

TEST(DBLabel, StartsAsAnAttachingLabelAndStopsPlacingWithoutAutoAlign) {
    auto form = MakeForm("frmLabel");
    auto* label = new TDBLabel(form.get());
    label->SetParent(form.get());
    EXPECT_EQ(label->Caption(), "挂靠标签");
    EXPECT_EQ(label->Pos(), TDBLabelPos::psLeft);
    EXPECT_EQ(label->Gap(), 4);
    EXPECT_TRUE(label->AutoAlign());
    EXPECT_TRUE(label->AutoCaption());

    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(200, 50, 121, 21);
    label->SetAutoAlign(false);
    // The label is moved without resizing, so that staying at 1 shows it was not placed.
    label->SetBounds(1, 1, label->Width(), label->Height());
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Left(), 1);
    label->SetAutoAlign(true);
    // Turning AutoAlign back on places the label at once, left of the edit: 200 - width - 4.
    EXPECT_EQ(label->Left(), 200 - label->Width() - 4);
    delete edit;
    // Freeing the control detaches the label.
    EXPECT_EQ(label->FocusControl(), nullptr);
}

TEST(DBLabel, TakesTheDisplayLabelOfTheControlsField) {
    auto form = MakeForm("frmLabel");
    auto* cds = new TClientDataSet(form.get());
    cds->FieldDefs().Add("MB002", TFieldType::ftString, 10);
    cds->CreateDataSet();
    cds->FieldByName("MB002")->SetDisplayLabel("单据名称");
    auto* src = new TDataSource(form.get());
    auto* edit = new TDBEdit(form.get());
    edit->SetParent(form.get());
    edit->SetDataField("MB002");
    auto* label = new TDBLabel(form.get());
    label->SetParent(form.get());

    // The caption comes from the field only when edit, data source, dataset and field all resolve;
    // each missing link here leaves the default caption.
    label->SetFocusControl(edit);   // no data source yet
    EXPECT_EQ(label->Caption(), "挂靠标签");
    // Detaching between attempts makes the next SetFocusControl look the field up again.
    label->SetFocusControl(nullptr);
    edit->SetDataSource(src);       // a data source without a dataset
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "挂靠标签");
    label->SetFocusControl(nullptr);
    src->SetDataSet(cds);
    edit->SetDataField("NOSUCH");
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "挂靠标签");
    label->SetFocusControl(nullptr);
    edit->SetDataField("MB002");
    label->SetAutoCaption(false);
    label->SetFocusControl(edit);
    EXPECT_EQ(label->Caption(), "挂靠标签");
    label->SetAutoCaption(true);
    // Switching AutoCaption on reads the field's display label straight away.
    EXPECT_EQ(label->Caption(), "单据名称");
}

TEST(DBLabel, OnlyOneLabelPerControl) {
    auto form = MakeForm("frmLabel");
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    auto* first = new TDBLabel(form.get());
    first->SetParent(form.get());
    auto* second = new TDBLabel(form.get());
    second->SetParent(form.get());
    first->SetFocusControl(edit);

    // The answerer is armed before the call that shows the message, so it records the text and
    // presses OK.
    TDialogAnswerer answerer;
    answerer.Click("OK");
    second->SetFocusControl(edit);
    // The second label stays detached after the refusal.
    EXPECT_EQ(second->FocusControl(), nullptr);
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Text, "不能同时有两个 DBLabel 指到同一个 Control.");
    // Attaching the label that already holds the control is no conflict: no new message is shown.
    first->SetFocusControl(edit);
    EXPECT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(first->FocusControl(), edit);
}

}  // namespace
