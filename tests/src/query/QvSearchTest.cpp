// The find dialog over a grid page of a few records: the search rules (direction,
// origin, case and whole value, trailing blanks, no wrap-around), the dialog's
// window (field list, origin switch, messages, texts) and the record window's use
// of it (Ctrl+F only from a grid).
#include <gtest/gtest.h>

#include "platform/classes/PropertyAccess.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "src/controls/FDBGrid.h"
#include "src/controls/QVCheckBox.h"
#include "src/controls/QvRadioButton.h"
#include "src/query/QvSearch.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// Key codes for PressKey: Enter and Escape as their character codes, and F as the letter 'F' so it
// can be paired with Ctrl through ShortCut.
constexpr uint16_t kEnter = 13, kEscape = 27, kKeyF = 'F';

// Six records: CODE (label "编号"), NAME (label "名称"), a hidden NOTE between
// them, and MEMO (label "备注").
struct TSearchPage {
    // The form owns every component made below, so they go with it when the TFormPtr is destroyed.
    // Members are initialised in declaration order, so form must stay first.
    TFormPtr<TForm> form = MakeForm("frmPage", 500, 300);
    TClientDataSet* cds = new TClientDataSet(form.get());
    TDataSource* src = new TDataSource(form.get());
    TFDBGrid* grid = new TFDBGrid(form.get());
    TEdit* edit = new TEdit(form.get());
    TqvSearchDialog* search = new TqvSearchDialog(form.get());

    TSearchPage() {
        // NOTE is defined second, between CODE and NAME, and hidden later. This makes the grid's
        // columns differ from the dataset's field numbers, which the MEMO search case and the
        // field-list test depend on.
        cds->FieldDefs().Add("CODE", TFieldType::ftString, 4);
        cds->FieldDefs().Add("NOTE", TFieldType::ftString, 10);
        cds->FieldDefs().Add("NAME", TFieldType::ftString, 10);
        cds->FieldDefs().Add("MEMO", TFieldType::ftString, 10);
        cds->CreateDataSet();
        // Each row gives CODE, NAME, and a third value that goes into both NOTE and MEMO. R2's
        // NAME has trailing blanks for the whole-value cases, R4 starts with a non-ASCII letter,
        // and R3's MEMO is empty.
        const char* rows[][3] = {{"R1", "xABy", "ab"},   {"R2", "AB   ", "zz"}, {"R3", "ab", ""},
                                 {"R4", "äpfel", "AB"},  {"R5", "Abc", "ab"},  {"R6", "b", "zzz"}};
        for (const auto& r : rows) {
            cds->Append();
            cds->FieldByName("CODE")->SetAsString(r[0]);
            cds->FieldByName("NAME")->SetAsString(r[1]);
            cds->FieldByName("NOTE")->SetAsString(r[2]);
            cds->FieldByName("MEMO")->SetAsString(r[2]);
            // Post after each Append stores the record and returns the dataset to browse state
            // before the next Append.
            cds->Post();
        }
        // Labels are set once the rows exist, and the dialog's field list shows these labels. NOTE
        // gets no label and is hidden, so it never appears in that list.
        cds->FieldByName("CODE")->SetDisplayLabel("编号");
        cds->FieldByName("NAME")->SetDisplayLabel("名称");
        cds->FieldByName("MEMO")->SetDisplayLabel("备注");
        cds->FieldByName("NOTE")->SetVisible(false);
        src->SetDataSet(cds);
        grid->SetName("gdHead");
        grid->SetParent(form.get());
        grid->SetBounds(0, 30, 500, 270);
        grid->SetDataSource(src);
        edit->SetName("edCode");
        edit->SetParent(form.get());
        edit->SetBounds(0, 0, 100, 21);
        // The dialog works on this grid's data source. Without a grid, Execute throws, as
        // ExecuteWithoutActiveDataSetRaises checks.
        search->SetSearchGrid(grid);
        form->Show();
        // After the appends the cursor is on the last record. First moves it back to R1 so every
        // test starts from a known record.
        cds->First();
    }
    std::string Code() const { return cds->FieldByName("CODE")->AsString(); }
    // A failed ASSERT here only returns from GoTo. The failure is still recorded, but the calling
    // test goes on.
    void GoTo(const std::string& code) { ASSERT_TRUE(cds->Locate("CODE", code)); }
};

