// The program window against the work center and the in-process application
// server over the SQLite demonstration data: the program start, hosted and
// stand-alone, the rights the server hands out, help, and lookups whose rows
// become records.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Automation.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ListView.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/src/forms/SessionTest.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// Each test starts one session whose work center only records the documents it is asked to open,
// so help is checked without launching anything. The window's static module settings are set in
// SetUp because its constructor reads ModuleFile and its FormCreate reads DataModuleKind.
class ProgramWindowTest : public SessionTest {
protected:
    // The OpenDocument hook appends here in call order; the help test compares the whole list
    // against the files it expects.
    std::vector<std::string> opened;   // documents the work center opened

    void SetUp() override {
        TWorkCenterOptions options;
        options.OpenDocument = [this](const std::string& file) { opened.push_back(file); };
        StartSession(options);
        // Both settings are static and keep their values across tests, so every SetUp sets them
        // again instead of inheriting whatever the stand-alone tests left.
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        // With TKind::program, FormCreate builds a TdmProgram whose cdsMain uses provider
        // "pvdMain" and binds both data edits to its dsMain before the base FormCreate runs.
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::program;
    }

    // A hosted window opened as the controller opens it, logged in as DS of DEMO.
    TFormPtr<TfrmProgram> Hosted() {
        auto window = MakeForm<TfrmProgram>("frmTOVI58");
        // The last two entries come back from the window as HostWindow and HostContext; the first
        // test checks both.
        EXPECT_TRUE(OpenHosted(*window, Variant::ArrayOf({"DS", "DEMO", "DEMO", 4711, "ctx"})));
        return window;
    }
};

TEST_F(ProgramWindowTest, AHostedStartLoadsTheSessionRightsAndCaption) {
    auto window = Hosted();
    TBrokers* b = window->Brokers();
    EXPECT_EQ(b->ProgramID, "TOVI58");
    EXPECT_EQ(b->UserGroup, "ADMIN");
    EXPECT_EQ(window->Caption(), "设置分录性质-费用调整单[维尔摩拉演示公司]");
    EXPECT_EQ(window->HostWindow, 4711);
    EXPECT_EQ(window->HostContext, Variant("ctx"));
    EXPECT_EQ(window->ReportSection, "TOVI58");
    // Both paths lie inside the test's temporary folder, so the start reads the installation the
    // session wrote rather than the machine's own.
    EXPECT_EQ(window->ClientIniPath, dir.File("client/VelmoraC.ini"));
    EXPECT_EQ(window->ProfilePath, dir.File("client/"));
    EXPECT_EQ(window->CreateGifBeforeSendEF, "Y");
    // SYS001 and SYS002 of the demonstration company, handed to the data module.
    EXPECT_EQ(window->DateFormatType, 1);
    EXPECT_EQ(window->DateSeparator, "/");
    ASSERT_NE(window->Data(), nullptr);
    EXPECT_EQ(window->Data()->DateSeparator, "/");
    EXPECT_EQ(window->Data()->Brokers, b);
    // The ADMIN group's power data "TOVI58,Y,N,-YYYYYYYYYYY,YYYYYYY,YYYYYYY".
    for (int element : {30, 32, 33, 36, 37, 38, 39, 42, 45, 46, 52, 53, 59}) EXPECT_TRUE(window->HasRight(element)) << element;
    for (int element : {15, 29, 31, 34, 35}) EXPECT_FALSE(window->HasRight(element)) << element;
    EXPECT_EQ(window->GroupList, "'ADMIN'");
    EXPECT_TRUE(window->Data()->cdsMain->Active());
    EXPECT_GT(window->Data()->cdsMain->RecordCount(), 0);

    // Closing disconnects the data module from both servers.
    ASSERT_TRUE(window->Data()->MIDAS->Connected());
    window->Show();
    window->Close();
    // Closing must drop both connections: the main server link and the lookup connection.
    EXPECT_FALSE(window->Data()->MIDAS->Connected());
    EXPECT_FALSE(window->Data()->scLookUpData->Connected());
}

TEST_F(ProgramWindowTest, AStandAloneStartConnectsAndOpensTheDevelopmentSession) {
    // With this executable path no OpenHosted call follows, yet after MakeForm the window already
    // holds a work center, DS's session and an open cdsMain.
    TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.exe";   // the program run as an executable of its own
    auto window = MakeForm<TfrmProgram>("frmTOVI58");
    EXPECT_FALSE(window->CloseOnPaint);
    TBrokers* b = window->Brokers();
    ASSERT_TRUE(b->WorkCenter.IsDispatch());
    EXPECT_EQ(b->UserID, "DS");
    // The company and database codes come back padded with spaces to eight characters, so a
    // comparison with "DEMO" alone would fail.
    EXPECT_EQ(b->CompanyID, "DEMO    ") << "an eight-character company code";
    EXPECT_EQ(b->DatabaseName, "DEMO    ");
    EXPECT_EQ(window->Caption(), "设置分录性质-费用调整单[维尔摩拉演示公司]");
    // Stand-alone, the host context is a two-dimensional array with one entry instead of the plain
    // value a hosted start receives.
    ASSERT_TRUE(window->HostContext.IsArray());
    EXPECT_EQ(window->HostContext.DimCount(), 2);
    EXPECT_EQ(window->HostContext.Count(), 1);
    EXPECT_TRUE(window->HasRight(36)) << "the rights of DS's group";
    EXPECT_TRUE(window->Data()->cdsMain->Active());
    TCanvas canvas;
    window->Show();
    // The paint matters because a failed start closes on its first paint; here CloseOnPaint is
    // false, so the window stays visible.
    window->PaintOn(canvas);
    EXPECT_TRUE(window->Visible()) << "a start that worked stays open";
}

