// The query dialog of a program window against the work center and the
// in-process application server over the SQLite demonstration data, by keys and
// clicks: queries on both pages reload the main dataset with exactly the
// matching rows, and schemes are saved, renamed, reopened and deleted.
#include "src/query/QvQBEForm.h"

#include <gtest/gtest.h>

#include "platform/core/Automation.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Grid.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ToolBar.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/StringAlignGrid.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/controls/ExtPage.h"
#include "src/query/ChkList.h"
#include "src/query/FArray.h"
#include "src/query/QBERunner.h"
#include "tests/src/forms/ClientInstallation.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/src/query/QueryFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// Each test installs a client in a temporary directory, opens program TOVI58 over main table
// AJSMB, and drives its query dialog through a TQBERunner. Subclasses change the interface code
// page before SetUp writes the client settings.
class QueryDialogTest : public ::testing::Test, protected TClientInstallation {
protected:
    // This is written into VelmoraC.ini during SetUp, so derived fixtures set it in their
    // constructors, which run before SetUp.
    std::string uiCodePage = "936";
    TFormPtr<TfrmProgram> window;
    std::unique_ptr<TQBERunner> runner;
    // Counts the runner's Changed events, which fire on save and on delete but not on rename.
    int menuRebuilds = 0;
    // Each rename is recorded as "from>to".
    std::vector<std::string> renames;

    void SetUp() override {
        // The registry file points ClientPath at the client directory, where the next file places
        // the client settings and server address.
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=" + uiCodePage +
                                                        "\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        RegisterWorkCenterServices({});
        WorkCenterLink().SetLogin({});
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::program;
        window = MakeForm<TfrmProgram>("frmTOVI58");
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", Variant("DS"));
        workCenter.Set("CompanyID", Variant("DEMO"));
        workCenter.Set("DatabaseName", Variant("DEMO"));
        window->Brokers()->WorkCenter = workCenter;
        // OpenProgram takes the login as an array (user, company, database, a number and a context
        // string) and must succeed before the data module can be used.
        ASSERT_TRUE(window->OpenProgram(Variant::ArrayOf({"DS", "DEMO", "DEMO", 4711, "ctx"})));
        TdmBase& dm = *window->Data();
        ASSERT_EQ(dm.MainTable, "AJSMB");
        TQBESchemeEvents events;
        events.Changed = [this] { ++menuRebuilds; };
        events.Renamed = [this](const std::string& from, const std::string& to) { renames.push_back(from + ">" + to); };
        // The runner owns the query dialog and reports scheme changes through the events wired
        // above.
        runner = std::make_unique<TQBERunner>(*window, dm, events);
        window->Show();
    }

    // One test replaces the window's value pick dialog; it is restored here for every test.
    void TearDown() override { UninstallValuePickDialog(); }

    TQBEForm& Dialog() const { return runner->Dialog(); }
    // Reloads the main dataset as the window does; the MB002 codes it then holds.
    std::vector<std::string> Reload(const TQBERun& run) {
        TClientDataSet* main = window->Data()->cdsMain;
        main->Close();
        // The request has to be set while the dataset is closed, so that the following Open
        // fetches with the new where and order texts.
        main->DataRequest(Variant::ArrayOf({run.Where, run.Order}));
        main->Open();
        std::vector<std::string> codes;
        for (main->First(); !main->Eof(); main->Next()) codes.push_back(main->FieldByName("MB002")->AsString());
        return codes;
    }
    // A run that asks for K502 alone by the grid page, and what it reloads.
    void ExpectOnlyK502(const TQBERun& run) {
        ASSERT_TRUE(run.Accepted);
        // The grid page puts blanks around each condition it builds.
        EXPECT_EQ(run.Where, " (AJSMB.MB002 = 'K502' ) ");
        EXPECT_EQ(Reload(run), std::vector<std::string>{"K502"});
    }
    static void ShowPage(TQBEForm& form, TTabSheet* page) {
        // DeliverInput makes the page change run the same handlers that a user's click would.
        DeliverInput([&] { form.ExtPageControl1->ChangeActivePage(page); });
    }
    // In the grid's first row, as the user does: opens the field cell's pick
    // list and chooses the line of field `name`. The line chosen, or "" when
    // the list has none for the field.
    static std::string ChooseGridField(TQBEForm& form, const std::string& name) {
        TStringAlignGrid& g = *form.sg1;
        g.SetFocus();
        // Row 1, column 0 is the field cell whose pick list holds lines of the form
        // "label\tfield".
        g.MoveTo(0, 1);
        const TStrings& fields = *g.PickListOf(0, 1);
        for (int i = 0; i < fields.Count(); ++i)
            if (fields.Strings(i).ends_with("\t" + name)) {
                DeliverInput([&] { g.AlignEditor()->ChooseItem(i); });
                return fields.Strings(i);
            }
        return {};
    }
    // On the advanced page: field, operator, typed value, then 添加.
    static void AddLine(TQBEForm& form, const std::string& field, int op, const std::string& value) {
        // The field is looked up by name in the model's field box, because the combo box shows
        // labels. op is an index into the operator box: 0 gives "=" and 6 gives "like 'value%'",
        // as later tests show.
        DeliverInput([&] { form.Advanced.cboField->ChooseItem(FieldBoxIndex(form.Model().FieldBox(), field)); });
        DeliverInput([&] { form.Advanced.CbOperator->ChooseItem(op); });
        form.Advanced.cboValue->SetFocus();
        TypeText(form, value);
        ClickNamed(form, "BbAssign");
    }
};

