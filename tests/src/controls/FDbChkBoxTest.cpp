/*
 * Tests for the data-aware check box, run in a window that holds a dataset and a second edit that
 * takes the focus away from the box. Each test sets the checked and unchecked code lists and
 * stores values into MB021 through TCheckWindow::Store. It then reads the box's state, or clicks
 * it and presses keys on it. Where the focus sits matters, because the field is written only when
 * the focus leaves the box or the dataset posts. TReportedErrors hooks the application's exception
 * handler so a test can count the errors raised while the focus changes.
 */
#include <gtest/gtest.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/Edit.h"
#include "src/controls/FDbChkBox.h"
#include "tests/src/controls/ChoiceWindow.h"
#include "tests/support/vcl/UserInput.h"

namespace {
struct TCheckWindow : TChoiceWindow {
    TFDbCheckBox* chk = Add<TFDbCheckBox>("chkMB021", "MB021");
    // Members initialise in declaration order, so chk is added before this edit is created; both
    // are owned by the form.
    TEdit* other = new TEdit(form.get());
    TCheckWindow() {
        other->SetName("edOther");
        other->SetParent(form.get());
        other->SetTop(60);
        form->Show();
        // The edit takes the focus last, so the box starts unfocused, a click gives it the focus,
        // and a later focus move to other counts as leaving the box.
        other->SetFocus();
    }
    // Stores a value into MB021 of the current record, as another window would.
    void Store(const Variant& value) {
        cds->Edit();
        F("MB021")->SetValue(value);
        cds->Post();
    }
};

// Collects the errors that reach the application while it lives.
struct TReportedErrors {
    std::vector<std::string> texts;
    TReportedErrors() {
        // The lambda captures this, so the destructor must clear the handler, or a later exception
        // would write into a destroyed vector.
        Application()->OnException = [this](TObject*, const std::exception& e) { texts.push_back(e.what()); };
    }
    ~TReportedErrors() { Application()->OnException = nullptr; }
};
}  // namespace