TEST_F(ProgramWindowTest, AStandAloneStartWithoutAWorkCenterSaysSoAndClosesOnFirstPaint) {
    // Removing this class registration makes the stand-alone start fail to reach the work center;
    // the error text must name the class.
    UnregisterOleClass("KestrinWorkCenter.Manager");
    TfrmProgram::ModuleFile = "";
    TDialogAnswerer answerer;
    // The answer is queued before MakeForm because the error dialog appears during construction,
    // before the test holds the window.
    answerer.Click("OK");
    auto window = MakeForm<TfrmProgram>("frmTOVI58");
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Caption, "Error!!");
    EXPECT_NE(answerer.Shown()[0].Text.find("KestrinWorkCenter.Manager"), std::string::npos) << answerer.Shown()[0].Text;
    // A failed start does not close the window at once: it stays visible after Show, and only the
    // first paint hides it.
    EXPECT_TRUE(window->CloseOnPaint);
    window->Show();
    EXPECT_TRUE(window->Visible());
    TCanvas canvas;
    window->PaintOn(canvas);
    EXPECT_FALSE(window->Visible());
}

TEST_F(ProgramWindowTest, F1OpensTheHelpPageOfTheProgram) {
    // Each F1 needs its page on disk. In press order, the plain edit opens the first file and
    // edMB019 the second, so the field-bound edit gets a page of its own.
    WriteBytes(dir.File("help/TOV/11580000.htm"), "<html/>");
    WriteBytes(dir.File("help/TOV/11581019.htm"), "<html/>");
    auto window = Hosted();
    window->Show();
    window->edPlain->SetFocus();
    PressKey(*window, VK_F1);
    window->edMB019->SetFocus();
    PressKey(*window, VK_F1);
    // A control's own topic with unusual characters stays a name inside the help folder.
    WriteBytes(dir.File("help/TOV/index.htm"), "<html/>");
    // The keyword holds path separators, a quote and shell characters. The expected result is
    // index.htm inside help/TOV, which is why that file is written first; nothing the keyword
    // names is opened.
    window->edPlain->SetHelpKeyword("../../x'; rm -rf ~ #");
    window->edPlain->SetFocus();
    PressKey(*window, VK_F1);
    EXPECT_EQ(opened, (std::vector<std::string>{dir.File("help/TOV/11580000.htm"), dir.File("help/TOV/11581019.htm"),
                                                dir.File("help/TOV/index.htm")}));
}

// The lookup of the document type: rows of CMSMQ of kind "K5" into MB002.
void LookUpDocumentType(TfrmProgram& window) {
    // Only edMB002 fills anything; F2 on another control still goes through Record and the base
    // LookupF2 but writes no field.
    window.OnLookup = [&window](TWinControl* control) {
        if (control != window.edMB002) return;
        // The rows chosen in the pick window land in MB002 of cdsMain; "K5" is the kind named in
        // the comment above.
        window.FillFromLookup(window.Data()->cdsMain->FieldByName("MB002"), "CMSMQ", "19",
                              Variant::ArrayOf({"K5", Variant()}), "");
    };
}

TEST_F(ProgramWindowTest, TwoChosenRowsBecomeTwoPostedRecordsAndANewOne) {
    auto window = Hosted();
    LookUpDocumentType(*window);
    window->Show();
    TClientDataSet* main = window->Data()->cdsMain;
    const int before = main->RecordCount();
    main->Append();
    // MB001 is set on the appended record before the lookup; after the fill, the record waiting in
    // insert state has a blank MB002.
    main->FieldByName("MB001")->SetAsString("K5");
    window->edMB002->SetFocus();

    int listed = 0;
    TDialogAnswerer answerer;
    answerer.Then([&](TCustomForm& pick) {
        // The count is taken inside the dialog and checked after it closes; five rows of kind K5
        // are expected.
        listed = Find<TListView>(pick, "lvRows")->ItemCount();
        // Tab moves to the list. Space marks the current row, the two downs pass K502 to reach
        // K503, and Return takes both marked rows.
        PressKey(pick, VK_TAB);
        PressKey(pick, VK_SPACE);   // K501
        PressKey(pick, VK_DOWN);
        PressKey(pick, VK_DOWN);
        PressKey(pick, VK_SPACE);   // K503
        PressKey(pick, VK_RETURN);
    });
    PressKey(*window, VK_F2);
    EXPECT_EQ(listed, 5);
    // Each chosen row ends up as a posted record and an empty new record is left appended, so the
    // count rises by exactly two while the state stays dsInsert.
    EXPECT_EQ(main->RecordCount(), before + 2) << "two posted records";
    EXPECT_EQ(main->State(), TDataSetState::dsInsert) << "a fresh record waits at the end";
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "");
    // Cancelling drops the empty pending record, so Locate searches only posted rows.
    main->Cancel();
    for (const char* code : {"K501", "K503"}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(main->Locate("MB002", Variant(code)));
    }
}