TEST(QvSearchTest, SearchRules) {
    struct {
        const char* name;
        const char* start;
        const char* field;
        const char* text;
        // When true, the search starts at the first record (or the last, going backward) and
        // includes it. When false, it starts at the record next to the cursor, so the current
        // record is never tested.
        bool fromBeginning;
        TSearchDirection direction;
        bool whole, caseSensitive;
        const char* expected;   // where the cursor is afterwards
        // A failed search leaves the cursor where it started. For example, "nothing" searched from
        // R3 ends on R3.
        bool found;
    } cases[] = {
        {"partial, case-blind: xABy holds ab", "R6", "NAME", "ab", true, TSearchDirection::sdForward, false, false, "R1", true},
        {"from the cursor skips the current record", "R1", "NAME", "ab", false, TSearchDirection::sdForward, false, false, "R2", true},
        {"whole value: trailing blanks do not count", "R1", "NAME", "AB", false, TSearchDirection::sdForward, true, true, "R2", true},
        {"whole value, case-blind: ab equals AB", "R2", "NAME", "AB", false, TSearchDirection::sdForward, true, false, "R3", true},
        {"whole value rejects xABy and Abc", "R3", "NAME", "ab", false, TSearchDirection::sdForward, true, false, "R3", false},
        {"case-sensitive partial", "R1", "NAME", "Ab", false, TSearchDirection::sdForward, false, true, "R5", true},
        {"case-blind beyond ASCII", "R1", "NAME", "ÄPF", false, TSearchDirection::sdForward, false, false, "R4", true},
        {"backward from the cursor", "R5", "NAME", "ab", false, TSearchDirection::sdBackward, false, false, "R3", true},
        {"backward from the beginning starts at the last", "R1", "NAME", "b", true, TSearchDirection::sdBackward, true, false, "R6", true},
        {"forward on the last record: no wrap-around", "R6", "NAME", "ab", false, TSearchDirection::sdForward, false, false, "R6", false},
        {"backward on the first record: no wrap-around", "R1", "NAME", "b", false, TSearchDirection::sdBackward, false, false, "R1", false},
        {"not found returns to the start", "R3", "NAME", "nothing", false, TSearchDirection::sdForward, false, false, "R3", false},
        {"the column after a hidden field", "R1", "MEMO", "AB", false, TSearchDirection::sdForward, true, true, "R4", true},
    };
    // One page serves every case, and each case sets its own start with GoTo. Cases that reach the
    // end of the data stop there: forward from R6 or backward from R1 finds nothing.
    TSearchPage page;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        page.GoTo(c.start);
        // Worked example for "case-sensitive partial": from R1 forward, "AB   ", "ab" and "äpfel"
        // hold no "Ab", and "Abc" does, so the cursor lands on R5. For "the column after a hidden
        // field": from R1, MEMO "zz" and "" fail, and R4's "AB" matches whole and case-sensitive.
        EXPECT_EQ(c.found, TqvSearchDialog::Search(*page.grid, c.field, c.text, c.fromBeginning, c.direction, c.whole,
                                                   c.caseSensitive));
        EXPECT_EQ(c.expected, page.Code());
        // This is checked after every case, found or not. The search has to re-enable the
        // dataset's controls on each path it takes.
        EXPECT_FALSE(page.cds->ControlsDisabled());
    }
}

