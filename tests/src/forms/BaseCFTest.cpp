// The record-maintenance window against the work center and the in-process
// application server over the SQLite demonstration data, driven by keys and
// clicks: commands and their enabling, record-owner rights, required fields,
// cancel and close questions, deletes the server refuses and two windows over
// the same record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/classes/ComponentRef.h"
#include "platform/db/Field.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/PickWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/ToolBar.h"
#include "src/query/QvQBE.h"
#include "src/server/UserSettings.h"
#include "tests/src/forms/RecordWindows.h"
#include "tests/src/forms/MessageLog.h"
#include "tests/src/forms/SessionTest.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// The power data of the demonstration's ADMIN group: every command.
constexpr const char* kAllRights = "TOVI58,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY";

// Tests for the record-maintenance window, run against the demonstration data in the session that
// SetUp starts before each test. Open builds, hosts and shows a window over the three records
// K501, K502 and K503, with the first one current. StoredKeys reloads the main dataset from the
// server and returns its keys sorted. Panel reads status bar texts: panel 0 holds the edit state
// and panel 3 holds the position as "record/count". Dialogs are answered ahead of time through
// TDialogAnswerer, and TMessageLog collects the message codes that come up, so each answer must be
// queued before the key or call that asks.
class BaseCFTest : public SessionTest {
protected:
    void SetUp() override { StartSession(); }

    // A hosted window, shown, browsing the three demonstration records.
    TFormPtr<TfrmRecords> Open() {
        auto window = MakeForm<TfrmRecords>("frmTOVI58");
        // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT; a
        // failed open still hands back the window and the test fails later.
        EXPECT_TRUE(OpenHosted(*window, Variant::ArrayOf({"DS", "DEMO", "DEMO", 0, "ctx"})));
        window->Show();
        return window;
    }

    // The main table's record keys MB002 as the server has them now.
    static std::vector<std::string> StoredKeys(TfrmRecords& window) {
        // Reloading with the condition "All" replaces the dataset's contents with the server's
        // rows, ordered by MB001 then MB002, so the list reflects saves and refusals and not local
        // changes. It also moves the cursor, so callers Locate again afterwards.
        window.OpenMain(window.Main(), "All", "MB001,MB002");
        std::vector<std::string> keys;
        for (window.Main()->First(); !window.Main()->Eof(); window.Main()->Next())
            keys.push_back(window.Main()->FieldByName("MB002")->AsString());
        return keys;
    }

    // Panels are addressed by index; an index past the five panels would be out of range.
    static std::string Panel(TfrmBase& window, int index) { return window.Status->Panels()->Items(index)->Text(); }
};

// ---- the window definition ----

TEST_F(BaseCFTest, TheWindowCarriesItsToolBarMenuAndStatusBar) {
    auto window = Open();
    const std::vector<std::pair<std::string, std::string>> buttons = {
        {"btnAdd", "新增"},     {"btnQuery", "查询"},     {"btnEdit", "更改"},   {"btnDelete", "删除"},
        {"btnPrint", "打印"},   {"btnFirst", "第一个"},   {"btnPrior", "上一个"}, {"btnNext", "下一个"},
        {"btnLast", "最后一个"}, {"btnReFresh", "重取"}};
    // Each button's ImageIndex must match its position in the list above, so the first is 0 and
    // the tenth is 9.
    int image = 0;
    for (const auto& [name, hint] : buttons) {
        SCOPED_TRACE(name);
        auto* button = Find<TToolButton>(*window, name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Hint(), hint);
        EXPECT_EQ(button->ImageIndex(), image++);
        EXPECT_EQ(button->Parent(), window->ToolBar1);
    }
    // The two separators count as buttons too: 10 named buttons plus 2 gives 12.
    EXPECT_EQ(window->ToolBar1->ButtonCount(), 12) << "ten buttons and two separators";
    EXPECT_EQ(window->ToolBar1->ButtonWidth(), 25);
    EXPECT_EQ(window->ImageList1->Width(), 18);

    const std::vector<std::tuple<std::string, std::string, std::string>> items = {
        {"miAdd", "新增(&A)", "F5"},         {"miQuery", "查询(&Q)", "F6"},      {"miEdit", "更改(&E)", "F7"},
        {"miDelete", "删除(&D)", "F8"},      {"miViewItem", "查看文档(&V)", "F10"}, {"miFirst", "第一个(&F)", "Ctrl+H"},
        {"miPrior", "上一个(&P)", ""},       {"miNext", "下一个(&N)", ""},       {"miLast", "最后一个(&L)", "Ctrl+E"},
        {"NG", "保存视图(&G)", ""},          {"miToolBar", "工具栏(&S)", "Ctrl+S"}, {"miManager", "管理字段(&M)", "Ctrl+M"},
        {"mnSearch", "快速定位(&F)", "Ctrl+F"}, {"miExit", "退出(&X)", ""}};
    for (const auto& [name, caption, shortCut] : items) {
        SCOPED_TRACE(name);
        auto* item = Find<TMenuItem>(*window, name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption(), caption);
        // Items with no shortcut are listed with "" because ShortCutToText of an empty shortcut is
        // an empty text.
        EXPECT_EQ(ShortCutToText(item->ShortCut()), shortCut);
    }
    EXPECT_TRUE(window->MainMenu->OwnerDraw());
    EXPECT_EQ(window->MainMenu->Items()->Count(), 3);
    EXPECT_FALSE(window->miViewItem->Visible()) << "no document field in this module";
    EXPECT_TRUE(window->miToolBar->Checked());

    ASSERT_EQ(window->Status->Panels()->Count(), 5);
    EXPECT_EQ(Panel(*window, 0), "浏览");
    EXPECT_EQ(Panel(*window, 2), "单据笔数");
    // "1/3": the first of the three demonstration records is current.
    EXPECT_EQ(Panel(*window, 3), "1/3");
    EXPECT_EQ(Panel(*window, 4), "127.0.0.1 - 211");
    EXPECT_EQ(window->edMB001->Hint(), " ") << "controls without a hint get a blank one";
    EXPECT_EQ(window->SearchDialog.Caption, "快速定位");
    EXPECT_FALSE(window->SearchDialog.ShowMessages);
}