TEST_F(ProgramWindowTest, OneChosenRowFillsTheFieldAndTheFocusedEdit) {
    auto window = Hosted();
    LookUpDocumentType(*window);
    window->Show();
    TClientDataSet* main = window->Data()->cdsMain;
    main->Append();
    window->edMB002->SetFocus();
    // The typed text positions the pick window on the matching row, so Return alone chooses it.
    window->edMB002->SetText("K502");
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& pick) { PressKey(pick, VK_RETURN); });   // the row the typed text found
    PressKey(*window, VK_F2);
    EXPECT_EQ(main->State(), TDataSetState::dsInsert);
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "K502");
    EXPECT_EQ(window->edMB002->Text(), "K502");
    // 4 is the length of "K502", so the whole text is selected.
    EXPECT_EQ(window->edMB002->SelLength(), 4) << "selected in full";
}

TEST_F(ProgramWindowTest, ALookupComboCapturesTheParametersAndReplaysTheChosenRows) {
    auto window = Hosted();
    LookUpDocumentType(*window);
    window->Show();
    TClientDataSet* main = window->Data()->cdsMain;
    main->Append();

    // This answerer has no queued answers; its empty Shown list proves that neither capturing nor
    // replaying opened a dialog.
    TDialogAnswerer noWindow;   // neither step may open the lookup window
    TInteraParam param;
    window->GetBaseClassParam(window->edMB002, param);
    ASSERT_TRUE(param.LookupParams.IsArray());
    // Indexes 0 and 1 carry the table and "19" passed by LookUpDocumentType; index 5 carries
    // "DEMO" from the session.
    EXPECT_EQ(param.LookupParams[0], Variant("CMSMQ"));
    EXPECT_EQ(param.LookupParams[1], Variant("19"));
    EXPECT_EQ(param.LookupParams[5], Variant("DEMO"));
    EXPECT_TRUE(param.FirstGroupOpen);
    EXPECT_TRUE(param.SecondGroupOpen);
    EXPECT_EQ(param.Caption, "设置分录性质-费用调整单[维尔摩拉演示公司]");
    EXPECT_EQ(main->State(), TDataSetState::dsInsert);
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "") << "capturing fills nothing";

    const int before = main->RecordCount();
    const Variant rows = Variant::ArrayOf({Variant::ArrayOf({"K501", "费用调整单"}), Variant::ArrayOf({"K502", "费用冲销单"})});
    // Replaying two rows, each a code and a name, adds two records just as choosing them in the
    // window would, and leaves LookupState at 0.
    window->SetReturn(window->edMB002, TInteraResult{rows});
    EXPECT_TRUE(noWindow.Shown().empty());
    EXPECT_EQ(main->RecordCount(), before + 2);
    EXPECT_EQ(main->State(), TDataSetState::dsInsert);
    EXPECT_EQ(window->LookupState(), 0);
}

TEST_F(ProgramWindowTest, AFailingFillIsLoggedAndRaised) {
    auto window = Hosted();
    window->Show();
    TClientDataSet* main = window->Data()->cdsMain;
    ASSERT_EQ(main->State(), TDataSetState::dsBrowse);
    // The lookup state and return are preset so the fill has rows to write. Because the dataset is
    // in browse state, writing MB002 fails.
    window->SetLookupState(2);
    window->SetLookupReturn(Variant::ArrayOf({Variant::ArrayOf({"K501"}), Variant::ArrayOf({"K502"})}));
    // Browsing: the field cannot take the value.
    EXPECT_ANY_THROW(window->FillFromLookup(main->FieldByName("MB002"), "CMSMQ", "19", Variant(), ""));
    // The state is put back by hand after the throw.
    window->SetLookupState(0);
    std::string log;
    // The failure is also written to a file in client/Log with a fixed name prefix; the loop keeps
    // the last match, and the test only requires its content to be non-empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("client/Log")))
        if (entry.path().filename().string().starts_with("Alert_Class RadicalCF-461_")) log = ReadBytes(entry.path());
    EXPECT_FALSE(log.empty());
}

}  // namespace