TEST(QvSearchTest, PendingEditIsPostedAndUnknownFieldRaises) {
    TSearchPage page;
    // The dataset is left in edit state on R1 with NAME changed but not posted. The search must
    // post it first, which is why the whole-value, case-blind "zzab" matches R1.
    page.cds->Edit();
    page.cds->FieldByName("NAME")->SetAsString("zzAB");
    EXPECT_TRUE(TqvSearchDialog::Search(*page.grid, "NAME", "zzab", true, TSearchDirection::sdForward, true, false));
    EXPECT_EQ("R1", page.Code()) << "the edit was posted first";
    EXPECT_EQ(TDataSetState::dsBrowse, page.cds->State());
    // An unknown field name throws. The controls must still be enabled after the exception.
    EXPECT_ANY_THROW(TqvSearchDialog::Search(*page.grid, "NOPE", "x", true, TSearchDirection::sdForward, false, false));
    EXPECT_FALSE(page.cds->ControlsDisabled());
}

TEST(QvSearchTest, ExecuteWithoutActiveDataSetRaises) {
    TSearchPage page;
    // A dialog with no owner and no grid. Execute throws ESearchError before any window is shown.
    TqvSearchDialog lone(nullptr);
    EXPECT_THROW(lone.Execute(), ESearchError) << "no grid";
    // Closing the dataset makes it inactive while the grid and data source stay set. The refusal's
    // message text is checked word for word.
    page.cds->Close();
    try {
        page.search->Execute();
        FAIL() << "an inactive dataset is refused";
    } catch (const ESearchError& e) {
        EXPECT_STREQ("DataSource does not reference an active DataSet", e.what());
    }
}

TEST(QvSearchTest, FieldListOrderAndHiddenFields) {
    struct {
        const char* name;
        TSearchSortFields sort;
        std::vector<std::string> labels, names;
    } cases[] = {
        {"by name (label order)", TSearchSortFields::sfSortByFieldName, {"名称", "备注", "编号"}, {"NAME", "MEMO", "CODE"}},
        {"by number (dataset order)", TSearchSortFields::sfSortByFieldNo, {"编号", "名称", "备注"}, {"CODE", "NAME", "MEMO"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSearchPage page;
        // The sort option is set before Execute, because the dialog fills its field list when it
        // opens.
        page.search->SetSortFields(c.sort);
        std::vector<std::string> labels;
        // The answerer takes its steps in order as forms come up. Then runs a callback on the
        // form, and Click presses the button of that name.
        TDialogAnswerer answer;
        answer.Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            // The combo box holds the display labels, and FieldNames gives the field names in the
            // same order. That makes three entries, since hidden NOTE is left out.
            for (int i = 0; i < dlg.cbbFields->Items()->Count(); ++i) labels.push_back(dlg.cbbFields->Items()->Strings(i));
            EXPECT_EQ(c.names, dlg.FieldNames());
            EXPECT_EQ(0, dlg.cbbFields->ItemIndex()) << "the first is selected";
        }).Click("btnClose");
        page.search->Execute();
        // Labels compare by their UTF-8 bytes; the expected order follows them.
        std::vector<std::string> expected = c.labels;
        // By name, the labels are expected in byte order. The field names follow the labels: NAME,
        // MEMO, CODE. By number, the dataset's order is kept with NOTE skipped.
        if (c.sort == TSearchSortFields::sfSortByFieldName) std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, labels);
    }
}