// ---- rights, host flags and state ----

TEST_F(BaseCFTest, CommandsFollowRightsHostFlagsAndState) {
    // The state each case puts the window in after the rights are applied; empty reloads with a
    // condition that matches nothing.
    enum class TState { browse, edit, insert, empty };
    struct TCase {
        const char* Name;
        const char* Power;
        uint16_t Flags;
        const char* ControlRights;
        TState State;
        // add, query, edit, delete, print, navigation, exit
        std::array<bool, 7> Enabled;
    };
    // The host flag bits come from the case names: 1 add, 2 edit, 4 query, 8 delete, 16 print. For
    // example 511 & ~21 clears 1, 4 and 16 and keeps edit and delete. Each power string differs
    // from kAllRights only in the letters that its case name gives.
    const TCase cases[] = {
        {"every right and flag", kAllRights, 511, "", TState::browse, {1, 1, 1, 1, 1, 1, 1}},
        {"host without edit (2)", kAllRights, 511 & ~2, "", TState::browse, {1, 1, 0, 1, 1, 1, 1}},
        {"host without delete (8)", kAllRights, 511 & ~8, "", TState::browse, {1, 1, 1, 0, 1, 1, 1}},
        {"host without add (1), query (4), print (16)", kAllRights, 511 & ~21, "", TState::browse,
         {0, 0, 1, 1, 0, 1, 1}},
        {"rights without edit (38)", "TOVI58,Y,N,-NYYYYYYYYYY,YYYYYYY,YYYYYYY", 511, "", TState::browse,
         {1, 1, 0, 1, 1, 1, 1}},
        {"rights without add (36), delete (39), print (42)", "TOVI58,Y,N,-YNYYNYYNYYY,YYYYYYY,YYYYYYY", 511, "",
         TState::browse, {0, 1, 1, 0, 0, 1, 1}},
        {"editing", kAllRights, 511, "", TState::edit, {0, 0, 0, 0, 0, 0, 0}},
        {"inserting", kAllRights, 511, "", TState::insert, {0, 0, 0, 0, 0, 0, 0}},
        {"no records", kAllRights, 511, "", TState::empty, {1, 1, 0, 0, 0, 0, 1}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open();
        // Rights are parsed first and the flags set next, and only ApplyRightsToCommands combines
        // them, so the order of these three calls matters.
        window->ParseRights(c.Power, "'ADMIN'", c.ControlRights);
        window->CommandFlags = c.Flags;
        window->ApplyRightsToCommands();
        // Editing and inserting switch off every command, exit included, whatever the rights are.
        if (c.State == TState::edit) {
            ASSERT_TRUE(window->EditRecord());
        }
        if (c.State == TState::insert) {
            ASSERT_TRUE(window->AddRecord(true));
        }
        if (c.State == TState::empty) {
            // The condition "1=2" loads no rows, and SetEditState(0) refreshes the commands. The
            // expected result is that edit, delete, print and navigation go off while add, query
            // and exit stay on.
            window->OpenMain(window->Main(), "1=2", "");
            window->SetEditState(0);
        }
        // Print has no menu item in this list, so its entry carries nullptr and the loop checks
        // only the button.
        const std::array<std::pair<TToolButton*, TMenuItem*>, 5> commands = {{{window->btnAdd, window->miAdd},
                                                                             {window->btnQuery, window->miQuery},
                                                                             {window->btnEdit, window->miEdit},
                                                                             {window->btnDelete, window->miDelete},
                                                                             {window->btnPrint, nullptr}}};
        for (size_t i = 0; i < commands.size(); ++i) {
            EXPECT_EQ(commands[i].first->Enabled(), c.Enabled[i]) << commands[i].first->Name();
            if (commands[i].second) {
                EXPECT_EQ(commands[i].second->Enabled(), c.Enabled[i]) << commands[i].second->Name();
            }
        }
        // One flag, Enabled[5], covers all four navigation buttons and the four matching menu
        // items.
        for (TToolButton* b : {window->btnFirst, window->btnPrior, window->btnNext, window->btnLast})
            EXPECT_EQ(b->Enabled(), c.Enabled[5]) << b->Name();
        for (TMenuItem* m : {window->miFirst, window->miPrior, window->miNext, window->miLast})
            EXPECT_EQ(m->Enabled(), c.Enabled[5]) << m->Name();
        EXPECT_EQ(window->miExit->Enabled(), c.Enabled[6]);
        // Passing false leaves without a question, so an edit or insert from this case ends before
        // the window is destroyed.
        window->CancelRecord(false);
    }
}

TEST_F(BaseCFTest, ControlRightsHaveTheLastWordAfterEveryRefresh) {
    auto window = Open();
    // The empty item and the nameless "=Y" must be ignored. btnEdit=Y switches on a button that
    // the host flag cleared, and the bare miQuery switches that item off.
    window->ParseRights(kAllRights, "'ADMIN'", "btnDelete=N;;=Y;btnEdit=Y;miQuery");
    // 511 & ~2 clears the edit bit only.
    window->CommandFlags = 511 & ~2;   // the host forbids editing
    window->ApplyRightsToCommands();
    // Each pass edits, cancels and moves to the next record. Every one of these refreshes the
    // commands, and the control rights have to be applied again after each refresh.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        EXPECT_FALSE(window->btnDelete->Enabled());
        EXPECT_TRUE(window->miDelete->Enabled()) << "only the named control";
        EXPECT_TRUE(window->btnEdit->Enabled()) << "Y switches a control on";
        EXPECT_FALSE(window->miEdit->Enabled());
        EXPECT_FALSE(window->miQuery->Enabled()) << "a name without '=' switches it off";
        window->btnEdit->Click();   // the switched-on button edits ...
        EXPECT_EQ(window->EditState(), 1);
        TDialogAnswerer answerer;
        // Queued before Esc, because cancelling this edit brings up one question that OK answers.
        answerer.Click("OK");
        PressKey(*window, VK_ESCAPE);   // ... and Esc goes back (the audit stamp asks first)
        EXPECT_EQ(window->EditState(), 0);
        // Moving to the next record triggers one more refresh before the checks run again.
        window->miNextClick(nullptr);
    }
}