TEST_F(QueryDialogTest, TheDialogIsPreparedWithTheKeysAndTheProgramsFields) {
    TQBEForm& q = Dialog();
    EXPECT_EQ(q.Caption(), "设置查询条件");
    EXPECT_EQ(q.sg1->Cells(0, 0), "查询字段");
    // The key fields MB001 and MB002 fill the first two rows, and the cursor waits in the value
    // cell of row 1.
    EXPECT_EQ(q.sg1->Cells(0, 1), window->Data()->cdsMain->FieldByName("MB001")->DisplayLabel());
    EXPECT_EQ(q.sg1->Cells(0, 2), window->Data()->cdsMain->FieldByName("MB002")->DisplayLabel());
    EXPECT_EQ(q.sg1->Col(), 2);
    EXPECT_EQ(q.sg1->Row(), 1);
    EXPECT_EQ(q.sg1->Cells(1, 1), "等于");
    EXPECT_FALSE(q.Panel2->Visible()) << "SQLite's dialect has no record limit";
    // 33 pixels less than 443, matching the record-limit panel hidden on the line above.
    EXPECT_EQ(q.ClientHeight(), 443 - 33);
    // 500 before the first run; AGridQueryReloadsTheMatchingRows shows 1000 once a run has read
    // the company setting.
    EXPECT_EQ(q.GetTopRows(), 500);
    EXPECT_GE(FieldBoxIndex(q.Model().FieldBox(), "MB003"), 0);
    EXPECT_EQ(q.Advanced.CbOperator->Items()->Count(), 9);
    // The sort source list offers the same fields as the advanced field box.
    EXPECT_EQ(q.ListBox1->Items()->Count(), q.Advanced.cboField->Items()->Count());
    EXPECT_EQ(q.lstCondition->ItemCount(), 0) << "DS has no schemes yet";
}

// The same dialog with the English interface and the shipped English files.
class EnglishQueryDialogTest : public QueryDialogTest {
protected:
    EnglishQueryDialogTest() {
        // The English files are copied into client/MultiLanguage here, before SetUp opens the
        // program, so the dialog loads its texts from them.
        uiCodePage = "437";
        std::filesystem::create_directories(dir.File("client/MultiLanguage"));
        std::filesystem::copy(VELMORA_SOURCE_DIR "/data/MultiLanguage/ENG", dir.File("client/MultiLanguage/ENG"),
                              std::filesystem::copy_options::recursive);
    }
};