TEST(FDbCheckBox, ShowsTheStateOfTheStoredCode) {
    TCheckWindow w;
    // Codes are separated by semicolons; the next test shows that a click stores the first code of
    // a list.
    w.chk->SetValueChecked("Y;1");
    w.chk->SetValueUnchecked("N;0");
    struct Case {
        const char* name;
        Variant stored;
        TCheckBoxState shown;
    };
    // Matching ignores case ('y'), a value in neither list shows grayed, and null shows unchecked
    // rather than grayed.
    const Case cases[] = {
        {"first checked code", Variant("Y"), TCheckBoxState::cbChecked},
        {"second checked code", Variant("1"), TCheckBoxState::cbChecked},
        {"any case", Variant("y"), TCheckBoxState::cbChecked},
        {"second unchecked code", Variant("0"), TCheckBoxState::cbUnchecked},
        {"no code", Variant("X"), TCheckBoxState::cbGrayed},
        {"null", Variant::Null(), TCheckBoxState::cbUnchecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.Store(c.stored);
        EXPECT_EQ(w.chk->State(), c.shown);
    }
    // New codes are read against the field at once.
    w.Store(Variant("T"));
    // The field already holds T before T becomes a checked code, so Checked proves the box reads
    // the field again as soon as the codes change.
    w.chk->SetValueChecked("T");
    EXPECT_TRUE(w.chk->Checked());
    // No field: unchecked.
    w.chk->SetDataField("");
    // With an empty DataField there is nothing to read, so the state falls back to unchecked.
    EXPECT_EQ(w.chk->State(), TCheckBoxState::cbUnchecked);
}

TEST(FDbCheckBox, AClickStoresTheFirstCodeWhenTheRecordIsUpdated) {
    TCheckWindow w;
    w.chk->SetValueChecked("Y;1");
    w.chk->SetValueUnchecked("N;0");
    // The stored value is the second unchecked code, and the click must write the first checked
    // code, Y, not 1.
    w.Store(Variant("0"));
    Click(*w.chk);
    EXPECT_EQ(w.cds->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(w.chk->Checked());
    EXPECT_EQ(w.F("MB021")->AsString(), "0");   // not yet: the record is updated when the box is left
    // Moving the focus to the edit is what writes the box's state into the field.
    w.other->SetFocus();
    EXPECT_EQ(w.F("MB021")->AsString(), "Y");
    w.cds->Post();

    // A grayed box is checked by a click; unchecking stores the unchecked code.
    w.Store(Variant("X"));
    // X is in neither list, so the box starts grayed; without AllowGrayed the click checks it, and
    // Space then unchecks it, so the first unchecked code N is written.
    Click(*w.chk);
    EXPECT_TRUE(w.chk->Checked());
    PressKey(*w.form, VK_SPACE);
    w.cds->Post();   // posting updates the record too
    EXPECT_EQ(w.F("MB021")->AsString(), "N");
}

TEST(FDbCheckBox, GrayedClearsTheFieldAndBooleanFieldsTakeTheState) {
    TCheckWindow w;
    // AllowGrayed puts a third state into the click cycle, and a grayed box stores null instead of
    // a code.
    w.chk->SetAllowGrayed(true);
    w.Store(Variant("Y"));
    Click(*w.chk);   // checked -> unchecked
    Click(*w.chk);   // unchecked -> grayed
    EXPECT_EQ(w.chk->State(), TCheckBoxState::cbGrayed);
    w.cds->Post();
    EXPECT_TRUE(w.F("MB021")->IsNull());

    auto* flag = w.Add<TFDbCheckBox>("chkMB060", "MB060", 30);
    EXPECT_FALSE(flag->Checked());   // null
    Click(*flag);
    w.cds->Post();
    // The field is read with AsBoolean, so the box has written its checked state itself rather
    // than a code.
    EXPECT_TRUE(w.F("MB060")->AsBoolean());
    EXPECT_TRUE(flag->Checked());
}

TEST(FDbCheckBox, ADataSetThatCannotBeEditedRefusesEveryChange) {
    TCheckWindow w;
    // With a read-only dataset neither the mouse nor the keyboard changes the box, and dsBrowse
    // shows that no edit was even started.
    w.cds->SetReadOnly(true);
    Click(*w.chk);
    PressKey(*w.form, VK_SPACE);
    EXPECT_TRUE(w.chk->Checked());   // "Y" as it was
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);

    w.cds->SetReadOnly(false);
    w.chk->SetReadOnly(true);   // a read-only link refuses too
    Click(*w.chk);
    EXPECT_TRUE(w.chk->Checked());
    EXPECT_EQ(w.cds->State(), TDataSetState::dsBrowse);
}

TEST(FDbCheckBox, KeysEditAndEscapeShowsTheFieldAgain) {
    TCheckWindow w;
    // The box is focused first so the keys pressed on the form reach it.
    w.chk->SetFocus();
    PressKey(*w.form, VK_BACK);
    EXPECT_EQ(w.cds->State(), TDataSetState::dsEdit);
    EXPECT_TRUE(w.chk->Checked());   // Backspace only edits
    PressKey(*w.form, VK_SPACE);
    EXPECT_FALSE(w.chk->Checked());
    PressKey(*w.form, VK_ESCAPE);
    // Escape shows the field's Y again, so leaving afterwards writes nothing new.
    EXPECT_TRUE(w.chk->Checked());
    w.other->SetFocus();
    EXPECT_EQ(w.F("MB021")->AsString(), "Y");
}

TEST(FDbCheckBox, ARefusedUpdateKeepsTheFocusAndReportsTheError) {
    TCheckWindow w;
    w.F("MB021")->OnValidate = [](TField* f) {
        // The click turns Y into N, which this handler refuses with an exception.
        if (f->AsString() == "N") throw EDatabaseError("不可取消");
    };
    TReportedErrors errors;
    Click(*w.chk);
    Click(*w.other);   // leaving the box stores "N", which the field refuses
    EXPECT_EQ(w.form->ActiveControl(), w.chk);
    PressKey(*w.form, VK_TAB);
    // Tab is held back as well and reports a second error, which is why two errors are counted.
    EXPECT_EQ(w.form->ActiveControl(), w.chk);
    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts.back(), "不可取消");
    // The refused value is never written, so the field still holds Y.
    EXPECT_EQ(w.F("MB021")->AsString(), "Y");
}

TEST(FDbCheckBox, AutoCaptionTakesTheFieldsLabelAndTheSourceMayGo) {
    TCheckWindow w;
    w.F("MB021")->SetDisplayLabel("分录汇总");
    w.chk->SetAutoCaption(false);
    EXPECT_EQ(w.chk->Caption(), "");
    w.chk->SetAutoCaption(true);
    // Turning AutoCaption on copies the field's DisplayLabel into the caption.
    EXPECT_EQ(w.chk->Caption(), "分录汇总");

    delete w.src;
    // Deleting the source clears the box's link to it, and with no source the box shows unchecked.
    EXPECT_EQ(w.chk->DataSource(), nullptr);
    EXPECT_EQ(w.chk->State(), TCheckBoxState::cbUnchecked);
}