TEST_F(BaseCFTest, OwnerRightsFollowTheCreatorAndItsGroup) {
    // Right 31: own records 38/39/42 all on; own groups' records edit 47 and
    // print 51 on, delete 48 off; other groups' only delete 55.
    const std::string power = "TOVI58,Y,Y,-YYYYYYYYYYY,NYNNNYN,NNYNNNN";
    struct TCase {
        const char* Name;
        const char* GroupList;
        const char* Record;
        bool Edit, Delete, Print;
    };
    // The group list is accepted in single or double quotes. A listed group gives the own-groups
    // rights to records from that group, and an unlisted group falls back to the other-groups
    // rights.
    const TCase cases[] = {
        {"own record", "'G1'", "K502", true, true, true},
        {"group in single quotes", "'ADMIN','G1'", "K501", true, false, true},
        {"group in double quotes", "\"G1\"", "K503", true, false, true},
        {"group not listed", "'G2'", "K501", false, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open();
        window->ParseRights(power, c.GroupList, "");
        window->ApplyRightsToCommands();
        // The rights are worked out for the current record, so moving to it with Locate after
        // ApplyRightsToCommands must bring CanEdit, CanDelete and CanPrint up to date.
        ASSERT_TRUE(window->Main()->Locate("MB002", Variant(c.Record)));
        EXPECT_EQ(window->CanEdit, c.Edit);
        EXPECT_EQ(window->CanDelete, c.Delete);
        EXPECT_EQ(window->CanPrint, c.Print);
        EXPECT_EQ(window->btnEdit->Enabled(), c.Edit);
        EXPECT_EQ(window->btnDelete->Enabled(), c.Delete);
        EXPECT_EQ(window->btnPrint->Enabled(), c.Print);
        // The position panel follows the record that Locate reached, for example "2/3" for K502.
        EXPECT_EQ(Panel(*window, 3), std::to_string(window->Main()->RecNo()) + "/3");
    }
}

TEST_F(BaseCFTest, GuardedControlListsFollowTheirRights) {
    struct TCase {
        const char* Name;
        // Y gives full access, R makes the field read-only, and N hides it and unbinds its
        // control.
        const char* Power;   // position 7 of item 3: the first guarded group
        bool Visible, ReadOnly, Bound, Enabled;
    };
    const TCase cases[] = {
        {"full rights (Y)", "TOVI58,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY", true, false, true, true},
        {"read-only (R)", "TOVI58,Y,N,-YYYYYRYYYYY,YYYYYYY,YYYYYYY", true, true, true, true},
        {"none (N)", "TOVI58,Y,N,-YYYYYNYYYYY,YYYYYYY,YYYYYYY", false, false, false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open();
        // The entry is written in lower case while the dataset is cdsMain and the field MB003. It
        // is set before ParseRights, so the guarded group can be matched without regard to case.
        window->GuardedControls[0] = "cdsmain:mb003";
        window->ParseRights(c.Power, "'ADMIN'", "");
        window->ApplyRights();
        TField* field = window->Main()->FieldByName("MB003");
        EXPECT_EQ(field->Visible(), c.Visible);
        EXPECT_EQ(field->ReadOnly(), c.ReadOnly);
        EXPECT_EQ(window->edMB003->ReadOnly(), c.ReadOnly);
        // A read-only control also leaves the tab order.
        EXPECT_EQ(window->edMB003->TabStop(), !c.ReadOnly);
        // With N the control's DataField no longer names MB003, so the control is cut off from the
        // field.
        EXPECT_EQ(window->edMB003->DataField() == "MB003", c.Bound);
        EXPECT_EQ(window->edMB003->Enabled(), c.Enabled);
        EXPECT_TRUE(window->edMB002->Enabled()) << "controls of other fields stay";
    }
}

// ---- required fields ----

TEST_F(BaseCFTest, RequiredFieldTextsMerge) {
    struct TCase {
        const char* Name;
        const char* Before;
        const char* Added;
        const char* After;
    };
    // Dataset names are merged without regard to case, and the first spelling is kept. Fields
    // already listed are not repeated, and a new dataset is added after a semicolon. Blanks are
    // trimmed. Empty items, items with no dataset and datasets with no fields are dropped.
    const TCase cases[] = {
        {"same dataset in another case", "cdsmain:MB012,MB019", "cdsMain:MB003,MB012", "cdsmain:MB012,MB019,MB003"},
        {"new dataset", "cdsMain:MB003", "cdsBody1:TD004", "cdsMain:MB003;cdsBody1:TD004"},
        {"blanks, empty items and names dropped", "", " cdsMain : MB003 , ,MB003 ;;:MB004;cdsX:; ",
         "cdsMain:MB003"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open();
        // MergeRequired sets the starting text and AddRequired merges the added one into it.
        window->MergeRequired(c.Before);
        window->AddRequired(c.Added);
        EXPECT_EQ(window->RequiredFields(), c.After);
    }
}

TEST_F(BaseCFTest, TheSettingsDocumentMarksRequiredFieldsOnShow) {
    // This first window exists only to create the company database, so the PROGFORMAT table is
    // there for the insert; the window itself is discarded.
    Open();   // creates the company database
    // The settings row for this module marks edMB003 as required with the value -1 and gives
    // edMB002 a hint. A window opened after this applies both when it is shown.
    ExecuteSql("INSERT INTO PROGFORMAT VALUES ('DEMO', 'TOVI58', '<MT_User><Components>"
               "<Component ID=\"edMB003\"><Required>-1</Required></Component>"
               "<Component ID=\"edMB002\"><Hint>单号</Hint></Component>"
               "</Components></MT_User>');");
    auto window = Open();
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003");
    EXPECT_EQ(window->edMB002->Hint(), "单号") << "the document's settings are applied";

    // Open mode 10 leaves the settings' required fields out.
    auto viewer = MakeForm<TfrmRecords>("frmTOVI58");
    ASSERT_TRUE(OpenHosted(*viewer, Variant::ArrayOf({"DS", "DEMO", "DEMO", 0, "ctx"})));
    // OpenMode is set after hosting but before Show, because the settings' required fields are
    // read when the window is shown.
    viewer->OpenMode = 10;
    viewer->Show();
    EXPECT_EQ(viewer->RequiredFields(), "");
}

TEST_F(BaseCFTest, ABlankRequiredFieldStopsTheSaveAndShowsItsPage) {
    auto window = Open();
    // Both MB001 and MB003 are required; the test fills MB001 and leaves MB003 blank.
    window->AddRequired("cdsMain:MB001,MB003");
    PressKey(*window, VK_F5);
    // The label is set so the test can check that the error message names the blank field by its
    // label.
    window->Main()->FieldByName("MB003")->SetDisplayLabel("凭证单别");
    ASSERT_EQ(window->EditState(), 2);
    EXPECT_EQ(Panel(*window, 0), "新增");
    window->edMB001->SetFocus();
    TypeText(*window, "K5");
    window->edMB002->SetFocus();
    TypeText(*window, "K509");
    // The first page must be active here, so that the later switch to tsSecond shows that the save
    // went to the blank field's page.
    ASSERT_EQ(window->pcHead->ActivePage(), window->tsFirst);

    TMessageLog log;
    TDialogAnswerer answerer;
    // One OK answers the error message that the refused save shows.
    answerer.Click("OK");
    EXPECT_FALSE(window->SaveRecord());
    // E/000003 is the required-field message, and it comes up once.
    EXPECT_EQ(log.Codes, std::vector<std::string>{"E/000003"});
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_NE(answerer.Shown()[0].Text.find("凭证单别"), std::string::npos) << answerer.Shown()[0].Text;
    EXPECT_EQ(window->pcHead->ActivePage(), window->tsSecond);
    // The blank field gets the focus, so the text typed below goes into edMB003.
    EXPECT_EQ(window->ActiveControl(), window->edMB003);
    EXPECT_EQ(window->EditState(), 2) << "still inserting";
    EXPECT_EQ(window->Main()->State(), TDataSetState::dsInsert);

    // Filled in, the same record saves.
    TypeText(*window, "9101");
    EXPECT_TRUE(window->SaveRecord());
    // K509 takes its place after the three existing keys in the sorted list.
    EXPECT_EQ(StoredKeys(*window), (std::vector<std::string>{"K501", "K502", "K503", "K509"}));
}

// ---- cancel ----

TEST_F(BaseCFTest, EscWhileEditingAsksAndCancelKeepsTheEdit) {
    auto window = Open();
    PressKey(*window, VK_F7);
    ASSERT_EQ(window->EditState(), 1);
    EXPECT_EQ(Panel(*window, 0), "更改");
    window->pcHead->SetActivePage(window->tsSecond);
    window->edMB003->SetFocus();
    TypeText(*window, "X");
    const std::string typed = window->edMB003->Text();

    TMessageLog log;
    TDialogAnswerer answerer;
    // Answers are used in order: Cancel goes to the first Esc, which keeps the edit, and OK goes
    // to the second, which discards it.
    answerer.Click("Cancel").Click("OK");
    PressKey(*window, VK_ESCAPE);
    EXPECT_EQ(window->EditState(), 1);
    EXPECT_EQ(window->Main()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(window->edMB003->Text(), typed) << "the typed text stays";
    EXPECT_TRUE(window->Visible());

    PressKey(*window, VK_ESCAPE);
    // Both presses ask the same question, C/000002.
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"C/000002", "C/000002"}));
    EXPECT_EQ(window->EditState(), 0);
    EXPECT_EQ(window->Main()->State(), TDataSetState::dsBrowse);
    // MB003 is back to the stored value 9101, so the typed "X" is gone.
    EXPECT_EQ(window->Main()->FieldByName("MB003")->AsString(), "9101");
    // A change count of zero means no change is left waiting to be sent to the server.
    EXPECT_EQ(window->Main()->ChangeCount(), 0);
    EXPECT_EQ(Panel(*window, 0), "浏览");
}

TEST_F(BaseCFTest, EscWhileInsertingAsksOnlyWhenSomethingWasTyped) {
    auto window = Open();
    TMessageLog log;
    PressKey(*window, VK_F5);
    // With nothing typed, Esc leaves the insert at once and asks nothing.
    PressKey(*window, VK_ESCAPE);
    EXPECT_TRUE(log.Codes.empty()) << "nothing typed, nothing asked";
    EXPECT_EQ(window->EditState(), 0);

    PressKey(*window, VK_F5);
    window->edMB001->SetFocus();
    TypeText(*window, "K5");
    TDialogAnswerer answerer;
    // This time the insert has typed text, so Esc asks C/000004 and OK confirms leaving it.
    answerer.Click("OK");
    PressKey(*window, VK_ESCAPE);
    EXPECT_EQ(log.Codes, std::vector<std::string>{"C/000004"});
    EXPECT_EQ(window->EditState(), 0);
    EXPECT_TRUE(window->Main()->IsEmpty()) << "the new record is gone";
    EXPECT_TRUE(window->Visible());
    // Esc while browsing closes the window.
    PressKey(*window, VK_ESCAPE);
    EXPECT_FALSE(window->Visible()) << "Esc while browsing closes";
}

// ---- delete ----

TEST_F(BaseCFTest, DeleteAsksAndRemovesTheRecordFromTheServer) {
    auto window = Open();
    ASSERT_TRUE(window->Main()->Locate("MB002", Variant("K502")));
    TMessageLog log;
    TDialogAnswerer answerer;
    // Cancel answers the first F8, so nothing is deleted; OK answers the second, which deletes.
    answerer.Click("Cancel").Click("OK");
    PressKey(*window, VK_F8);
    EXPECT_EQ(window->Main()->RecordCount(), 3) << "Cancel deletes nothing";
    PressKey(*window, VK_F8);
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"C/000001", "C/000001"}));
    EXPECT_EQ(window->Main()->RecordCount(), 2);
    // The delete is sent to the server straight away and nothing is left pending in the dataset.
    EXPECT_EQ(window->Main()->ChangeCount(), 0);
    EXPECT_EQ(window->EditState(), 0);
    // After the delete the position panel shows the new count, 2.
    EXPECT_EQ(Panel(*window, 3), std::to_string(window->Main()->RecNo()) + "/2") << "the true count";
    EXPECT_EQ(StoredKeys(*window), (std::vector<std::string>{"K501", "K503"}));
}