// A row added by the Down key and the operator boxes speak the language of the
// operator table: a row that said "等于" would match no English operator and
// drop out of the query.
TEST_F(EnglishQueryDialogTest, NewRowsAndOperatorBoxesOfferTheLanguagesOperators) {
    TQBEForm& q = Dialog();
    EXPECT_EQ(q.sg1->Cells(1, 1), "Equals");
    ASSERT_EQ(q.Advanced.CbOperator->Items()->Count(), 9);
    EXPECT_EQ(q.Advanced.CbOperator->Items()->Strings(0), "Equals");
    EXPECT_EQ(q.Detail.CbOperator->Items()->Strings(8), "Contains");

    TDialogAnswerer answerer;
    answerer.Then([this](TCustomForm& form) {
        auto& dialog = static_cast<TQBEForm&>(form);
        EXPECT_EQ(dialog.Caption(), "Set Query Conditions");
        TStringAlignGrid& g = *dialog.sg1;
        g.SetFocus();
        g.MoveTo(0, 2);
        // Down on the last filled row adds row 3 with the language's default operator.
        PressKey(form, VK_DOWN);
        ASSERT_EQ(g.RowCount(), 4);
        EXPECT_EQ(g.Cells(1, 3), "Equals");
        // Typing the label into the field cell chooses MB002 for the new row.
        TypeText(form, window->Data()->cdsMain->FieldByName("MB002")->DisplayLabel());
        g.MoveTo(2, 3);
        TypeText(form, "K502");
        PressKey(form, VK_RETURN);
        ClickNamed(form, "BBOK");
    });
    ExpectOnlyK502(runner->Run());
}

TEST_F(QueryDialogTest, AGridQueryReloadsTheMatchingRows) {
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        q.sg1->SetFocus();
        // With the cursor starting on the value cell of row 1, Down lands on row 2's value cell,
        // which is what the typed text replaces.
        PressKey(form, VK_DOWN);   // row 2, the document type
        TypeText(form, "K502");
        PressKey(form, VK_RETURN);
        ClickNamed(form, "BBOK");
    });
    const TQBERun run = runner->Run();
    ASSERT_TRUE(run.Accepted);
    EXPECT_EQ(run.Where, " (AJSMB.MB002 = 'K502' ) ");
    EXPECT_EQ(run.Order, "MB001,MB002") << "no sort chosen: the key list";
    EXPECT_EQ(Reload(run), std::vector<std::string>{"K502"});
    // The top-row limit comes from the company setting once a run has taken place.
    EXPECT_EQ(Dialog().GetTopRows(), 1000) << "SYS151 of the demonstration company";

    // A hostile value stays inside its literal and matches nothing.
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        q.sg1->SetFocus();
        q.sg1->MoveTo(2, 2);
        // Each quote in the value is doubled, so the whole text stays one string literal.
        TypeText(form, "x' OR '1'='1");
        PressKey(form, VK_RETURN);
        ClickNamed(form, "BBOK");
    });
    const TQBERun hostile = runner->Run();
    EXPECT_EQ(hostile.Where, " (AJSMB.MB002 = 'x'' OR ''1''=''1' ) ") << "typing replaces the cell's text";
    EXPECT_TRUE(Reload(hostile).empty());
}

TEST_F(QueryDialogTest, GridKeysAddRemoveAndClearRows) {
    TQBEForm& q = Dialog();
    q.Show();
    TStringAlignGrid& g = *q.sg1;
    g.SetFocus();
    g.MoveTo(0, 2);
    PressKey(q, VK_DOWN);
    // Down on the last filled row, row 2, adds row 3 and moves the cursor to it.
    ASSERT_EQ(g.RowCount(), 4) << "a new row below the last filled one";
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Cells(1, 3), "等于");
    EXPECT_EQ(g.Cells(3, 3), "AND");
    PressKey(q, VK_DOWN);
    // Down on the new, still empty row removes it again instead of adding another.
    EXPECT_EQ(g.RowCount(), 3) << "the empty row goes first; no row is added";
    g.MoveTo(0, 1);
    // Ctrl+Delete deletes the current row, so MB002 moves up into row 1.
    PressKey(q, VK_DELETE, {TShiftStateItem::ssCtrl});
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(0, 1), window->Data()->cdsMain->FieldByName("MB002")->DisplayLabel());
    PressKey(q, VK_DELETE, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(g.RowCount(), 2) << "the only row is cleared, not deleted";
    EXPECT_EQ(g.Cells(0, 1), "");
    PressKey(q, VK_DOWN);
    EXPECT_EQ(g.RowCount(), 2) << "no row below a row without a field";

    // Enter in the last column of a complete last row goes on in a new row.
    g.SetCells(0, 1, window->Data()->cdsMain->FieldByName("MB001")->DisplayLabel());
    g.MoveTo(3, 1);
    PressKey(q, VK_RETURN);
    ASSERT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.Cells(1, 2), "等于");
    q.Hide();
}