TEST(QvSearchTest, DialogStartsFromPropertiesAndKeepsTheText) {
    TSearchPage page;
    // These properties are set before Execute, and the dialog takes its starting state from them
    // when it opens.
    page.search->SetCaption("找");
    page.search->SetCaseSensitive(true);
    page.search->SetDirection(TSearchDirection::sdBackward);
    page.search->SetOrigin(TSearchOrigin::soFromBeginning);
    TDialogAnswerer answer;
    answer.Then([&](TCustomForm& f) {
        auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
        EXPECT_EQ("找", dlg.Caption());
        EXPECT_TRUE(dlg.chkCase->Checked());
        // Whole-value matching was never set, so its box starts unchecked.
        EXPECT_FALSE(dlg.chkWholeWords->Checked());
        EXPECT_TRUE(dlg.rbBackward->Checked());
        EXPECT_TRUE(dlg.rbBeginning->Checked());
        EXPECT_EQ(dlg.cbbText, dlg.ActiveControl());
        // On the first run there is no earlier text, so the box starts empty and holds the focus.
        EXPECT_EQ("", dlg.cbbText->Text());
        TypeText(dlg, "abc");
        dlg.chkCase->SetChecked(false);   // not written back
    }).Click("btnClose");
    page.search->Execute();
    // After closing, the typed text is copied back to SearchText, while CaseSensitive stays true
    // despite the unchecked box.
    EXPECT_EQ("abc", page.search->SearchText());
    EXPECT_TRUE(page.search->CaseSensitive());
    // Dialog() is null once Execute returns, so the window is not kept between runs.
    EXPECT_EQ(nullptr, page.search->Dialog());

    // The second run opens with the text kept from the first.
    answer.Then([&](TCustomForm& f) {
        EXPECT_EQ("abc", dynamic_cast<TfrmSearchDlg&>(f).cbbText->Text());
        PressKey(f, kEscape);   // Escape closes
    });
    page.search->Execute();
    // Execute returned with no steps left, which shows that Escape alone closed the dialog.
    EXPECT_EQ(0u, answer.Pending());
}

TEST(QvSearchTest, NextFromBeginningSwitchesToCursorAndEnterSearches) {
    TSearchPage page;
    page.GoTo("R4");
    // The origin is "from the beginning" while the cursor sits on R4, so the first find ignores
    // the cursor and stops at R1.
    page.search->SetOrigin(TSearchOrigin::soFromBeginning);
    std::vector<std::string> visited;
    bool afterFired = false;
    page.search->AfterSearch = [&](TqvSearchDialog*, TfrmSearchDlg*, bool&) { afterFired = true; };
    TDialogAnswerer answer;
    answer.Then([&](TCustomForm& f) {
        auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
        ASSERT_TRUE(dlg.SelectField("NAME"));
        TypeText(dlg, "ab");
        PressKey(dlg, kEnter);   // Enter in the text box is Next
        visited.push_back(page.Code());
        // After a find from the beginning, the dialog switches its origin to the cursor. The next
        // Next therefore continues past R1 and finds R2.
        EXPECT_FALSE(dlg.rbBeginning->Checked());
        EXPECT_TRUE(dlg.rbCursor->Checked());
        EXPECT_FALSE(afterFired) << "a find from the beginning ends the Next";
        Click(*dlg.btnNext);   // continues from the found record
        visited.push_back(page.Code());
        // Only this second Next, made from the cursor, fires AfterSearch.
        EXPECT_TRUE(afterFired);
    }).Click("btnClose");
    page.search->Execute();
    EXPECT_EQ((std::vector<std::string>{"R1", "R2"}), visited);
}