TEST_F(BaseCFTest, ADeleteTheServerRefusesLeavesTheRecordAndNothingPending) {
    auto first = Open();
    auto second = Open();
    // The second window changes K501 first: the first window's copy is stale.
    ASSERT_TRUE(second->Main()->Locate("MB002", Variant("K501")));
    ASSERT_TRUE(second->EditRecord());
    second->Main()->FieldByName("MB019")->SetAsString("另一窗口");
    ASSERT_TRUE(second->SaveRecord());

    ASSERT_TRUE(first->Main()->Locate("MB002", Variant("K501")));
    TMessageLog log;
    TDialogAnswerer answerer;
    // The first OK confirms the delete (C/000001) and the second closes the refusal message
    // (E/000007).
    answerer.Click("OK").Click("OK");
    // DeleteRecord(true) asks before it deletes, and it returns false because the server refused
    // the delete.
    EXPECT_FALSE(first->DeleteRecord(true));
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"C/000001", "E/000007"}));
    EXPECT_EQ(first->Main()->RecordCount(), 3) << "the record stays in the grid";
    EXPECT_EQ(first->Main()->FieldByName("MB002")->AsString(), "K501") << "and stays current";
    EXPECT_EQ(first->Main()->ChangeCount(), 0) << "no delete waits for the next save";
    EXPECT_EQ(Panel(*first, 3), "1/3");
    // The refusal also writes to the client log directory.
    EXPECT_FALSE(std::filesystem::is_empty(dir.File("client/Log")));

    // A later save of another record sends nothing else.
    ASSERT_TRUE(first->Main()->Locate("MB002", Variant("K503")));
    ASSERT_TRUE(first->EditRecord());
    first->Main()->FieldByName("MB019")->SetAsString("后来");
    // Had the refused delete stayed pending, this save would have sent it along as well.
    EXPECT_TRUE(first->SaveRecord());
    // K501 is still stored, so only the MB019 change was sent.
    EXPECT_EQ(StoredKeys(*first), (std::vector<std::string>{"K501", "K502", "K503"}));
    ASSERT_TRUE(first->Main()->Locate("MB002", Variant("K501")));
    // The other window's value stands, and the first window's stale copy did not overwrite it.
    EXPECT_EQ(first->Main()->FieldByName("MB019")->AsString(), "另一窗口");
}