TEST_F(QueryDialogTest, TheSchemeListSwitchesItsView) {
    TQBEForm& q = Dialog();
    EXPECT_TRUE(q.N7->Checked());
    // Starting from the icon view, each click of ToolButton1 moves to the next view in this order
    // and wraps back to icons.
    const TViewStyle order[] = {TViewStyle::vsSmallIcon, TViewStyle::vsList, TViewStyle::vsReport, TViewStyle::vsIcon};
    for (TViewStyle view : order) {
        q.ToolButton1->Click();
        EXPECT_EQ(q.lstCondition->ViewStyle(), view);
    }
    // The report view menu item sets the view and moves the check mark to itself.
    q.N10->Click();
    EXPECT_EQ(q.lstCondition->ViewStyle(), TViewStyle::vsReport);
    EXPECT_TRUE(q.N10->Checked());
    EXPECT_FALSE(q.N7->Checked());
    ASSERT_EQ(q.lstCondition->Columns()->Count(), 2);
    EXPECT_EQ(q.lstCondition->Columns()->Items(0)->Caption(), q.MessageLine(kQBENameColumn));
    // The data module's year-month handler reads year-months for the grid.
    EXPECT_EQ(q.Formats()->YMText("2024/3"), "202403");
    EXPECT_EQ(q.Formats()->YMText("x"), "");
}

TEST_F(QueryDialogTest, AnAdvancedSchemeComesBackWithItsSortEntriesAndAnExistingNameIsReplacedOnlyWhenAsked) {
    TDialogAnswerer answerer;
    // Each call queues one answer for the scheme name dialog: type the name, then confirm.
    const auto save = [&](const std::string& name) {
        answerer.Then([name](TCustomForm& dialog) {
            Find<TEdit>(dialog, "edConName")->SetFocus();
            TypeText(dialog, name);
            ClickNamed(dialog, "btnOk");
        });
    };
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        ShowPage(q, q.Advanced.Page);
        AddLine(q, "MB003", 0, "9101");
        q.ListBox1->ClearSelection();
        q.ListBox1->SetSelected(FieldBoxIndex(q.Model().FieldBox(), "MB002"), true);
        ClickNamed(q, "SpeedButton1");
        // Checking the entry makes MB002 sort descending.
        q.ListBox2->SetChecked(0, true);
        ClickNamed(q, "btnInsert");
        // The second insert uses the name that the first one saved.
        ClickNamed(q, "btnInsert");   // the same name again
        ClickNamed(q, "btnInsert");
        // Emptied, then opened again from the list.
        ClickNamed(q, "BBClear");
        // The sort list is emptied too, so the entry checked after btnOpen can only have come from
        // the saved scheme.
        q.ListBox2->Items()->Clear();
        q.lstCondition->SetSelected(q.lstCondition->Items(0));
        ClickNamed(q, "btnOpen");
        ClickNamed(q, "BBOK");
    });
    save("借方方案");
    save("借方方案");
    // The queued answers follow the three inserts: the first saves; the second is asked whether to
    // replace, Cancel returns to the name dialog, and btnCancel abandons it; the third replaces
    // after OK.
    answerer.Click("Cancel");   // keep the old one: back to the name
    answerer.Click("btnCancel");
    save("借方方案");
    answerer.Click("OK");       // replace it
    const TQBERun run = runner->Run();
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(Dialog().Advanced.Memo->Text(), "(AJSMB.MB003 = '9101')");
    ASSERT_EQ(Dialog().ListBox2->Items()->Count(), 1);
    EXPECT_TRUE(Dialog().ListBox2->Items()->Strings(0).ends_with("\tMB002"));
    EXPECT_TRUE(Dialog().ListBox2->Checked(0));
    EXPECT_EQ(run.Order, "AJSMB.MB002 desc");
    EXPECT_EQ(Reload(run), (std::vector<std::string>{"K503", "K501"}));
    EXPECT_EQ(runner->SchemeNames(), std::vector<std::string>{"借方方案"});
    // The abandoned second save raises no Changed event.
    EXPECT_EQ(menuRebuilds, 2) << "saved twice";
}