TEST(QvSearchTest, MessagesOfTheComponentAndOfTheWindow) {
    TSearchPage page;
    page.GoTo("R6");
    TDialogAnswerer answer;
    // Next with an empty text brings up a message box, which the following Click("OK") answers.
    answer.Then([&](TCustomForm& f) { Click(*dynamic_cast<TfrmSearchDlg&>(f).btnNext); })   // blank text
        .Click("OK")
        .Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            dlg.cbbText->SetFocus();
            TypeText(dlg, "ab");
            Click(*dlg.btnNext);   // on the last record: nothing follows
        })
        .Click("OK")
        .Click("btnClose");
    page.search->Execute();
    // Shown has one entry per step, in the order dialog, blank-text message, dialog, not-found
    // message, dialog. Entries 1 and 3 are the message boxes.
    ASSERT_EQ(5u, answer.Shown().size());
    EXPECT_EQ("The search string cannot be blank.", answer.Shown()[1].Text);
    EXPECT_EQ("Search string \"ab\" not found", answer.Shown()[3].Text);
    // The failed search from the last record leaves the cursor on R6.
    EXPECT_EQ("R6", page.Code());

    // Without messages of its own, the window's handlers report: a blank text is
    // refused before anything happens, a failed search gets the window's text.
    TQvUserIntl intl(nullptr);
    // After this the search object's Messages return the intl's texts, as the reported strings
    // below show.
    SetupRecordWindowSearch(*page.search, intl);
    std::vector<std::string> reported;
    // Throwing EAbort on a blank text stops the search before it runs. The component then shows no
    // message box of its own.
    page.search->BeforeSearch = [&](TqvSearchDialog* s, TfrmSearchDlg* d) {
        if (d->cbbText->Text().empty()) {
            reported.push_back(s->Messages()->SearchedTextBlank());
            throw EAbort("");
        }
    };
    // AfterSearch gets the outcome through found and reports only a failure.
    page.search->AfterSearch = [&](TqvSearchDialog* s, TfrmSearchDlg* d, bool& found) {
        if (!found) reported.push_back(s->Messages()->NotFoundText(d->cbbText->Text()));
    };
    answer.Then([&](TCustomForm& f) {
        auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
        // The text box would otherwise open with "ab" from the previous run, so it is emptied by
        // hand.
        dlg.cbbText->SetText("");
        Click(*dlg.btnNext);
        dlg.cbbText->SetFocus();
        TypeText(dlg, "nothing");
        Click(*dlg.btnNext);
    }).Click("btnClose");
    page.search->Execute();
    EXPECT_EQ((std::vector<std::string>{"查找的值不可为空。", "\"nothing\"没有找到"}), reported);
    // The earlier five entries plus this run's two steps make seven. Any message box would have
    // added more.
    EXPECT_EQ(7u, answer.Shown().size()) << "no message boxes of the component";
}

TEST(QvSearchTest, RecordWindowTextsAndFieldSelection) {
    TSearchPage page;
    TQvUserIntl intl(page.form.get());
    SetupRecordWindowSearch(*page.search, intl);
    // The grid's selected field is set before Execute, and OnInitDialog copies it into the dialog
    // when the window opens.
    page.grid->SetSelectedField(page.cds->FieldByName("MEMO"));
    page.search->OnInitDialog = [&](TqvSearchDialog*, TfrmSearchDlg* d) {
        d->SelectField(page.grid->SelectedField()->FieldName());
    };
    // Choosing a field in the dialog moves the grid's selection through this handler, which the
    // check after ChooseItem relies on.
    page.search->OnSelectField = [&](TqvSearchDialog*, TfrmSearchDlg*, const std::string& name, const std::string&) {
        page.grid->SetSelectedField(page.cds->FieldByName(name));
    };
    TDialogAnswerer answer;
    answer.Then([&](TCustomForm& f) {
        auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
        EXPECT_EQ("快速定位", dlg.Caption());
        EXPECT_EQ("宋体", dlg.Font()->Name());
        EXPECT_EQ("关闭(&O)", dlg.btnClose->Caption());
        EXPECT_EQ("查找的值(&T)", dlg.lblText->Caption());
        EXPECT_EQ("从头开始查找(&E)", dlg.rbBeginning->Caption());
        EXPECT_EQ("区域", dlg.grpOrigin->Caption());
        EXPECT_EQ("MEMO", dlg.SelectedFieldName()) << "starts at the grid's selected field";
        // The item height is one of the values SetupRecordWindowSearch gives the dialog.
        EXPECT_EQ(15, dlg.cbbFields->ItemHeight());
        // Choosing item 0 fires OnSelectField with the first field of the list, whichever that is.
        dlg.cbbFields->ChooseItem(0);
        EXPECT_EQ(dlg.FieldNames()[0], page.grid->SelectedField()->FieldName());
    }).Click("btnClose");
    page.search->Execute();
}