// ---- two windows ----

TEST_F(BaseCFTest, TheSecondSaveOfTheSameRecordIsRefusedAndNothingIsLost) {
    auto first = Open();
    auto second = Open();
    // Both windows go into edit on K502 before either one saves, so each holds the same starting
    // version.
    for (TfrmRecords* w : {first.get(), second.get()}) {
        ASSERT_TRUE(w->Main()->Locate("MB002", Variant("K502")));
        ASSERT_TRUE(w->EditRecord());
    }
    first->Main()->FieldByName("MB019")->SetAsString("第一窗口");
    second->Main()->FieldByName("MB019")->SetAsString("第二窗口");
    ASSERT_TRUE(first->SaveRecord());

    // The first save changed K502, so the second is refused. SaveFailed is set, and the window
    // stays in edit with its value and pending changes.
    EXPECT_FALSE(second->SaveRecord());
    EXPECT_TRUE(second->SaveFailed);
    EXPECT_EQ(second->EditState(), 1) << "the second window keeps its work";
    EXPECT_EQ(second->Main()->FieldByName("MB019")->AsString(), "第二窗口");
    EXPECT_GT(second->Main()->ChangeCount(), 0);

    auto check = Open();
    ASSERT_TRUE(check->Main()->Locate("MB002", Variant("K502")));
    // A third, fresh window reads the server and shows the first window's value.
    EXPECT_EQ(check->Main()->FieldByName("MB019")->AsString(), "第一窗口") << "the first save stands";

    // Declining to discard a record whose save failed discards it all the same.
    TDialogAnswerer answerer;
    // Cancel declines the discard question. Even so, a record whose save failed is discarded:
    // CancelRecord returns false, yet the state goes back to browse with nothing pending.
    answerer.Click("Cancel");
    EXPECT_FALSE(second->CancelRecord(true));
    EXPECT_EQ(second->EditState(), 0);
    EXPECT_EQ(second->Main()->ChangeCount(), 0);
}

// ---- closing ----