TEST_F(QueryDialogTest, GridValuesAreCheckedByTheirFieldAndEscapeCancels) {
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        TStringAlignGrid& g = *q.sg1;
        ASSERT_FALSE(ChooseGridField(q, "CREATE_DATE").empty());
        // The value cell of a date field gets the data module's date mask.
        EXPECT_EQ(g.EditMaskOf(2, 1), "9999/99/99;1; ") << "the date mask of date order 1";
        g.MoveTo(2, 1);
        TypeText(form, "20241345");
        // The bad date raises a message, answered by the queued OK, and the editor stays open on
        // the value cell.
        PressKey(form, VK_RETURN);   // not a date: message 6, the editor stays
        EXPECT_EQ(g.Col(), 2);
        EXPECT_TRUE(g.EditorMode());
        g.AlignEditor()->SetText("2024/01/05");
        PressKey(form, VK_RETURN);
        EXPECT_EQ(g.Cells(2, 1), "2024/01/05");
        // Escape closes the dialog unaccepted, but the grid keeps its rows for the next run.
        PressKey(form, VK_ESCAPE);
    });
    answerer.Click("OK");
    EXPECT_FALSE(runner->Run().Accepted);
    ASSERT_EQ(answerer.Shown().size(), 2u);
    // Shown()[0] is the query dialog and Shown()[1] the message it raised.
    EXPECT_EQ(Trim(answerer.Shown()[1].Text), Dialog().MessageLine(kQBEBadDate));
    // OK now: the date compares with its eight digits (the first eight characters of the stored text).
    answerer.Then([](TCustomForm& form) { ClickNamed(form, "BBOK"); });
    const TQBERun run = runner->Run();
    // The stored text 2024/01/05 is compared as its eight digits.
    EXPECT_EQ(run.Where, " (AJSMB.CREATE_DATE = '20240105' ) ");
    EXPECT_EQ(Reload(run), (std::vector<std::string>{"K501", "K502"}));
}

TEST_F(QueryDialogTest, AMinusIsRefusedInANumericGridValueAndTakenInTheAdvancedValueBox) {
    TQBEForm& q = Dialog();
    q.Show();
    TStringAlignGrid& g = *q.sg1;
    g.SetFocus();
    g.MoveTo(0, 1);
    const TStrings& fields = *g.PickListOf(0, 1);
    int flag = -1;
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.Strings(i).ends_with("\tFLAG")) flag = i;
    ASSERT_GE(flag, 0);
    DeliverInput([&] { g.AlignEditor()->ChooseItem(flag); });
    g.MoveTo(2, 1);
    // The grid's numeric editor drops the minus and the letter and keeps one point.
    TypeText(q, "-5.5x");
    PressKey(q, VK_RETURN);
    EXPECT_EQ(g.Cells(2, 1), "5.5");

    ShowPage(q, q.Advanced.Page);
    DeliverInput([&] { q.Advanced.cboField->ChooseItem(FieldBoxIndex(q.Model().FieldBox(), "FLAG")); });
    q.Advanced.cboValue->SetFocus();
    // The advanced value box keeps a leading minus and only the first point; "-1.5.0x" gives
    // "-1.50".
    TypeText(q, "-1.5.0x");
    EXPECT_EQ(q.Advanced.cboValue->Text(), "-1.50") << "a second point and letters are dropped";
    q.Hide();
}

TEST_F(QueryDialogTest, ALongSortItemShowsItsTextInATooltip) {
    TQBEForm& q = Dialog();
    q.Show();
    ShowPage(q, q.Advanced.Page);
    // At 60 pixels the item's text is wider than the list box, so hovering over it shows the tip.
    q.ListBox1->SetWidth(60);
    MouseMove(*q.ListBox1, 10, 24 + 5);
    ASSERT_NE(q.ItemTip(), nullptr);
    EXPECT_TRUE(q.ItemTip()->Active());
    // The tip shows each tab of "label\tfield" as blanks.
    EXPECT_EQ(q.ItemTip()->Caption().find('\t'), std::string::npos) << "tabs shown as blanks";
    EXPECT_EQ(q.ItemTip()->Color(), 14548991);
    EXPECT_GE(q.ItemTip()->Width(), 60);
    // Moving the mouse off the list box hides the tip.
    MouseMove(*q.Advanced.Page, 500, 5);
    EXPECT_FALSE(q.ItemTip()->Active());
    q.ListBox1->SetWidth(400);
    MouseMove(*q.ListBox1, 10, 5);
    EXPECT_FALSE(q.ItemTip()->Active()) << "a text that fits needs no tooltip";
    q.Hide();
}