// The record window's find command: Ctrl+F on a menu item whose parent menu
// decides, when it opens, whether the focus is in a grid.
TEST(QvSearchTest, CtrlFOnlyFromTheGrid) {
    TSearchPage page;
    TQvUserIntl intl(page.form.get());
    SetupRecordWindowSearch(*page.search, intl);
    // The menu and its items are owned by the form, so they are freed with it.
    auto* menu = new TMainMenu(page.form.get());
    auto* functions = new TMenuItem(page.form.get());
    auto* mnSearch = new TMenuItem(page.form.get());
    functions->SetCaption("功能");
    mnSearch->SetCaption("快速定位(&F)");
    mnSearch->SetShortCut(ShortCut(kKeyF, TShiftState{TShiftStateItem::ssCtrl}));
    menu->Items()->Add(functions);
    functions->Add(mnSearch);
    page.form->SetMenu(menu);
    int runs = 0;
    // Clicking the parent item stands for opening the menu. The find item is enabled only when the
    // active control belongs to a grid.
    functions->OnClick = [&](TObject*) { mnSearch->SetEnabled(GridOfControl(page.form->ActiveControl()) != nullptr); };
    mnSearch->OnClick = [&](TObject*) {
        // Each run points the search at the grid of the focused control before executing.
        page.search->SetSearchGrid(GridOfControl(page.form->ActiveControl()));
        ++runs;
        page.search->Execute();
    };
    TDialogAnswerer answer;
    // There is one step, enough for the single run expected.
    answer.Click("btnClose");

    page.edit->SetFocus();
    functions->Click();
    EXPECT_FALSE(mnSearch->Enabled());
    // With the item disabled, Ctrl+F runs nothing, so runs stays at 0.
    PressKey(*page.form, kKeyF, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(0, runs);

    page.grid->SetFocus();
    functions->Click();
    EXPECT_TRUE(mnSearch->Enabled());
    PressKey(*page.form, kKeyF, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(1, runs);
    // The one step was used, so the dialog was shown exactly once.
    EXPECT_EQ(0u, answer.Pending());
}

TEST(QvSearchTest, TextSetsAssignAndCopy) {
    TQvUserIntl a(nullptr), b(nullptr);
    // The temporary dialog is destroyed at the end of this statement. Only the texts written into
    // a are used after it.
    SetupRecordWindowSearch(*std::make_unique<TqvSearchDialog>(nullptr), a);
    // Assign copies a's font, messages and dialog texts into b.
    b.Assign(&a);
    EXPECT_EQ("宋体", b.DialogFont()->Name());
    EXPECT_EQ("\"%s\"没有找到", b.UserMessages()->SearchedTextNotFound());
    EXPECT_EQ("向上(&B)", b.UserDialogInfo()->Text("RbBackward"));
    TQvUserMessages m;
    // SetUserMessages copies m's values, the default English texts, into b's own messages object
    // instead of keeping the pointer.
    b.SetUserMessages(&m);
    EXPECT_EQ("The search string cannot be blank.", b.UserMessages()->SearchedTextBlank());
    EXPECT_NE(&m, b.UserMessages()) << "copied, not taken over";
}

// Language files set the dialog's texts through property paths.
TEST(QvSearchTest, DialogTextsArePublishedProperties) {
    TQvUserIntl owner(nullptr);
    TQvUserIntl* intl = &owner;
    // Entries lists every dialog text property. Each one is written through its property path and
    // read back both by path and through Text.
    for (const TQvUserDialogInfo::TEntry& entry : TQvUserDialogInfo::Entries()) {
        SCOPED_TRACE(entry.Property);
        const std::string path = std::string("UserDialogInfo.") + entry.Property;
        // The path has the form "UserDialogInfo.<property>", the form a language file uses.
        SetPropValueByPath(intl, path, Variant(std::string("text of ") + entry.Property));
        EXPECT_EQ(GetPropValueByPath(intl, path).AsString(), std::string("text of ") + entry.Property);
        EXPECT_EQ(intl->UserDialogInfo()->Text(entry.Property), std::string("text of ") + entry.Property);
    }
}

}  // namespace