TEST_F(BaseCFTest, ClosingWhileInsertingAsksYesSavesNoDiscardsCancelStays) {
    struct TCase {
        const char* Answer;
        const char* Key;
        bool Closed;
        bool Stored;
    };
    // Each case uses its own key, so the stored check of one case is not mixed up with a key
    // another case saved.
    const TCase cases[] = {
        {"Yes", "K507", true, true},
        {"No", "K508", true, false},
        {"Cancel", "K509", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        auto window = Open();
        PressKey(*window, VK_F5);
        window->Main()->FieldByName("MB001")->SetAsString("K5");
        window->Main()->FieldByName("MB002")->SetAsString(c.Key);
        TMessageLog log;
        TDialogAnswerer answerer;
        answerer.Click(c.Answer);
        // Close runs the same close query as the window manager's close button, which here asks
        // D/000001.
        window->Close();   // as the window manager's close button
        EXPECT_EQ(log.Codes, std::vector<std::string>{"D/000001"});
        EXPECT_EQ(!window->Visible(), c.Closed);
        if (!c.Closed) {
            EXPECT_EQ(window->EditState(), 2);
            EXPECT_EQ(window->Main()->FieldByName("MB002")->AsString(), c.Key);
            // The Cancel case is still inserting, so the insert is discarded without a question
            // before the window is destroyed.
            window->CancelRecord(false);
        }
        // A fresh window reads what the server holds, and its temporary window is destroyed once
        // the keys are copied.
        const std::vector<std::string> stored = StoredKeys(*Open());
        EXPECT_EQ(std::find(stored.begin(), stored.end(), c.Key) != stored.end(), c.Stored);
    }
}

TEST_F(BaseCFTest, ClosingWhileEditingAsksTheEditQuestion) {
    auto window = Open();
    PressKey(*window, VK_F7);
    window->Main()->FieldByName("MB019")->SetAsString("改过");
    TMessageLog log;
    TDialogAnswerer answerer;
    answerer.Click("Yes");
    // Exit while editing asks the edit question D/000002, and Yes saves before the window closes.
    window->miExitClick(nullptr);
    EXPECT_EQ(log.Codes, std::vector<std::string>{"D/000002"});
    EXPECT_FALSE(window->Visible());
    auto check = Open();
    EXPECT_EQ(check->Main()->FieldByName("MB019")->AsString(), "改过");
    // An answerer with nothing queued records any dialog that appears, so an empty Shown() proves
    // that no question was asked.
    TDialogAnswerer none;
    check->Close();
    EXPECT_FALSE(check->Visible()) << "browsing closes without a question";
    EXPECT_TRUE(none.Shown().empty());
}

// ---- navigation and view ----

TEST_F(BaseCFTest, NavigationAndLastFetchingTheNextPacket) {
    auto window = Open();
    TClientDataSet* main = window->Main();
    // With packets of two, the reload fetches only K501 and K502; K503 stays on the server until
    // it is asked for.
    main->SetPacketRecords(2);
    window->OpenMain(main, "All", "MB001,MB002");
    ASSERT_EQ(main->RecordCount(), 2);
    // The first Ctrl+E moves to the last loaded record. The second, already at the end, fetches
    // the next packet, and the count becomes 3.
    PressKey(*window, 'E', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "K502") << "the last loaded record";
    PressKey(*window, 'E', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(main->RecordCount(), 3) << "at the end, Last fetches the next packet";
    PressKey(*window, 'H', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(main->RecNo(), 1);
    // Prior on the first record stays on record 1.
    window->miPriorClick(nullptr);
    EXPECT_EQ(main->RecNo(), 1);
    window->miNextClick(nullptr);
    EXPECT_EQ(main->RecNo(), 2);
    EXPECT_EQ(Panel(*window, 3), "2/3");
}

TEST_F(BaseCFTest, ToolBarAndAuditFieldsToggle) {
    auto window = Open();
    // The audit fields start hidden.
    TField* creator = window->Main()->FieldByName("CREATOR");
    EXPECT_FALSE(creator->Visible()) << "audit fields start hidden";
    PressKey(*window, 'S', {TShiftStateItem::ssCtrl});
    EXPECT_FALSE(window->ToolBar1->Visible());
    EXPECT_FALSE(window->miToolBar->Checked());
    // Ctrl+M shows the audit fields read-only, and pressing it again hides them. Ctrl+S toggles
    // the tool bar together with its menu check mark.
    PressKey(*window, 'M', {TShiftStateItem::ssCtrl});
    EXPECT_TRUE(window->miManager->Checked());
    EXPECT_TRUE(creator->Visible());
    EXPECT_TRUE(creator->ReadOnly());
    PressKey(*window, 'S', {TShiftStateItem::ssCtrl});
    PressKey(*window, 'M', {TShiftStateItem::ssCtrl});
    EXPECT_TRUE(window->ToolBar1->Visible());
    EXPECT_FALSE(creator->Visible());
}

TEST_F(BaseCFTest, TheGridViewIsSavedUnderTheUserAndLoadedOnShow) {
    {
        auto window = Open();
        window->Main()->FieldByName("MB019")->SetDisplayWidth(33);
        window->NGClick(nullptr);
    }
    // NGClick saved the grid view under the user's directory DS, in a file named after the module.
    EXPECT_TRUE(std::filesystem::exists(dir.File("views/DS/TOVI58C.ugs")));
    auto window = Open();
    // The new window loads the saved view when it is shown, so the width of 33 comes back.
    EXPECT_EQ(window->Main()->FieldByName("MB019")->DisplayWidth(), 33);
}

// ---- state texts ----

TEST_F(BaseCFTest, StateTextsAreConvertedForATraditionalInterface) {
    // The code page 950 is written before Open, because the window reads it when it opens.
    WriteClientIni("950");
    auto window = Open();
    // Only the browse text changes its characters here; the edit and insert texts below are
    // expected unchanged.
    EXPECT_EQ(Panel(*window, 0), "瀏覽");
    window->SetEditState(1);
    EXPECT_EQ(Panel(*window, 0), "更改");
    window->SetEditState(2);
    EXPECT_EQ(Panel(*window, 0), "新增");
    window->SetEditState(0);
}

TEST_F(BaseCFTest, StateTextsFollowTheCodePage) {
    // With LC_ALL set to "C" and code page 437, the state texts come out in English.
    ScopedEnv english{"LC_ALL", "C"};
    WriteClientIni("437");
    auto window = Open();
    EXPECT_EQ(Panel(*window, 0), "Browse");
    window->SetEditState(1);
    EXPECT_EQ(Panel(*window, 0), "Edit");
    window->SetEditState(2);
    EXPECT_EQ(Panel(*window, 0), "Insert");
    window->SetEditState(0);
}

// ---- colours ----

TEST_F(BaseCFTest, TheColourRowsOfTheCurrentRecordKeepItsKeyInsideItsQuotes) {
    auto window = Open();
    ASSERT_TRUE(window->Main()->Locate("MB002", Variant("K502")));
    EXPECT_TRUE(window->OpenColorDataForCurrent());
    // The condition is built from the record's two key fields with the table prefix, each value
    // quoted, and a trailing space. It selects the one colour row of K502.
    EXPECT_EQ(window->CurrentWhere, "AJSMB.MB001='K5' and AJSMB.MB002='K502' ");
    EXPECT_EQ(window->Data()->cdsMainColor->RecordCount(), 1);

    // A key that tries to end its literal stays a value: no row has it.
    ASSERT_TRUE(window->AddRecord(true));
    window->Main()->FieldByName("MB001")->SetAsString("K5");
    // The key holds a single quote, which tries to end the literal early.
    window->Main()->FieldByName("MB002")->SetAsString("'--");
    EXPECT_TRUE(window->OpenColorDataForCurrent());
    // The quote is doubled, so "'--" becomes '''--' and stays part of the value; no colour row
    // matches it.
    EXPECT_EQ(window->CurrentWhere, "AJSMB.MB001='K5' and AJSMB.MB002='''--' ");
    EXPECT_EQ(window->Data()->cdsMainColor->RecordCount(), 0);
    // The insert is dropped without a question, so the key is never stored.
    window->CancelRecord(false);
}

TEST_F(BaseCFTest, LoadingTheMainDatasetRemembersItsConditionAndLoadsTheColoursAlike) {
    auto window = Open();
    // OpenMain stores the condition and the order it was given. The colour dataset is loaded with
    // the same condition, so both datasets get the same two rows whose MB003 is 9101.
    window->OpenMain(window->Main(), "AJSMB.MB003='9101'", "MB002");
    EXPECT_EQ(window->CurrentWhere, "AJSMB.MB003='9101'");
    EXPECT_EQ(window->CurrentOrder, "MB002");
    EXPECT_EQ(window->Main()->RecordCount(), 2);
    EXPECT_EQ(window->Data()->cdsMainColor->RecordCount(), 2);
}

TEST_F(BaseCFTest, AQueryLoadsTheDialogsConditionAndOrder) {
    auto window = Open();
    // The grid is owned by the window and is freed along with it.
    auto* grid = new TStringAlignGrid(window.get());
    TQBEModel model(*grid, TQBEEnvironment{});
    model.Prepare(window->Main(), "AJSMB", false, "", "MB001,MB002");
    model.ActivePage = 1;
    model.ConditionText = "(AJSMB.MB003 = '9102')";
    model.SortEntries = {{"MB002", true}};
    // DoCondition builds the dialog's condition and order from ConditionText and SortEntries.
    model.DoCondition();
    // The model is a local object, so the window points at it only while OpenFromQueryDialog runs.
    // The pointer is cleared before the model goes away.
    window->QueryModel = &model;
    window->OpenFromQueryDialog();
    window->QueryModel = nullptr;
    EXPECT_EQ(window->CurrentWhere, "(AJSMB.MB003 = '9102')");
    // The stored order is compared with whatever order text the model itself builds.
    EXPECT_EQ(window->CurrentOrder, model.GetOrderText());
    ASSERT_EQ(window->Main()->RecordCount(), 1);
    EXPECT_EQ(window->Main()->FieldByName("MB002")->AsString(), "K502");
}

TEST_F(BaseCFTest, ClosingFreesAQueryDialogTheWindowOwns) {
    auto window = Open();
    // The dialog is owned by the window, and TComponentRef is there to see whether it gets freed.
    // The foreign dialog has no owner and is held by TFormPtr.
    auto* dialog = NewForm<TForm>(window.get());
    TComponentRef owned(dialog);
    window->QueryDialog = dialog;
    TFormPtr<TForm> foreign(NewForm<TForm>(nullptr));
    auto other = Open();
    other->QueryDialog = foreign.get();
    window->Close();
    other->Close();
    // Closing freed the owned dialog, so the reference reads null and the window's pointer is
    // cleared.
    EXPECT_EQ(owned.Get(), nullptr);
    EXPECT_EQ(window->QueryDialog, nullptr);
    EXPECT_EQ(other->QueryDialog, foreign.get()) << "a dialog of another owner stays";
}

// ---- settings ----

TEST_F(BaseCFTest, UserSettingFlagsReadTheStoreWithTheirDefaults) {
    auto window = Open();
    // When the store has no entry, both flags read as true.
    EXPECT_TRUE(window->FocusPageOne) << "missing: true";
    EXPECT_TRUE(window->KeepOnAdd);
    // WriteUserSettingFlag returns "" when the write succeeds.
    ASSERT_EQ(WriteUserSettingFlag(*window->Brokers(), kKeepOnAdd, false), "");
    // Once the flag is stored, its value wins over the default passed in.
    EXPECT_FALSE(window->GetUserSettingFlag("InputSettings002", "IsKeepOnAdd", true));
    EXPECT_TRUE(window->GetUserSettingFlag("InputSettings002", "Missing", true));
    // An unknown group gives back the default, which is false here.
    EXPECT_FALSE(window->GetUserSettingFlag("NoSuchGroup", "IsKeepOnAdd", false));
    // A window opened after the write reads the stored flag when it opens.
    auto next = Open();
    EXPECT_FALSE(next->KeepOnAdd);
}

// ---- lookups and documents ----

TEST_F(BaseCFTest, LookupsOnReadOnlyControlsAreSwallowed) {
    auto window = Open();
    PressKey(*window, VK_F7);
    window->edMB001->SetFocus();
    // F2 on an editable control reaches the lookup and records VK_F2. On the read-only edMB002 the
    // key is swallowed, and 0 is recorded in its place.
    PressKey(*window, VK_F2);
    window->edMB002->SetReadOnly(true);
    window->edMB002->SetFocus();
    PressKey(*window, VK_F2);
    EXPECT_EQ(window->LookupKeys, (std::vector<uint16_t>{VK_F2, 0}));
}

TEST_F(BaseCFTest, F11PutsAPickedCharacterIntoAListedField) {
    auto window = Open();
    // The F11 picker is offered only for fields listed in DocumentField.
    window->DocumentField = "cdsMain:MB003";
    PressKey(*window, VK_F7);
    window->pcHead->SetActivePage(window->tsSecond);
    window->edMB003->SetFocus();
    std::string offered;
    TDialogAnswerer answerer;
    // The callback runs when the picker shows. It keeps the first listed cell and picks it, which
    // closes the picker and writes the cell's value into the focused field.
    answerer.Then([&offered](TCustomForm& picker) {
        auto& pick = dynamic_cast<IPickWindow&>(picker);
        offered = pick.ListedRows().at(0).at(0);
        pick.PickCell(0, 0);
    });
    PressKey(*window, VK_F11);
    // An empty value would mean that the picker never opened or listed nothing.
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(window->Main()->FieldByName("MB003")->AsString(), offered);

    // A field the list does not name opens nothing.
    window->pcHead->SetActivePage(window->tsFirst);
    window->edMB002->SetFocus();
    TDialogAnswerer none;
    PressKey(*window, VK_F11);
    EXPECT_TRUE(none.Shown().empty());
}

TEST_F(BaseCFTest, F10OpensTheDocumentOfTheDocumentField) {
    std::vector<std::string> opened;
    // The hook records paths instead of opening them. It is reset before the ASSERT below, so a
    // failure cannot leave the hook bound to the local vector.
    SetDocumentOpener([&opened](const std::string& path) { opened.push_back(path); });
    auto window = Open();
    window->DocumentField = "cdsMain:MB003";
    // Once DocumentField names a field, ApplyCommandFlags shows the view-document item.
    window->ApplyCommandFlags();
    EXPECT_TRUE(window->miViewItem->Visible());
    PressKey(*window, VK_F10);
    EXPECT_TRUE(opened.empty()) << "9101 names no document";
    PressKey(*window, VK_F7);
    window->Main()->FieldByName("MB003")->SetAsString("A001");
    // After MB003 is changed to A001, F10 opens the document named after that value.
    PressKey(*window, VK_F10);
    SetDocumentOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].ends_with("A001说明.txt")) << opened[0];
    EXPECT_NE(ReadBytes(opened[0]).find("1200x600"), std::string::npos);
}

TEST_F(BaseCFTest, LeavingABlankDateComboClearsItsDateField) {
    struct TCase {
        const char* Name;
        const char* Text;
        bool DateMask;
        bool Cleared;
    };
    const TCase cases[] = {
        {"blank date", "    /  /  ", true, true},
        {"typed date", "2024/01/05", true, false},
        {"blank, but not a date field", "    /  /  ", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto window = Open();
        ASSERT_TRUE(window->Main()->Locate("MB002", Variant("K502")));
        PressKey(*window, VK_F7);
        TField* field = window->Main()->FieldByName("MB006");
        std::string mask;
        // DateFieldEditMask hands back its mask through the out parameter. Only the date cases put
        // that mask on MB006, so only they count as date fields.
        window->Data()->DateFieldEditMask(mask);
        if (c.DateMask) field->SetEditMask(mask);
        auto* combo = new TwwDBComboDlg(window.get());
        combo->SetParent(window->tsFirst);
        combo->SetDataSource(window->Data()->dsMain);
        combo->SetDataField("MB006");
        combo->SetText(c.Text);
        // The exit handler is called directly on the combo. Only a blank text on a field with the
        // date mask sets the field to null.
        window->DateFieldDBComboDlgExit(combo);
        EXPECT_EQ(field->IsNull(), c.Cleared);
        // Each case gives up its edit without a question, so the next window starts from the
        // stored K502.
        window->CancelRecord(false);
    }
}

// ---- find dialog ----

TEST_F(BaseCFTest, TheFindCommandWorksOnTheFocusedGrid) {
    auto window = Open();
    std::vector<std::string> runs;
    // The hook stands in for the find dialog and records which grid it ran on. A blank value is
    // refused with a message, K503 is accepted, and a search reported as not found for K509 brings
    // up its own message.
    SetSearchDialog([&runs](TfrmBase& w, TwwDBGrid* grid) {
        runs.push_back(grid->Name());
        EXPECT_FALSE(w.qvSearchDialog1BeforeSearch("  "));
        EXPECT_TRUE(w.qvSearchDialog1BeforeSearch("K503"));
        w.qvSearchDialog1AfterSearch("K509", false);
    });
    window->edMB001->SetFocus();
    // Opening the menu refreshes mnSearch, which is enabled only while a grid has the focus.
    window->MenuItem11->Click();   // the menu opens
    EXPECT_FALSE(window->mnSearch->Enabled());
    // Called directly without a grid in focus, the command runs nothing.
    window->mnSearchClick(nullptr);
    EXPECT_TRUE(runs.empty()) << "no grid has the focus";

    window->gdBrowse->SetFocus();
    window->MenuItem11->Click();
    EXPECT_TRUE(window->mnSearch->Enabled());
    TMessageLog log;
    TDialogAnswerer answerer;
    // Two OKs, one each for the empty-value message and the not-found message. Both carry the code
    // E/000032.
    answerer.Click("OK").Click("OK");
    PressKey(*window, 'F', {TShiftStateItem::ssCtrl});
    // The hook is reset before the checks, so it cannot outlive the local vector.
    SetSearchDialog({});
    EXPECT_EQ(runs, std::vector<std::string>{"gdBrowse"});
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"E/000032", "E/000032"}));
    ASSERT_EQ(answerer.Shown().size(), 2u);
    EXPECT_NE(answerer.Shown()[0].Text.find("查找的值不可为空。"), std::string::npos);
    EXPECT_NE(answerer.Shown()[1].Text.find("\"K509\"没有找到"), std::string::npos) << answerer.Shown()[1].Text;
}

TEST_F(BaseCFTest, TheFindDialogStartsAtTheGridsFieldAndSelectsTheChosenOne) {
    auto window = Open();
    // The tool bar's font is set here so the test can check that it is copied to the find dialog.
    window->ToolBar1->Font()->SetName("Noto Sans CJK SC");
    window->gdBrowse->SetSelectedField(window->Main()->FieldByName("MB003"));
    auto dialog = MakeForm<TForm>("frmSearchDlg");
    // InitDialog returns the name of the field selected in the grid, so the search starts there.
    EXPECT_EQ(window->qvSearchDialog1InitDialog(dialog.get(), window->gdBrowse), "MB003");
    EXPECT_EQ(dialog->Font()->Name(), "Noto Sans CJK SC");
    // Choosing a field in the dialog selects that field in the grid.
    window->qvSearchDialog1SelectField(window->gdBrowse, "MB019");
    EXPECT_EQ(window->gdBrowse->SelectedField(), window->Main()->FieldByName("MB019"));
}

}  // namespace