TEST_F(QueryDialogTest, AnAdvancedQueryReloadsTheMatchingRowsInItsOrder) {
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        ShowPage(q, q.Advanced.Page);
        // On the advanced page BBOK is the default button, so Enter confirms the dialog.
        EXPECT_TRUE(q.BBOK->Default()) << "Enter confirms on the advanced page";
        AddLine(q, "MB003", 6, "9101");
        EXPECT_TRUE(q.Advanced.rgLogic->Enabled());
        q.ListBox1->ClearSelection();
        q.ListBox1->SetSelected(FieldBoxIndex(q.Model().FieldBox(), "MB002"), true);
        ClickNamed(q, "SpeedButton1");
        q.ListBox2->SetFocus();
        q.ListBox2->SetItemIndex(0);
        // Space on the focused entry checks it, which makes the sort descending.
        PressKey(q, VK_SPACE);   // descending
        ClickNamed(q, "BBOK");
    });
    const TQBERun run = runner->Run();
    ASSERT_TRUE(run.Accepted);
    // Operator 6 builds a like comparison that matches values beginning with 9101.
    EXPECT_EQ(run.Where, "(AJSMB.MB003 like '9101%')");
    EXPECT_EQ(run.Order, "AJSMB.MB002 desc");
    EXPECT_EQ(Reload(run), (std::vector<std::string>{"K503", "K501"}));

    // An empty value adds nothing and says so.
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        // The first field is chosen, but with an empty value BbAssign shows a message instead of
        // adding a line.
        DeliverInput([&] { q.Advanced.cboField->ChooseItem(0); });
        ClickNamed(q, "BbAssign");
    });
    answerer.Click("OK");
    answerer.Then([](TCustomForm& form) { ClickNamed(form, "BBCancel"); });
    EXPECT_FALSE(runner->Run().Accepted);
    ASSERT_GE(answerer.Shown().size(), 3u);
    // Shown() holds every window of this test: the two query dialogs come first, then the message.
    EXPECT_EQ(Trim(answerer.Shown()[2].Text), Dialog().MessageLine(kQBEValueEmpty));
    // The condition from the first run stays, since the dialog keeps its text between runs.
    EXPECT_EQ(Dialog().Advanced.Memo->Text(), "(AJSMB.MB003 like '9101%')");
}

TEST_F(QueryDialogTest, ASchemeIsSavedRenamedReopenedFromTheMenuAndDeleted) {
    TDialogAnswerer answerer;
    // The grid page's query, saved as "单据K502".
    answerer.Then([](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        q.sg1->SetFocus();
        PressKey(form, VK_DOWN);
        TypeText(form, "K502");
        PressKey(form, VK_RETURN);
        // btnInsert opens the name dialog, and BBCancel then closes the query dialog unaccepted;
        // the saved scheme is kept.
        ClickNamed(form, "btnInsert");
        ClickNamed(form, "BBCancel");
    });
    // An empty name is refused with a message, which the queued OK answers, and the name dialog
    // opens again.
    answerer.Then([](TCustomForm& name) { ClickNamed(name, "btnOk"); });   // empty: refused
    answerer.Click("OK");
    answerer.Then([](TCustomForm& name) {
        Find<TEdit>(name, "edConName")->SetFocus();
        TypeText(name, "单据K502");
        ClickNamed(name, "btnOk");
    });
    EXPECT_FALSE(runner->Run().Accepted);
    EXPECT_EQ(answerer.Pending(), 0u);
    ASSERT_EQ(Dialog().lstCondition->ItemCount(), 1);
    EXPECT_EQ(Dialog().lstCondition->Items(0)->Caption(), "单据K502");
    EXPECT_EQ(runner->SchemeNames(), std::vector<std::string>{"单据K502"});
    // One Changed event for the single save.
    EXPECT_EQ(menuRebuilds, 1);

    // Renamed in place: to 21 characters refused, then to a name of its own.
    TListView& list = *Dialog().lstCondition;
    const auto rename = [&](const std::string& text) {
        ASSERT_TRUE(list.EditCaption(list.Items(0)));
        list.Editor()->SetText(text);
        list.EndEdit(true);
    };
    answerer.Click("OK");
    // The queued OK answers the refusal; 21 characters are over the allowed length.
    rename(std::string(21, 'x'));
    EXPECT_EQ(list.Items(0)->Caption(), "单据K502") << "refused: the caption stays";
    EXPECT_EQ(Trim(answerer.Shown().back().Text), Dialog().MessageLine(kQBENameTooLong));
    rename("单据K502");
    // A rename to the unchanged name raises no Renamed event.
    EXPECT_TRUE(renames.empty()) << "the same name calls nothing";
    rename("K502方案");
    EXPECT_EQ(list.Items(0)->Caption(), "K502方案");
    EXPECT_EQ(renames, std::vector<std::string>{"单据K502>K502方案"});
    EXPECT_EQ(runner->SchemeNames(), std::vector<std::string>{"K502方案"});

    // Reopened from the menu without the dialog: the same rows.
    Dialog().sg1->ClearRow(2);
    ExpectOnlyK502(runner->RunScheme("K502方案"));
    // An unknown name gives an unaccepted run.
    EXPECT_FALSE(runner->RunScheme("没有的方案").Accepted);

    // Deleted after the question.
    Dialog().LoadSchemes();
    Dialog().lstCondition->SetSelected(Dialog().lstCondition->Items(0));
    // The first DeleteScheme is answered No and keeps the scheme; the second, answered Yes,
    // removes it.
    answerer.Click("No").Click("Yes");
    Dialog().DeleteScheme();
    EXPECT_EQ(runner->SchemeNames().size(), 1u);
    Dialog().DeleteScheme();
    EXPECT_TRUE(runner->SchemeNames().empty());
    EXPECT_EQ(Dialog().lstCondition->ItemCount(), 0);
    // Renaming raised no Changed event, so the save and the delete make two.
    EXPECT_EQ(menuRebuilds, 2);
}

