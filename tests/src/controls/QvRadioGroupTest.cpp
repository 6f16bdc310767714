/*
 * Tests the radio group and its data-aware subclass: button layout from items and columns,
 * ItemIndex clamping and its click events, keyboard moves, and the data-aware side. That side maps
 * a stored field code to a button, writes a clicked code back, ignores input when the dataset
 * cannot edit, and restores the field on Escape or a refused update. TGroupWindow shows a plain
 * three-item group and logs ItemIndex at each OnClick. TDBGroupWindow builds on TChoiceWindow's
 * form, cds and F, logs Value at each OnChange, and adds an edit that holds the focus so the group
 * can lose it.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "src/controls/QvDBRadioGroup.h"
#include "tests/src/controls/ChoiceWindow.h"
#include "tests/support/vcl/UserInput.h"

namespace {
// The 210 x 102 bounds are the numbers the layout arithmetic in the first test starts from.
struct TGroupWindow {
    TFormPtr<TForm> form = MakeForm("frmGroup", 400, 300);
    TQvRadioGroup* group = new TQvRadioGroup(form.get());
    std::vector<int> clicks;   // ItemIndex at each click event
    TGroupWindow() {
        group->SetName("rdgKind");
        group->SetParent(form.get());
        group->SetBounds(0, 0, 210, 102);
        group->Items()->SetText("甲\n乙\n丙");
        group->OnClick = [this](TObject*) { clicks.push_back(group->ItemIndex()); };
        form->Show();
    }
};

// The group is bound to field MB048 through TChoiceWindow's Add. Its two items pair by position
// with the codes, so "逐张" stores "1" and "汇总" stores "2".
struct TDBGroupWindow : TChoiceWindow {
    TQvDBRadioGroup* rdg = Add<TQvDBRadioGroup>("rdgMB048", "MB048");
    TEdit* other = new TEdit(form.get());
    std::vector<std::string> changes;   // Value at each OnChange
    TDBGroupWindow() {
        rdg->SetBounds(0, 0, 200, 60);
        rdg->SetColumns(2);
        rdg->Items()->SetText("逐张\n汇总");
        rdg->Values()->SetText("1\n2");
        rdg->OnChange = [this](TObject*) { changes.push_back(rdg->Value()); };
        other->SetName("edOther");
        other->SetParent(form.get());
        other->SetTop(100);
        form->Show();
        // The focus starts on the other edit, so a click into the group is a change of focus, and
        // a later click on the edit takes the focus out of the group again.
        other->SetFocus();
    }
    // Posting the field makes the group reread it, so the tests can check ItemIndex and Value
    // right after a Store.
    void Store(const char* code) {
        cds->Edit();
        F("MB048")->SetAsString(code);
        cds->Post();
    }
};
}  // namespace

TEST(QvRadioGroup, ButtonsFollowTheItemsInColumns) {
    TGroupWindow w;
    w.group->Items()->SetText("一\n二\n三\n四\n五");
    w.group->SetColumns(2);
    ASSERT_EQ(w.group->ButtonCount(), 5);
    EXPECT_EQ(w.group->Buttons(4)->Caption(), "五");
    // Font height 11: per column 3, width (210 - 10) / 2 = 100, height (102 - 11 - 5) / 3 = 28,
    // top margin (86 mod 3) / 2 + 11 + 1 = 13.
    const TRect expected[] = {Bounds(8, 13, 100, 28),   Bounds(8, 41, 100, 28), Bounds(8, 69, 100, 28),
                              Bounds(108, 13, 100, 28), Bounds(108, 41, 100, 28)};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w.group->Buttons(i)->BoundsRect(), expected[i]);
        EXPECT_TRUE(w.group->Buttons(i)->Visible());
    }
    // A bigger font and a resize lay them out again.
    w.group->Font()->SetHeight(-20);
    // At font height 20 the usable height is 102 - 20 - 5 = 77; 77 mod 3 = 2, half of that is 1,
    // plus 20 + 1 gives a top of 22.
    EXPECT_EQ(w.group->Buttons(0)->Top(), (77 % 3) / 2 + 21);
    w.group->SetWidth(310);
    // The new column width is (310 - 10) / 2 = 150, so button 3, the first of the second column,
    // starts at 8 + 150 = 158.
    EXPECT_EQ(w.group->Buttons(3)->Left(), 158);

    struct Case {
        int set, kept;
    };
    // Each case is a column count that is set and the count kept after it: 0 and -3 become 1, 20
    // becomes 16, and 5 stays 5.
    for (Case c : {Case{0, 1}, Case{20, 16}, Case{-3, 1}, Case{5, 5}}) {
        SCOPED_TRACE(c.set);
        w.group->SetColumns(c.set);
        EXPECT_EQ(w.group->Columns(), c.kept);
    }
}

TEST(QvRadioGroup, ItemIndexChecksOneButtonAndCountsAsAClick) {
    TGroupWindow w;
    struct Case {
        const char* name;
        int set, index;
    };
    // An index past the end clamps to the last item (7 becomes 2), and anything below -1 becomes
    // -1, which checks no button.
    const Case cases[] = {{"in range", 1, 1}, {"beyond the end", 7, 2}, {"below -1", -5, -1}, {"first", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.group->SetItemIndex(c.set);
        EXPECT_EQ(w.group->ItemIndex(), c.index);
        // Exactly one button is checked, the one at the kept index; at -1 none is.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.group->Buttons(i)->Checked(), i == c.index);
    }
    EXPECT_EQ(w.clicks, (std::vector<int>{1, 2, 0}));   // none for -1

    // Fewer items: the index falls back to the last one, which is checked.
    w.group->SetItemIndex(2);
    w.group->Items()->SetText("甲\n乙");
    EXPECT_EQ(w.group->ItemIndex(), 1);
    EXPECT_TRUE(w.group->Buttons(1)->Checked());
}

TEST(QvRadioGroup, ClicksAndKeysOnTheButtonsChooseTheItem) {
    TGroupWindow w;
    Click(*w.group->Buttons(1));
    EXPECT_EQ(w.group->ItemIndex(), 1);
    EXPECT_EQ(w.form->ActiveControl(), w.group->Buttons(1));
    EXPECT_TRUE(w.group->Buttons(1)->TabStop());
    EXPECT_FALSE(w.group->Buttons(0)->TabStop());
    // An arrow key moves both the selection and the focus to the neighbouring button.
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(w.group->ItemIndex(), 2);
    PressKey(*w.form, VK_DOWN);   // round to the first
    EXPECT_EQ(w.group->ItemIndex(), 0);
    EXPECT_EQ(w.form->ActiveControl(), w.group->Buttons(0));
    // Left from the first button wraps to the last, just as Down wrapped from the last to the
    // first.
    PressKey(*w.form, VK_LEFT);
    EXPECT_EQ(w.group->ItemIndex(), 2);
    // Each of the four moves, by mouse or key, fired one OnClick.
    EXPECT_EQ(w.clicks, (std::vector<int>{1, 2, 0, 2}));

    // The group sees its buttons' keys first and may swallow them.
    std::vector<uint16_t> seen;
    // The key arrives by reference, so setting it to 0 stops the button from acting on VK_UP.
    w.group->OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        seen.push_back(key);
        if (key == VK_UP) key = 0;
    };
    PressKey(*w.form, VK_UP);
    EXPECT_EQ(w.group->ItemIndex(), 2);
    EXPECT_EQ(seen, std::vector<uint16_t>{VK_UP});

    // Disabling the group disables every button.
    w.group->SetEnabled(false);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(w.group->Buttons(i)->Enabled());
    // A disabled button ignores the click, and the index stays 2.
    Click(*w.group->Buttons(0));
    EXPECT_EQ(w.group->ItemIndex(), 2);
}

TEST(QvDBRadioGroup, SelectsTheButtonOfTheStoredCode) {
    TDBGroupWindow w;
    struct Case {
        const char* name;
        const char* stored;
        int index;
    };
    const Case cases[] = {{"first code", "1", 0}, {"second code", "2", 1}, {"unknown code", "3", -1}, {"empty", "", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Store(c.stored);
        EXPECT_EQ(w.rdg->ItemIndex(), c.index);
        EXPECT_EQ(w.rdg->Value(), c.stored);
    }
    EXPECT_EQ(w.changes, (std::vector<std::string>{"2", "3", ""}));   // the first record held "1" already
    // Moving to a record with the same code changes nothing.
    w.Store("2");
    w.changes.clear();
    // The log was cleared after the Store, so only events caused by the move itself are counted.
    w.cds->Last();
    EXPECT_EQ(w.rdg->ItemIndex(), 1);
    EXPECT_TRUE(w.changes.empty());
    // Codes compare case-sensitively.
    w.rdg->Values()->SetText("y\nn");
    // "Y" matches neither "y" nor "n", so no button is chosen.
    w.Store("Y");
    EXPECT_EQ(w.rdg->ItemIndex(), -1);
    w.Store("y");
    EXPECT_EQ(w.rdg->ItemIndex(), 0);
}

TEST(QvDBRadioGroup, AClickStoresItsCodeAndAnEmptyCodeIsTheCaption) {
    TDBGroupWindow w;
    w.cds->Next();   // "2"
    Click(*w.rdg->Buttons(0));
    // The click alone puts the dataset into edit; the field itself gets the code only when the
    // focus leaves the group.
    EXPECT_EQ(w.cds->State(), TDataSetState::dsEdit);
    EXPECT_EQ(w.rdg->Value(), "1");
    Click(*w.other);
    EXPECT_EQ(w.F("MB048")->AsString(), "1");
    w.cds->Post();

    // With an empty first value, the item's caption stands for its code.
    w.rdg->Values()->SetText("\n2");   // the first button's value is its caption now
    EXPECT_EQ(w.rdg->ValueOf(0), "逐张");
    EXPECT_EQ(w.rdg->ItemIndex(), -1);   // "1" is no value any more
    Click(*w.rdg->Buttons(0));
    w.cds->Post();
    EXPECT_EQ(w.F("MB048")->AsString(), "逐");   // cut to the field's one character
}

TEST(QvDBRadioGroup, AGroupThatCannotEditRefusesClicksAndKeys) {
    TDBGroupWindow w;
    w.cds->SetReadOnly(true);
    int clicked = 0;
    w.rdg->OnClick = [&](TObject*) { ++clicked; };
    Click(*w.rdg->Buttons(1));
    // On a read-only dataset the click neither moves the selection nor fires OnClick.
    EXPECT_EQ(w.rdg->ItemIndex(), 0);
    EXPECT_TRUE(w.rdg->Buttons(0)->Checked());
    EXPECT_EQ(clicked, 0);
    w.rdg->Buttons(0)->SetFocus();
    PressKey(*w.form, VK_DOWN);
    PressKey(*w.form, VK_SPACE);
    EXPECT_EQ(w.rdg->ItemIndex(), 0);
    // Neither the arrow nor the space key started an edit.
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);
}

TEST(QvDBRadioGroup, KeysEditAndEscapeShowsTheFieldAgain) {
    TDBGroupWindow w;
    w.rdg->Buttons(0)->SetFocus();   // as Tab brings the user there
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);
    PressKey(*w.form, VK_BACK);
    // Backspace on a focused button is enough to put the dataset into edit.
    EXPECT_EQ(w.cds->State(), TDataSetState::dsEdit);
    PressKey(*w.form, VK_DOWN);
    EXPECT_EQ(w.rdg->Value(), "2");
    // Escape drops the pending choice, so the group shows the field's "1" again.
    PressKey(*w.form, VK_ESCAPE);
    EXPECT_EQ(w.rdg->ItemIndex(), 0);
    EXPECT_EQ(w.rdg->Value(), "1");
    EXPECT_EQ(w.form->ActiveControl(), w.rdg->Buttons(0));   // the focus went back with the selection
    Click(*w.other);
    w.cds->Post();
    EXPECT_EQ(w.F("MB048")->AsString(), "1");
}

TEST(QvDBRadioGroup, ARefusedUpdateFocusesTheChosenButton) {
    TDBGroupWindow w;
    // The validator throws for "2", so the update that runs when the focus leaves the group fails.
    w.F("MB048")->OnValidate = [](TField* f) {
        if (f->AsString() == "2") throw EDatabaseError("汇总不可用");
    };
    std::vector<std::string> errors;
    Application()->OnException = [&](TObject*, const std::exception& e) { errors.push_back(e.what()); };
    Click(*w.rdg->Buttons(1));
    w.rdg->Buttons(0)->SetFocus();   // within the group: no update yet
    Click(*w.other);
    // The handler is reset before `errors` goes out of scope, so later tests never call a lambda
    // bound to a dead local.
    Application()->OnException = nullptr;
    EXPECT_EQ(errors, std::vector<std::string>{"汇总不可用"});
    // After the refused update the focus goes back to the chosen button, and the field keeps its
    // old "1".
    EXPECT_EQ(w.form->ActiveControl(), w.rdg->Buttons(1));
    EXPECT_EQ(w.F("MB048")->AsString(), "1");
}