TEST_F(QueryDialogTest, PickFromListOffersTheValuesInTheValuePickDialog) {
    // From here on the window's PickFromList shows frmFArray; TearDown restores it.
    InstallValuePickDialog();
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& dialog) {
        // The dialog's caption is the program window's caption.
        EXPECT_EQ(dialog.Caption(), "设置分录性质-费用调整单[维尔摩拉演示公司]") << "the window's caption";
        auto* grid = Find<TStringGrid>(dialog, "StringGrid1");
        grid->SetFocus();
        // Row 1, column 1 is the description of the second code, so OK answers "汇总生成".
        grid->MoveTo(1, 1);
        ClickNamed(dialog, "btnOK");
    });
    std::string text = "1";
    window->PickFromList(Variant::ArrayOf({"1", "2"}), Variant::ArrayOf({"逐张生成", "汇总生成"}), text);
    EXPECT_EQ(text, "汇总生成");
    EXPECT_EQ(answerer.Shown().at(0).FormName, "frmFArray");
}

// A Big5 interface: the dialog converts its texts once, and the window prepares
// the query again afterwards (when it applies the rights and when it is shown).
class QueryDialogBig5Test : public QueryDialogTest {
protected:
    // Code page 950 is written by SetUp into the client settings.
    QueryDialogBig5Test() { uiCodePage = "950"; }
};

TEST_F(QueryDialogBig5Test, AFieldListBuiltAgainShowsTheLabelsAsReadAndAPickedLabelFindsItsField) {
    TdmBase& dm = *window->Data();
    dm.cdsMain->FieldByName("MB002")->SetDisplayLabel("單別");   // as the data module shows it under Big5
    // Prepare is called again after the label has changed, as the window does after its rights and
    // when it is shown, so the record infos take the new label.
    Dialog().Model().Prepare(dm.cdsMain, dm.MainTable, window->SqlType != 0, dm.ExtraColumns(), dm.KeyFields());
    const TRecordInfoList& infos = Dialog().Model().RecordInfos();
    std::string label;
    for (int i = 0; i < infos.Count(); ++i)
        if (infos.Names(i) == "MB002") label = infos.Info(i)->Label;
    ASSERT_EQ(label, "單別");

    TDialogAnswerer answerer;
    answerer.Then([&label](TCustomForm& form) {
        auto& q = static_cast<TQBEForm&>(form);
        TStringAlignGrid& g = *q.sg1;
        // The pick list line carries the label as the field holds it, and choosing that line must
        // still find MB002 for the query.
        EXPECT_EQ(ChooseGridField(q, "MB002"), label + "\tMB002") << "the list shows what the field's label shows";
        g.MoveTo(2, 1);
        TypeText(form, "K502");
        PressKey(form, VK_RETURN);
        ClickNamed(form, "BBOK");
    });
    ExpectOnlyK502(runner->Run());
}

}  // namespace
