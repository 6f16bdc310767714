// The single-table window against the work center and the in-process
// application server over the SQLite demonstration data, driven by keys and
// clicks: the window definition, the open modes, pages and keys, saving,
// sorting, the print and batch commands, related-program links, the import of
// open mode 11 and the attachment clean-up.
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/PickWindow.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/StringAlignGrid.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/FDBGrid.h"
#include "platform/vcl/Edit.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/SqlLiteral.h"
#include "src/query/QvQBE.h"
#include "src/server/UserDefINI.h"
#include "tests/src/forms/MessageLog.h"
#include "tests/src/forms/SessionTest.h"
#include "tests/src/forms/SingleWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// A window that records the related programs it starts instead of starting them.
class TfrmLinkTest : public TfrmSingleTest {
    // Declares the class registration for this window; StaticClass below links it under
    // TfrmSingleTest and builds it through NewForm, so the window can be created like the other
    // single-table windows.
    VELMORA_CLASS(TfrmLinkTest)
public:
    using TfrmSingleTest::TfrmSingleTest;
    // Records the program id and parameter joined by one space and returns 0 without starting
    // anything; the Ctrl-click test compares Started with "CMSI01 MQ001='9102'".
    int RunProgram(const std::string& programId, const std::string& parameter) override {
        Started.push_back(programId + " " + parameter);
        return 0;
    }
    // The started programs in call order, one entry per RunProgram call.
    std::vector<std::string> Started;
};

// The function-local static builds the class info once, on first call, and hands the same object
// back after that; the lambda creates the form under the given owner.
const TClassInfo& TfrmLinkTest::StaticClass() {
    static const TClassInfo info("TfrmLinkTest", &TfrmSingleTest::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TfrmLinkTest>(owner); });
    return info;
}

// A query dialog without a screen: a window owning its grid page and model.
class TTestQueryDialog : public TForm {
public:
    // Model is bound to *Grid in the initializer list, which works only because Grid is declared
    // before Model and so is created first; swapping the two members would hand the model a grid
    // that does not exist yet.
    explicit TTestQueryDialog(TComponent* owner) : TForm(owner), Model(*Grid, TQBEEnvironment{}) {}
    // Created with the dialog as its owner, so the grid lives exactly as long as the dialog.
    TStringAlignGrid* Grid = new TStringAlignGrid(this);
    TQBEModel Model;
};

class SingleCFTest : public SessionTest {
protected:
    // Every test starts from a fresh session with default options, so the registry, client
    // configuration and services exist before any window opens.
    void SetUp() override { StartSession(); }

    // A hosted window opened as the controller opens it (user DS of DEMO),
    // with the host's condition and open mode, then shown.
    template <typename T = TfrmSingleTest>
    TFormPtr<T> Open(const std::string& condition = {}, uint8_t openMode = 0, const Variant& openValue = {}) {
        // The window name and the 733 by 447 size are what the definition test checks; the name
        // matches the TOVI58 report section the windows carry.
        auto window = MakeForm<T>("frmTOVI58", 733, 447);
        // The session array holds user, company, database, 0 and "ctx"; EXPECT rather than ASSERT
        // lets the window still come back when opening fails, so the test's own checks report what
        // went wrong.
        EXPECT_TRUE(OpenHosted(*window, Variant::ArrayOf({"DS", "DEMO", "DEMO", 0, "ctx"})));
        // Condition, open mode and open value are set after OpenProgram but before Show, because
        // the show step is what applies them; the open-mode-one test sees Condition emptied after
        // it has been used once.
        window->Condition = condition;
        window->OpenMode = openMode;
        window->OpenValue = openValue;
        // Showing runs the open mode: mode 1 loads the condition and adds, mode 7 presets the new
        // record from OpenValue, and mode 11 imports the document in Condition and closes.
        window->Show();
        return window;
    }

    // The first column of the first row of a query through the server, "<none>" without a row.
    static std::string Sql(TfrmSingle& window, const std::string& sql) {
        // Runs the statement through the server's SimpleSQL counter against the DEMO database, so
        // the check sees what the window's own saves put there.
        const Variant rows = window.Brokers()->CallCounter(
            "SimpleSQL", Variant::ArrayOf({Variant(sql), Variant(""), Variant("DEMO"), Variant("N")}));
        if (!rows.IsArray() || rows.Count() == 0) return "<none>";
        // Reads from the array's low bound instead of index 0, because the result array need not
        // start at zero.
        const Variant& v = rows[rows.LowBound()][0];
        return v.IsNull() ? "" : v.AsString();
    }

    // Makes sure the company database exists (the first window creates it).
    void CreateDatabase() { Open(); }

    // Focuses the control with a click on its name and then types, so the text passes through the
    // window's key handling rather than being written into the field.
    static void Type(TCustomForm& form, TWinControl* control, const std::string& text) {
        ClickNamed(form, control->Name());
        TypeText(form, text);
    }
};

// ---- the window definition ----

TEST_F(SingleCFTest, TheWindowCarriesItsPagesGridButtonsAndMenus) {
    auto window = Open();
    EXPECT_EQ(window->Width(), 733);
    // Four pages: two head pages, the hidden user-defined page and the browse page.
    ASSERT_EQ(window->pgHead->PageCount(), 4);
    EXPECT_EQ(window->pgHead->Pages(0), window->tbsHead1);
    EXPECT_EQ(window->tbsHead1->Caption(), "详细字段");
    EXPECT_EQ(window->tbsUDF->Caption(), "自定义信息");
    EXPECT_FALSE(window->tbsUDF->TabVisible());
    EXPECT_EQ(window->pgHead->Pages(3), window->tbsBrowse) << "the browse page stays last";
    EXPECT_EQ(window->tbsBrowse->Caption(), "信息浏览");
    EXPECT_EQ(window->gdHead->Parent(), window->tbsBrowse);
    // The grid colour is checked as the raw number the definition sets.
    EXPECT_EQ(window->gdHead->Color(), 15532027);
    EXPECT_TRUE(window->gdHead->TitleButtons());
    EXPECT_FALSE(window->gdHead->Options().Contains(TwwDBGridOption::dgMultiSelect))
        << "batch selection goes through the selection column";
    EXPECT_EQ(window->Status->Panels()->Items(0)->Width(), 45);

    std::vector<std::string> buttons;
    // Collects the toolbar button names in their order on the bar, separators included, so any
    // reordering fails the comparison.
    for (int i = 0; i < window->ToolBar1->ButtonCount(); ++i) buttons.push_back(window->ToolBar1->Buttons(i)->Name());
    EXPECT_EQ(buttons, (std::vector<std::string>{"btnAdd", "btnQuery", "btnEdit", "btnDelete", "btnPrint",
                                                 "ToolButton6", "btnColorQuery", "btnCalc", "btnFirst", "btnPrior",
                                                 "btnNext", "btnLast", "btnReFresh", "ToolButton12", "btnOK",
                                                 "btnCancel"}));
    EXPECT_EQ(window->btnOK->Hint(), "保存");
    EXPECT_EQ(window->btnOK->ImageIndex(), 10);
    EXPECT_EQ(window->btnCancel->ImageIndex(), 11);
    EXPECT_EQ(window->btnCalc->Hint(), "计算器");
    EXPECT_EQ(window->btnCalc->ImageIndex(), 12);
    EXPECT_EQ(window->btnColorQuery->ImageIndex(), 13);
    EXPECT_FALSE(window->btnColorQuery->Visible()) << "colour management is off for DS";
    EXPECT_EQ(window->ReportSection, "TOVI58");
    EXPECT_TRUE(window->btnPrint->Enabled()) << "the program's print code enables printing from the start";
    EXPECT_EQ(window->btnPrint->DropdownMenu(), window->popPrint);

    // Each entry is a menu item name, its caption and its shortcut text; an empty shortcut means
    // the item has none.
    const std::vector<std::tuple<std::string, std::string, std::string>> items = {
        {"miPreview", "预览(&B)", ""},          {"miPrint", "打印(&T)", ""},
        {"miVoucherFormats", "凭证格式", ""},   {"miPrior", "上一个(&P)", "Ctrl+P"},
        {"miNext", "下一个(&N)", "Ctrl+N"},     {"miOK", "确定", "F12"},
        {"miCancel", "取消", ""},               {"miExport", "汇出(&E)", ""},
        {"miTable2Excel", "资料转Excel(含格式)", "Ctrl+F1"}, {"miTable2Excel2", "资料转Excel(不含格式)", "Ctrl+F2"},
        {"P1", "整批处理(&P)", ""},             {"miBBPrint", "整批打印", ""},
        {"miBBSelectAll", "全选", ""},          {"miBBUnSelectAll", "全不选", ""},
        {"miTools", "工具(&T)", ""},            {"miCacl", "计算器", ""},
        {"miOptions", "选项(&O)", ""},          {"miDirectPrint", "直接打印", ""},
        {"miPriewPrint", "打印预览", ""},       {"miVoucherFormatsPrint", "凭证格式", ""}};
    for (const auto& [name, caption, shortCut] : items) {
        // Names the item in any failure inside the loop.
        SCOPED_TRACE(name);
        auto* item = Find<TMenuItem>(*window, name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Caption(), caption);
        EXPECT_EQ(ShortCutToText(item->ShortCut()), shortCut);
    }
    std::vector<std::string> menus;
    for (int i = 0; i < window->MainMenu->Items()->Count(); ++i)
        menus.push_back(window->MainMenu->Items()->Items(i)->Name());
    EXPECT_EQ(menus, (std::vector<std::string>{"MenuItem1", "MenuItem11", "miExport", "P1", "miTools", "MenuItem16"}));
    // The preview item sits directly after the delete item in the first main menu.
    EXPECT_EQ(window->MenuItem1->IndexOf(window->miPreview), window->MenuItem1->IndexOf(window->miDelete) + 1);

    // The last control of each head page; Enter on one of them moves to the next page, and Enter
    // on LastControl saves, as the Enter test walks through.
    EXPECT_EQ(window->PageLastControls, (std::vector<std::string>{"edMB003", "rdgMB048"}));
    EXPECT_EQ(window->LastControl, window->rdgMB048);
    // The user-defined edits bound to cdsMain: UDF01 is named by ADMMD, the next by its number.
    auto* udf01 = Find<TQvBtnDBEdit>(*window, "edUDF01");
    auto* udf02 = Find<TQvBtnDBEdit>(*window, "edUDF02");
    ASSERT_NE(udf01, nullptr);
    EXPECT_EQ(udf01->Caption(), "备用说明");
    EXPECT_EQ(udf02->Caption(), "自定义项2");
    EXPECT_EQ(udf01->DataSource(), window->Data()->dsMain);
    // The field is kept out of the grid but is still bound to its edit on the user-defined page.
    EXPECT_FALSE(window->Main()->FieldByName("UDF01")->Visible()) << "kept out of the grid";
    EXPECT_EQ(udf01->Hint(), "[F2]常用语查询");
}

// ---- open modes ----

TEST_F(SingleCFTest, OpenModeOneLoadsTheConditionThenAddsARecord) {
    // Opens in mode 1 with a host condition: the condition is loaded, and then a record is added.
    auto window = Open("MB002 = 'K502'", 1);
    EXPECT_TRUE(window->ConditionApplied);
    EXPECT_TRUE(window->Condition.empty()) << "the show step uses the condition once";
    // EditState 2 is adding, 1 editing and 0 browsing, as the tests that follow show.
    EXPECT_EQ(window->EditState(), 2);
    EXPECT_EQ(window->Main()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(window->CurrentWhere, "1=2") << "the add loads an empty set";
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1);
    EXPECT_EQ(window->ActiveControl(), window->edMB001);
    EXPECT_FALSE(window->tbsBrowse->TabVisible());
    EXPECT_TRUE(window->btnOK->Enabled());
    EXPECT_EQ(window->Status->Panels()->Items(0)->Text(), "新增");
}

TEST_F(SingleCFTest, OpenModeSevenPresetsTheRecordAndClosesAfterSavingWithReturnCodeOne) {
    // The preset is two-dimensional: the first index chooses name (0) or value (1), the second the
    // field; here At(0,0)/At(1,0) give MB001 = K5 and At(0,1)/At(1,1) give MB019.
    Variant preset = Variant::CreateArray({VarBounds{0, 1}, VarBounds{0, 1}});
    preset.At(0, 0) = Variant("MB001");
    preset.At(1, 0) = Variant("K5");
    preset.At(0, 1) = Variant("MB019");
    preset.At(1, 1) = Variant("由主程序带入");
    auto window = Open({}, 7, preset);
    ASSERT_EQ(window->EditState(), 2);
    EXPECT_TRUE(window->PassedValues);
    EXPECT_EQ(window->Main()->FieldByName("MB001")->AsString(), "K5");
    EXPECT_EQ(window->Main()->FieldByName("MB019")->AsString(), "由主程序带入");
    Type(*window, window->edMB002, "K509");
    Type(*window, window->edMB003, "9101");
    // From here the window is reached through keep, which the close handler below captures by
    // reference to read ReturnCode.
    TFormPtr<TfrmSingleTest> keep = std::move(window);
    bool closed = false;
    int32_t returnCode = 0;
    // Runs the window's own close handler first, then records the close and forces caHide, so the
    // form is only hidden and can still answer the Sql query after the save closes it.
    keep->OnClose = [&, inner = keep->OnClose](TObject* sender, TCloseAction& action) {
        inner(sender, action);
        closed = true;
        returnCode = keep->ReturnCode;
        action = TCloseAction::caHide;
    };
    // F12 is the OK shortcut; in mode 7 a successful save also closes the window with return code
    // 1.
    PressKey(*keep, VK_F12);
    EXPECT_TRUE(closed);
    EXPECT_EQ(returnCode, 1);
    // The preset MB019 reached the table even though it was never typed.
    EXPECT_EQ(Sql(*keep, "SELECT MB019 FROM AJSMB WHERE MB002 = 'K509'"), "由主程序带入");
}

TEST_F(SingleCFTest, ClosingOpenModeSevenWithYesSavesAndClosesOnce) {
    // A preset with a single field: the second dimension has just index 0.
    Variant preset = Variant::CreateArray({VarBounds{0, 1}, VarBounds{0, 0}});
    preset.At(0, 0) = Variant("MB001");
    preset.At(1, 0) = Variant("K5");
    TDialogAnswerer answers;
    // Queued before opening, so the prompt shown while the window closes finds its answer.
    answers.Click("Yes");   // D/000001: save on the way out
    auto window = Open({}, 7, preset);
    Type(*window, window->edMB002, "K508");
    Type(*window, window->edMB003, "9101");
    int closes = 0;
    window->OnClose = [&, inner = window->OnClose](TObject* sender, TCloseAction& action) {
        inner(sender, action);
        ++closes;
        action = TCloseAction::caHide;
    };
    // Closing with an unsaved record asks whether to save; answering Yes saves, and the count
    // checks that the save and the close together fire OnClose once.
    window->Close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(window->ReturnCode, 1);
    EXPECT_EQ(Sql(*window, "SELECT MB003 FROM AJSMB WHERE MB002 = 'K508'"), "9101");
}

TEST_F(SingleCFTest, OpenModeElevenImportsTheDocumentAndCloses) {
    // Head fields are separated by "|" and each <r> is one record; the second record also carries
    // a body row while no body fields are declared.
    const std::string document =
        R"(<dataimport headfields="MB001|MB002|MB003|MB019" bodyfields="">)"
        R"(<r><head><row MB001="K5" MB002="K511" MB003="9101" MB019="导入一"/></head></r>)"
        R"(<r><head><row MB001="K5" MB002="K512" MB003="9102" MB019="导入二"/></head><body><row/></body></r>)"
        R"(</dataimport>)";
    // Collects the codes of every message shown while it lives; an import that succeeds logs none.
    TMessageLog log;
    auto window = Open(document, 11);
    EXPECT_TRUE(window->ImportDone);
    EXPECT_FALSE(window->Showing()) << "the window closes after the import";
    EXPECT_EQ(Sql(*window, "SELECT MB019 FROM AJSMB WHERE MB002 = 'K511'"), "导入一");
    EXPECT_EQ(Sql(*window, "SELECT MB003 FROM AJSMB WHERE MB002 = 'K512'"), "9102");
    EXPECT_TRUE(log.Codes.empty());
}

TEST_F(SingleCFTest, AnImportThatFailsStopsWithAMessageAndKeepsWhatWasSaved) {
    // One failing import and what should survive it.
    struct TCase {
        const char* Name;
        const char* Document;
        // A single value, since Sql reads only the first column of the first row; each case leaves
        // at most one extra record.
        const char* Saved;     // MB002 values in the table afterwards, beyond the demonstration's
        bool Done;
    };
    // Each case fails at a different step: a field the table lacks, a value too long for its
    // field, a key already in the table, text for a number field, broken XML, and an empty
    // document.
    const TCase cases[] = {
        {"unknown head field", R"(<dataimport headfields="MB001|MB999"><r><head><row MB001="K5"/></head></r></dataimport>)",
         "", true},
        {"value too long for its field",
         R"(<dataimport headfields="MB001|MB002|MB003"><r><head><row MB001="K5" MB002="K521" MB003="9101"/></head></r>)"
         R"(<r><head><row MB001="K5" MB002="K52222" MB003="9101"/></head></r></dataimport>)",
         "K521", true},
        {"duplicate key refused by the server",
         R"(<dataimport headfields="MB001|MB002|MB003"><r><head><row MB001="K5" MB002="K531" MB003="9101"/></head></r>)"
         R"(<r><head><row MB001="K5" MB002="K501" MB003="9101"/></head></r></dataimport>)",
         "K531", true},
        {"text for a number field",
         R"(<dataimport headfields="MB001|MB002|MB003|UDF51"><r><head><row MB001="K5" MB002="K541" MB003="9101" UDF51="abc"/></head></r></dataimport>)",
         "", true},
        {"malformed document", "<dataimport><r></dataimport>", "", true},
        {"empty document", "", "", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh data folder for each case makes the server create a new database, so each case
        // starts again from the three demonstration records K501 to K503.
        TempDir fresh;
        ScopedEnv freshData{"VELMORA_DATA_DIR", fresh.File("data").c_str()};
        TMessageLog log;
        TDialogAnswerer answers;
        // Three OK answers cover any error dialogs the import shows.
        for (int i = 0; i < 3; ++i) answers.Click("OK");
        auto window = Open(c.Document, 11);
        EXPECT_EQ(window->ImportDone, c.Done);
        // An empty document imports nothing: ImportDone stays false and no message is shown; every
        // other case ends on E/000032.
        if (*c.Document) {
            ASSERT_FALSE(log.Codes.empty());
            EXPECT_EQ(log.Codes.back(), "E/000032");
        }
        // Leaves out the demonstration records, so only what the import saved before stopping is
        // counted.
        const std::string extra = Sql(*window, "SELECT MB002 FROM AJSMB WHERE MB002 NOT IN ('K501','K502','K503')");
        // Without an expected record the query should find no row at all.
        EXPECT_EQ(extra, *c.Saved ? c.Saved : "<none>");
    }
}

// Ten thousand records, all of which must reach the table with no message.
TEST_F(SingleCFTest, ALargeImportSavesEveryRecord) {
    std::string document = R"(<dataimport headfields="MB001|MB002|MB003">)";
    // MB001 is "L" plus i / 1000 and MB002 is i % 1000 through FormatIntZero(4, …), so each
    // (MB001, MB002) pair is distinct; i = 2345, for example, gives MB001 "L2" and MB002 from 345.
    for (int i = 0; i < 10000; ++i)
        document += "<r><head><row MB001=\"L" + std::to_string(i / 1000) + "\" MB002=\"" + FormatIntZero(4, i % 1000) +
                    "\" MB003=\"9101\"/></head></r>";
    document += "</dataimport>";
    TMessageLog log;
    auto window = Open(document, 11);
    EXPECT_TRUE(log.Codes.empty());
    // All ten thousand share an MB001 starting with L and nothing else in the table does.
    EXPECT_EQ(Sql(*window, "SELECT COUNT(*) FROM AJSMB WHERE MB001 LIKE 'L%'"), "10000");
}

// ---- pages and keys ----

TEST_F(SingleCFTest, EnterMovesThroughThePagesAndSavesOnTheLastControl) {
    auto window = Open();
    // With KeepOnAdd off, saving returns to browsing (EditState 0) rather than starting another
    // record.
    window->KeepOnAdd = false;
    ClickNamed(*window, "btnAdd");
    ASSERT_EQ(window->ActiveControl(), window->edMB001);
    TypeText(*window, "K5");
    // Enter moves focus to the next control rather than saving.
    PressKey(*window, VK_RETURN);
    EXPECT_EQ(window->ActiveControl(), window->edMB002);
    TypeText(*window, "K504");
    PressKey(*window, VK_RETURN);
    TypeText(*window, "9102");
    PressKey(*window, VK_RETURN);
    // MB003 is the last control of the first head page, so Enter moves on to the second page.
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead2) << "the last control of a page moves to the next page";
    EXPECT_EQ(window->ActiveControl(), window->edMB019);
    TypeText(*window, "说明");
    PressKey(*window, VK_RETURN);
    EXPECT_EQ(window->ActiveControl(), window->chkMB021);
    PressKey(*window, VK_SPACE);   // ticks: "Y"
    PressKey(*window, VK_RETURN);
    // Focus lands on the radio group's first button, the first of its inner controls.
    EXPECT_EQ(window->ActiveControl(), window->rdgMB048->Controls(0));
    // Chooses the second item through delivered input, as a user's click would.
    DeliverInput([&] { window->rdgMB048->SetItemIndex(1); });   // "汇总": "2"
    PressKey(*window, VK_RETURN);
    EXPECT_EQ(window->EditState(), 0) << "Enter on the last control of the last head page saves";
    // Concatenating three columns checks the tick, the radio choice and the text in one query:
    // "Y", "2" and "说明".
    EXPECT_EQ(Sql(*window, "SELECT MB021 || MB048 || MB019 FROM AJSMB WHERE MB002 = 'K504'"), "Y2说明");
}

TEST_F(SingleCFTest, PageKeysNeverReachTheBrowsePageWhileEditing) {
    auto window = Open();
    using S = TShiftStateItem;
    ClickNamed(*window, "btnAdd");
    // Ctrl+PageDown moves one page forward.
    PressKey(*window, VK_NEXT, {S::ssCtrl});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead2);
    PressKey(*window, VK_NEXT, {S::ssCtrl});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1) << "round to page 0, not to the browse page";
    PressKey(*window, VK_PRIOR, {S::ssCtrl});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead2) << "from page 0 to the last head page";
    // Ctrl+Shift+Tab moves one page back, just as Ctrl+PageUp does.
    PressKey(*window, VK_TAB, {S::ssCtrl, S::ssShift});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1);
    // Escape cancels the add, back to browsing, where the browse tab shows again.
    PressKey(*window, VK_ESCAPE);
    ASSERT_EQ(window->EditState(), 0);
    EXPECT_TRUE(window->tbsBrowse->TabVisible());
    // From the first head page two steps reach the browse page: the second head page, then past
    // the hidden user-defined page to the browse page.
    PressKey(*window, VK_NEXT, {S::ssCtrl});
    PressKey(*window, VK_NEXT, {S::ssCtrl});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsBrowse) << "browsing, the browse page is one of the rounds";
    // With the grid focused, Enter leaves the browse page for the record.
    window->gdHead->SetFocus();
    PressKey(*window, VK_RETURN);
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1) << "Enter in the grid shows the record";
}

TEST_F(SingleCFTest, BarredPagesAndTheBrowsePageSnapBack) {
    TMessageLog log;
    TDialogAnswerer answers;
    // Answers the message shown when a barred page is refused.
    answers.Click("OK");
    auto window = Open();
    // Empty rights bar every page but the first, so page keys cannot leave it.
    window->ParseRights("", "", "");   // no power data: every page but the first is barred
    // Rights take effect only once they are applied to the commands.
    window->ApplyRightsToCommands();
    PressKey(*window, VK_NEXT, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1);

    auto editing = Open();
    ClickNamed(*editing, "btnEdit");
    ASSERT_EQ(editing->EditState(), 1);
    // Forces the browse tab visible while editing, which the window normally hides, so a page
    // change to it can be tried.
    editing->tbsBrowse->SetTabVisible(true);   // as a tab the user could reach
    // Asking for the browse page while editing snaps back to the first head page.
    editing->pgHead->ChangeActivePage(editing->tbsBrowse);
    EXPECT_EQ(editing->pgHead->ActivePage(), editing->tbsHead1) << "FocusPageOne keeps the record in view";
}

// ---- saving ----

TEST_F(SingleCFTest, KeepOnAddLeavesAFreshRecordAfterSaving) {
    auto window = Open();
    // KeepOnAdd is on by default.
    ASSERT_TRUE(window->KeepOnAdd);
    ClickNamed(*window, "btnAdd");
    Type(*window, window->edMB001, "K5");
    Type(*window, window->edMB002, "K505");
    Type(*window, window->edMB003, "9101");
    ClickNamed(*window, "btnOK");
    // After the save the window is adding again, on a new empty record.
    EXPECT_EQ(window->EditState(), 2);
    EXPECT_EQ(window->Main()->State(), TDataSetState::dsInsert);
    EXPECT_EQ(window->Main()->FieldByName("MB002")->AsString(), "");
    // The saved record reached the table even though the window moved on to a new one.
    EXPECT_EQ(Sql(*window, "SELECT MB003 FROM AJSMB WHERE MB002 = 'K505'"), "9101");
}

// MB001 is typed, while the key MB002 and the required MB003 are left empty.
TEST_F(SingleCFTest, KeyFieldsAreCheckedBeforeTheRequiredFields) {
    TMessageLog log;
    TDialogAnswerer answers;
    answers.Click("OK");
    auto window = Open();
    ClickNamed(*window, "btnAdd");
    Type(*window, window->edMB001, "K5");
    PressKey(*window, VK_F12);
    // Only one message, for the empty key; the required-field check never runs because the key
    // check stops the save first.
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"E/000003"}));
    ASSERT_EQ(answers.Shown().size(), 1u);
    // The message names MB002 by its display label.
    EXPECT_NE(answers.Shown()[0].Text.find(window->Main()->FieldByName("MB002")->DisplayLabel()), std::string::npos);
    // Focus goes to the edit of the missing key.
    EXPECT_EQ(window->ActiveControl(), window->edMB002);
    EXPECT_EQ(window->EditState(), 2) << "nothing saved, still adding";
}

TEST_F(SingleCFTest, AFailedSaveShowsItsMessageAndStaysInEdit) {
    TMessageLog log;
    TDialogAnswerer answers;
    // Two OK answers cover the dialogs of a refused save.
    for (int i = 0; i < 2; ++i) answers.Click("OK");
    auto window = Open();
    window->KeepOnAdd = false;
    ClickNamed(*window, "btnAdd");
    Type(*window, window->edMB001, "K5");
    // K501 is already in the table, so the server refuses the new record.
    Type(*window, window->edMB002, "K501");   // the demonstration has it
    Type(*window, window->edMB003, "9101");
    PressKey(*window, VK_F12);
    ASSERT_FALSE(log.Codes.empty());
    // E/000008 is the last message shown, the refused save.
    EXPECT_EQ(log.Codes.back(), "E/000008");
    EXPECT_TRUE(window->SaveFailed);
    // The data set stays out of browse state, so the user can correct the record and try again.
    EXPECT_NE(window->Main()->State(), TDataSetState::dsBrowse);
}

// ---- the grid ----

TEST_F(SingleCFTest, TitleClicksSortAscendingThenDescending) {
    auto window = Open();
    // The grid is on the browse page, so it must be showing to take clicks.
    window->pgHead->SetActivePage(window->tbsBrowse);
    // Moves to the first record and reads its key, showing the sort order in effect.
    auto firstKey = [&] {
        window->Main()->First();
        return window->Main()->FieldByName("MB002")->AsString();
    };
    // Finds the field's grid column (shifted by the indicator column), clicks two pixels inside
    // its title cell in row 0, and reads back the sort image the title handler reports.
    auto title = [&](const char* fieldName) {
        TFDBGrid& grid = *window->gdHead;
        int col = -1;
        for (int i = 0; i < grid.FieldCount(); ++i)
            if (grid.Fields(i)->FieldName() == fieldName) col = i + grid.IndicatorOffset();
        const TRect cell = grid.CellRect(col, 0);
        Click(grid, cell.Left + 2, cell.Top + 2);
        TwwTitleImageAttributes image;
        window->gdHead->OnCalcTitleImage(window->gdHead, window->Main()->FieldByName(fieldName), image);
        return image.ImageIndex;
    };
    // The first click sorts ascending (image 0), the second descending (image 1), and the third
    // ascending again.
    EXPECT_EQ(title("MB002"), 0);
    EXPECT_EQ(firstKey(), "K501");
    EXPECT_EQ(title("MB002"), 1);
    EXPECT_EQ(firstKey(), "K503");
    EXPECT_EQ(title("MB002"), 0);
    EXPECT_EQ(firstKey(), "K501");
    TFont font;
    TBrush brush;
    TAlignment alignment = TAlignment::taCenter;
    // The title handler paints key fields with the same colour as the key edits.
    window->gdHead->OnCalcTitleAttributes(window->gdHead, "MB002", &font, &brush, alignment);
    EXPECT_EQ(brush.Color(), RGB(0, 200, 200)) << "key titles";
    TCanvas canvas;
    // Painting lays out the grid, which is when the blank area below the rows is measured.
    window->gdHead->PaintOn(canvas);
    EXPECT_GT(window->gdHead->BlankRowCount(), 0) << "three records leave a striped blank area below them";
}

TEST_F(SingleCFTest, SpaceOnTheSelectionColumnMarksRowsThatBatchPrintPrintsInOrder) {
    auto window = Open();
    // Batch print needs a print section, and it only takes effect once the command flags are
    // applied again.
    window->ReportSection = "TOVI58";
    window->ApplyCommandFlags();
    ASSERT_TRUE(window->miBBPrint->Enabled());
    TField* select = window->Data()->SelectField();
    ASSERT_NE(select, nullptr);
    EXPECT_TRUE(select->Visible()) << "the selection column shows while batch selection is possible";
    window->pgHead->SetActivePage(window->tbsBrowse);
    window->gdHead->SetFocus();
    // Space marks rows only while the selection column is the selected field.
    window->gdHead->SetSelectedField(select);
    // Rows are marked in the order 3, 1, 2, that is K503, K501, K502; batch print follows the
    // marking order, not the record order.
    for (int row : {3, 1, 2}) {
        window->Main()->SetRecNo(row);
        PressKey(*window, VK_SPACE);
    }
    EXPECT_EQ(window->gdHead->SelectedList().size(), 3u);
    // Row 2's selection cell reads "Y" once it is marked.
    EXPECT_EQ(window->gdHead->CellText(2, select), "Y");
    // The batch menu is dropped down before its item is clicked, as a user would do.
    DeliverInput([&] { window->MainMenu->DropDown(window->P1); });
    DeliverInput([&] { window->miBBPrint->Click(); });
    EXPECT_EQ(window->Printed, (std::vector<std::string>{"K503", "K501", "K502"}));
    // Printing clears the marks.
    EXPECT_TRUE(window->gdHead->SelectedList().empty());
    window->Main()->SetRecNo(1);
    PressKey(*window, VK_SPACE);
    PressKey(*window, VK_SPACE);
    EXPECT_TRUE(window->gdHead->SelectedList().empty()) << "a second Space unmarks";

    // A double click marks the row clicked on the selection column and shows the
    // record anywhere else.
    TFDBGrid& grid = *window->gdHead;
    // The selection column sits right after the indicator; row 3 is the third record, K503, since
    // row 0 holds the titles.
    const TRect mark = grid.CellRect(grid.IndicatorOffset(), 3);
    DoubleClick(grid, mark.Left + 2, mark.Top + 2);
    ASSERT_EQ(grid.SelectedList().size(), 1u);
    EXPECT_EQ(window->Main()->FieldByName("MB002")->AsString(), "K503");
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsBrowse);
    // A data column two along from the selection column: the double click shows the record on the
    // first head page and leaves the mark alone.
    const TRect other = grid.CellRect(grid.IndicatorOffset() + 2, 1);
    DoubleClick(grid, other.Left + 2, other.Top + 2);
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsHead1);
    EXPECT_EQ(grid.SelectedList().size(), 1u);
}

// ---- printing ----

TEST_F(SingleCFTest, PrintCommandsNeedAPrintCode) {
    auto window = Open();
    // Runs once without a print section and once with one; the print commands follow whether the
    // section is set.
    for (const char* section : {"", "TOVI58"}) {
        SCOPED_TRACE(section);
        window->ReportSection = section;
        window->ApplyCommandFlags();
        const bool on = *section != 0;
        EXPECT_EQ(window->btnPrint->Enabled(), on);
        for (TMenuItem* item : {window->miPrint, window->miPreview, window->miVoucherFormats, window->miBBPrint})
            EXPECT_EQ(item->Enabled(), on) << item->Name();
    }
    // Export to Excel does not depend on the print section.
    EXPECT_TRUE(window->miTable2Excel->Enabled());
    EXPECT_TRUE(window->miTable2Excel2->Enabled());
    TDialogAnswerer answers;
    answers.Click("OK");   // the edit's audit stamp counts as a change
    ClickNamed(*window, "btnEdit");
    // Printing, export and batch print are all off while a record is being edited.
    for (TMenuItem* item : {window->miPrint, window->miTable2Excel, window->miTable2Excel2, window->miBBPrint})
        EXPECT_FALSE(item->Enabled()) << item->Name() << " while editing";
    // Escape cancels the edit, so printing is possible again.
    PressKey(*window, VK_ESCAPE);
    DeliverInput([&] { window->miPreview->Click(); });
    DeliverInput([&] { window->miPrint->Click(); });
    // Preview and print each print the current record, K501; the preview entry carries its own
    // marker.
    EXPECT_EQ(window->Printed, (std::vector<std::string>{"K501 preview", "K501"}));
    // The preview flag is reset after previewing.
    EXPECT_FALSE(window->PrintPreview);
}

TEST_F(SingleCFTest, VoucherFormatMenuTicksAndWritesTheDefaultPerRecordKey) {
    TMessageLog log;
    TDialogAnswerer answers;
    answers.Click("OK");
    auto window = Open();
    // The section is given in lower case, while the default below is read back under "TOVI58".
    window->ReportSection = "tovi58";
    window->ApplyCommandFlags();
    // Opening the first main menu fills the voucher format submenu.
    window->MenuItem1Click(window->MenuItem1);
    TMenuItem* menu = window->miVoucherFormats;
    ASSERT_EQ(menu->Count(), 2);
    EXPECT_EQ(menu->Items(0)->Caption(), "分录性质明细");
    EXPECT_EQ(menu->Items(1)->Caption(), "分录性质清单");
    EXPECT_FALSE(menu->Items(0)->Checked());
    // Picking a format asks (W/100079) whether to make it this machine's default, and the queued
    // OK accepts.
    DeliverInput([&] { menu->Items(1)->Click(); });
    EXPECT_EQ(log.Codes, (std::vector<std::string>{"W/100079"}));
    EXPECT_NE(answers.Shown().at(0).Text.find("将格式[分录性质清单]设为本机默认格式?"), std::string::npos);
    EXPECT_TRUE(menu->Items(1)->Checked());
    // The default is stored for the program under the record's MB001 value K5.
    EXPECT_EQ(TUserDefIni().GetFormatName("TOVI58", "K5"), "分录性质清单");

    // Another key has its own default (none): the menu shows it when it opens.
    window->Main()->Locate("MB002", Variant("K502"));
    ASSERT_TRUE(window->Main()->FieldByName("MB001")->AsString() == "K5");
    // Writing "<New>" as the default leaves no format matching it.
    TUserDefIni().SetFormatName("TOVI58", "K5", "<New>");
    // The print button's popup fills its own copy of the format list.
    window->popPrintPopup(window->popPrint);
    EXPECT_EQ(window->miVoucherFormatsPrint->Count(), 2);
    window->MenuItem1Click(window->MenuItem1);
    // Reopening the menu rereads the default, so no format stays ticked.
    EXPECT_FALSE(menu->Items(1)->Checked());
}

TEST_F(SingleCFTest, AProgramWithoutFormatsShowsOneDisabledItem) {
    auto window = Open();
    // A section without formats leaves the popup with a single placeholder item.
    window->ReportSection = "NOFORMS";
    window->popPrintPopup(window->popPrint);
    ASSERT_EQ(window->miVoucherFormatsPrint->Count(), 1);
    EXPECT_EQ(window->miVoucherFormatsPrint->Items(0)->Caption(), "<无格式>");
    // The placeholder cannot be clicked.
    EXPECT_FALSE(window->miVoucherFormatsPrint->Items(0)->Enabled());
}

// "sQuery" names both this item and the lookup hints of user-defined fields;
// a language file gives the item its own text with "sNoFormat".
TEST_F(SingleCFTest, TheNoFormatItemTakesItsOwnTextBeforeTheSharedOne) {
    // Each case writes a different message set to the language file, and the expected caption of
    // the placeholder item.
    const struct {
        const char* name;
        const char* messages;
        const char* caption;
    } cases[] = {
        {"only the shared text", "<sQuery Msg=\"(none)\"/>", "(none)"},
        {"both texts", "<sQuery Msg=\"%s lookup\"/><sNoFormat Msg=\"(no format)\"/>", "(no format)"},
        {"neither", "<sOther Msg=\"x\"/>", "<无格式>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The language file is rewritten before each window opens, so each window reads that
        // case's messages.
        WriteBytes(dir.File("client/MultiLanguage/CHS/TfrmSingle.Lng"),
                   std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TfrmSingle>") + c.messages + "</TfrmSingle>");
        auto window = Open();
        window->ReportSection = "NOFORMS";
        window->popPrintPopup(window->popPrint);
        ASSERT_EQ(window->miVoucherFormatsPrint->Count(), 1);
        // sNoFormat wins when present; without it sQuery is used, and with neither the built-in
        // text is used.
        EXPECT_EQ(window->miVoucherFormatsPrint->Items(0)->Caption(), c.caption);
    }
}

// ---- required and key fields ----

TEST_F(SingleCFTest, RequiredAndKeyControlsAreColouredAndEditableCombosRequiredOutsideGB) {
    TDialogAnswerer answers;
    // The answer is queued before opening, so it is ready when the edit begins.
    answers.Click("OK");   // the edit's audit stamp counts as a change
    auto window = Open();
    // Required fields show a pale yellow, key fields the same colour as the key titles in the
    // grid.
    EXPECT_EQ(window->edMB003->Color(), RGB(255, 255, 175));
    EXPECT_EQ(window->edMB001->Color(), RGB(0, 200, 200));
    EXPECT_EQ(window->edMB002->Color(), RGB(0, 200, 200));
    // The list reads "dataset:field,field"; with code page 936 only MB003 is required.
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003") << "interface and system both 936";
    ClickNamed(*window, "btnEdit");
    // Editing locks the key edits; adding unlocks them again.
    EXPECT_FALSE(window->edMB002->Enabled()) << "keys are typed when adding, not when editing";
    EXPECT_TRUE(window->edMB019->Enabled());
    PressKey(*window, VK_ESCAPE);
    ClickNamed(*window, "btnAdd");
    EXPECT_TRUE(window->edMB002->Enabled());
    PressKey(*window, VK_ESCAPE);

    // The rewritten client configuration affects only windows opened afterwards.
    WriteClientIni("950");
    auto big5 = Open();
    // With interface code page 950 the editable combo's field MB034 is required as well.
    EXPECT_EQ(big5->RequiredFields(), "cdsMain:MB003,MB034");
}

// ---- field services ----

TEST_F(SingleCFTest, ASourceFieldRecomputesItsDerivedUserDefinedValue) {
    auto window = Open();
    ClickNamed(*window, "btnEdit");
    // Setting the source field MB006 makes the window recompute UDF01 from it.
    SetFieldValue(window->Main()->FieldByName("MB006"), "1001", false);
    EXPECT_EQ(window->Main()->FieldByName("UDF01")->AsString(), "库存现金");
    SetFieldValue(window->Main()->FieldByName("MB006"), "2202", false);
    // A second value gives a second result, so UDF01 follows every change, not just the first one.
    EXPECT_EQ(window->Main()->FieldByName("UDF01")->AsString(), "应付账款");
}

TEST_F(SingleCFTest, TheCalculatorWorksOnTheFocusedNumericField) {
    TDialogAnswerer answers;
    std::string handedOver;
    // Handles the calculator once it appears: reads the expression it was handed, replaces it with
    // 12*3 and confirms.
    answers.Then([&](TCustomForm& calculator) {
        auto* expression = Find<TEdit>(calculator, "edtExpression");
        handedOver = expression->Text();
        expression->SetText("12*3");
        ClickNamed(calculator, "btnOK");
    });
    auto window = Open();
    ClickNamed(*window, "btnEdit");
    // The user-defined page is hidden by default, so it is shown first to reach edUDF51.
    window->tbsUDF->SetTabVisible(true);
    window->pgHead->SetActivePage(window->tbsUDF);
    auto* edit = Find<TQvBtnDBEdit>(*window, "edUDF51");
    ASSERT_TRUE(edit->CanFocus());
    edit->SetFocus();
    // Typing "+" in a numeric field opens the calculator.
    TypeText(*window, "+");
    // No handler is left waiting, so the calculator did open.
    EXPECT_EQ(answers.Pending(), 0u);
    EXPECT_EQ(handedOver, "") << "the field's display text: empty in the demonstration";
    // The result 12*3 = 36 is written back to the field.
    EXPECT_EQ(window->Main()->FieldByName("UDF51")->AsFloat(), 36);
}

TEST_F(SingleCFTest, F2OnAUserDefinedEditOpensItsLinkedLookup) {
    CreateDatabase();
    // F2LINK and the PROGFORMAT entry link edUDF02 to the CMSMQ lookup, with MB001 as its
    // condition.
    ExecuteSql("INSERT INTO F2LINK VALUES ('1', 'CMSMQ', '19', 'CMSMQ', '19');"
          "INSERT INTO PROGFORMAT VALUES ('DEMO', 'TOVI58', '<MT_User><Components>"
          "<Component ID=\"edUDF02\"><DataSource>CMSMQ</DataSource><RefFileID>CMSMQ-19</RefFileID>"
          "<RefCondID>MB001</RefCondID></Component></Components></MT_User>');");
    std::vector<std::vector<std::string>> listed;
    TDialogAnswerer answers;
    // Checks what the lookup lists, then picks the row at index 1.
    answers.Then([&](TCustomForm& lookup) {
        auto* pick = dynamic_cast<IPickWindow*>(&lookup);
        ASSERT_NE(pick, nullptr);
        listed = pick->ListedRows();
        pick->PickRows({1});
    });
    answers.Click("OK");   // the edit's audit stamp counts as a change
    auto window = Open();
    auto* edit = Find<TQvBtnDBEdit>(*window, "edUDF02");
    // The F2 hint takes the edit's caption.
    EXPECT_EQ(edit->Hint(), "[F2]自定义项2查询");
    ClickNamed(*window, "btnEdit");
    window->tbsUDF->SetTabVisible(true);
    window->pgHead->SetActivePage(window->tbsUDF);
    edit->SetFocus();
    PressKey(*window, VK_F2);
    // Only the five document types whose MB001 is K5 are listed.
    ASSERT_EQ(listed.size(), 5u) << "the K5 document types (the record's MB001 is the condition)";
    // The picked row's values are joined with a comma into UDF02.
    EXPECT_EQ(window->Main()->FieldByName("UDF02")->AsString(), "K502,费用冲销单");
    // Escape cancels the edit without saving the picked value.
    PressKey(*window, VK_ESCAPE);
}

TEST_F(SingleCFTest, OptionsAfterOkReachTheWindowAndTheDataModule) {
    auto window = Open();
    // Replaces the options dialog with one that turns three options off and returns true, as OK
    // does.
    SetOptionsDialog([](TfrmSingle&, TUserOptions& options) {
        options.KeepOnAdd = false;
        options.FocusPageOne = false;
        options.Numbers.MoneyFieldThousand = false;
        return true;
    });
    DeliverInput([&] { window->miOptions->Click(); });
    // Restores the default dialog so later tests are not affected.
    SetOptionsDialog({});
    EXPECT_FALSE(window->KeepOnAdd);
    EXPECT_FALSE(window->FocusPageOne);
    EXPECT_FALSE(window->Data()->MoneyFieldThousand);
    // Applying the options leaves the grid and the data source linked to the main data set.
    EXPECT_EQ(window->gdHead->DataSource(), window->Data()->dsMain);
    EXPECT_EQ(window->Data()->dsMain->DataSet(), window->Main());
}

// ---- related programs and attachments ----

TEST_F(SingleCFTest, CtrlClickOnALinkCellStartsTheRelatedProgramWithItsCondition) {
    CreateDatabase();
    // Replaces the program's ADMMR entries with a single link on MB003 to CMSI01 by MQ001.
    ExecuteSql("DELETE FROM ADMMR WHERE MR001 = 'TOVI58'; INSERT INTO ADMMR (MR001, MR002, MR003, MR004, MR005, MR006, MR007, MR008, MR009, MR010, MR011) "
          "VALUES ('TOVI58', '1', '', 'MB003', 'MB003', 'CMSI01', 'MQ001', 'MQ001', '', '', '1');");
    auto window = Open<TfrmLinkTest>();
    // The link field comes from that entry.
    EXPECT_EQ(window->LinkFields, "MB003");
    for (const char* name : {"MB003", "MB002"}) {
        TFont font;
        TBrush brush;
        // Link cells are drawn blue and underlined, other cells black.
        window->gdHead->OnCalcCellColors(window->gdHead, window->Main()->FieldByName(name), {}, false, &font, &brush);
        EXPECT_EQ(font.Color(), std::string(name) == "MB003" ? clBlue : clBlack) << name;
        EXPECT_EQ(font.Style().Contains(TFontStyle::fsUnderline), std::string(name) == "MB003") << name;
    }
    window->pgHead->SetActivePage(window->tbsBrowse);
    TFDBGrid& grid = *window->gdHead;
    int col = -1;
    for (int i = 0; i < grid.FieldCount(); ++i)
        if (grid.Fields(i)->FieldName() == "MB003") col = i + grid.IndicatorOffset();
    // Row 2 is the second record, since row 0 holds the titles.
    const TRect cell = grid.CellRect(col, 2);   // the second record: K502, voucher type 9102
    const int x = cell.Left + 2, y = cell.Top + 2;
    // Without Ctrl the hint shows but the link is not armed.
    MouseMove(grid, x, y);
    EXPECT_EQ(grid.Hint(), "按住CTRL并单击鼠标以跟踪链接");
    EXPECT_TRUE(grid.ShowHint());
    EXPECT_FALSE(window->LinkArmed) << "armed only with Ctrl";
    // With Ctrl held the link arms and the cursor turns into a hand.
    MouseMove(grid, x, y, {TShiftStateItem::ssCtrl});
    EXPECT_TRUE(window->LinkArmed);
    EXPECT_EQ(grid.Cursor(), crHandPoint);
    // A Ctrl-click starts the linked program, with the cell's value quoted into the condition on
    // MQ001.
    Click(grid, x, y, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(window->Started, (std::vector<std::string>{"CMSI01 MQ001='9102'"}));
    // The link disarms once it has been followed.
    EXPECT_FALSE(window->LinkArmed);
    const TRect title = grid.CellRect(col, 0);
    // The title row is not a link cell: the hint and cursor clear even with Ctrl held.
    MouseMove(grid, title.Left + 2, title.Top + 2, {TShiftStateItem::ssCtrl});
    EXPECT_EQ(grid.Hint(), "");
    EXPECT_EQ(grid.Cursor(), crDefault);
}

TEST_F(SingleCFTest, DeletingARecordRemovesItsAttachmentEntries) {
    CreateDatabase();
    // A key holding a quote must not change the clean-up statement.
    ExecuteSql("INSERT INTO AJSMB (MB001, MB002, MB003, COMPANY, CREATOR, USR_GROUP, FLAG) "
          "VALUES ('K5', 'K''9', '9101', 'DEMO', 'DS', 'ADMIN', 1);"
          "INSERT INTO ATTACH (Parent, CompanyID, KeyValues, SeqNo, DocID, Revision, FileName) "
          "VALUES ('TOVI58', 'DEMO', 'K5||K503', 1, 'D1', '1', 'a.txt');"
          "INSERT INTO ATTACH (Parent, CompanyID, KeyValues, SeqNo, DocID, Revision, FileName) "
          "VALUES ('TOVI58', 'DEMO', 'K5||K''9', 1, 'D3', '1', 'c.txt');"
          "INSERT INTO ATTACH (Parent, CompanyID, KeyValues, SeqNo, DocID, Revision, FileName) "
          "VALUES ('TOVI58', 'DEMO', 'K5||K502', 1, 'D2', '1', 'b.txt');");
    TDialogAnswerer answers;
    // One OK for each delete's confirmation.
    answers.Click("OK").Click("OK");
    auto window = Open();
    // Deletes K503 and then the key holding a quote.
    for (const char* key : {"K503", "K'9"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(window->Main()->Locate("MB002", Variant(key)));
        ClickNamed(*window, "btnDelete");
        // QuotedStr doubles the quote, so the key stays a single literal in the query.
        EXPECT_EQ(Sql(*window, "SELECT COUNT(*) FROM AJSMB WHERE MB002 = " + QuotedStr(key)), "0");
        EXPECT_EQ(Sql(*window, "SELECT COUNT(*) FROM ATTACH WHERE KeyValues = " + QuotedStr(std::string("K5||") + key)),
                  "0");
    }
    // The K502 attachment survives, since its record was not deleted.
    EXPECT_EQ(Sql(*window, "SELECT COUNT(*) FROM ATTACH WHERE KeyValues = 'K5||K502'"), "1");
}

// ---- query ----

// Installs a query dialog whose OK applies the advanced page's condition text.
struct TQueryDialogScope {
    // Keeps the factory in place while the scope lives; the destructor removes it, so other tests
    // get the usual dialog.
    explicit TQueryDialogScope(std::string condition) {
        // The factory captures this to count dialogs, so the scope must outlive the window's use
        // of the query dialog.
        SetQueryDialogFactory([this, condition](TfrmSingle& window, TQBEModel*& model) {
            ++Created;
            // The dialog is owned by the window, which the test checks through
            // QueryDialog->Owner().
            auto* dialog = new TTestQueryDialog(&window);
            // Showing the dialog fills the advanced page's condition, runs it and returns true, as
            // if OK had been pressed.
            dialog->Model.OnShowDialog = [dialog, condition] {
                dialog->Model.ActivePage = 1;
                dialog->Model.ConditionText = condition;
                dialog->Model.DoCondition();
                return true;
            };
            // The window works on the model it gets through this parameter.
            model = &dialog->Model;
            return dialog;
        });
    }
    ~TQueryDialogScope() { SetQueryDialogFactory({}); }
    int Created = 0;
};

TEST_F(SingleCFTest, TheQueryDialogsConditionReloadsTheRecords) {
    // Only K502 of the demonstration records has MB048 = '2'.
    TQueryDialogScope dialog("AJSMB.MB048 = '2'");
    auto window = Open();
    // The query button opens the dialog the factory builds.
    ClickNamed(*window, "btnQuery");
    EXPECT_EQ(dialog.Created, 1);
    EXPECT_EQ(window->QueryDialog->Owner(), window.get());
    EXPECT_EQ(window->Main()->RecordCount(), 1);
    EXPECT_EQ(window->Main()->FieldByName("MB002")->AsString(), "K502");
    EXPECT_EQ(window->CurrentWhere, "AJSMB.MB048 = '2'");
    // After the query the window shows the browse page.
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsBrowse);
}

TEST_F(SingleCFTest, SavedSchemesFillTheQueryButtonsMenuAndLoadTheirRecords) {
    CreateDatabase();
    {
        // The block closes this window before the schemes are inserted; with no scheme the query
        // button is a plain button.
        auto none = Open();
        EXPECT_EQ(none->btnQuery->Style(), TToolButtonStyle::tbsButton) << "no scheme: a plain button";
    }
    // Two schemes belong to DS and one to U1; only the user's own schemes reach the menu.
    ExecuteSql("INSERT INTO DOCUS (NCONDITION, CREATOR, PROGRAMME, CREATE_DATE, VCONDITION, ACTIVEPAGE) VALUES "
          "('汇总的', 'DS', 'TOVI58', '20240101', 'AJSMB.MB048 = ''2''', 1),"
          "('逐张的', 'DS', 'TOVI58', '20240101', 'AJSMB.MB048 = ''1''', 1),"
          "('别人的', 'U1', 'TOVI58', '20240101', 'AJSMB.MB048 = ''1''', 1);");
    // A dialog factory is in place in case choosing a scheme builds the query dialog.
    TQueryDialogScope dialog("");
    std::vector<std::string> restored;
    // Records the page and text each restored scheme hands over, and applies them to the model.
    SetSchemeRestorer([&](TQBEModel& model, int page, const std::string& text) {
        restored.push_back(std::to_string(page) + " " + text);
        model.ActivePage = page;
        model.ConditionText = text;
    });
    auto window = Open();
    EXPECT_EQ(window->btnQuery->Style(), TToolButtonStyle::tbsDropDown);
    EXPECT_EQ(window->btnQuery->DropdownMenu(), window->mnCondition);
    ASSERT_EQ(window->mnCondition->Items()->Count(), 2) << "the user's own schemes";
    TMenuItem* first = window->mnCondition->Items()->Items(0);
    EXPECT_EQ(first->Name(), "mnu0");
    // The menu order is not assumed: the item captioned 逐张的 is picked wherever it sits.
    TMenuItem* item = first->Caption() == "逐张的" ? first : window->mnCondition->Items()->Items(1);
    DeliverInput([&] { item->Click(); });
    // Restores the default restorer for later tests.
    SetSchemeRestorer({});
    EXPECT_EQ(restored, (std::vector<std::string>{"1 AJSMB.MB048 = '1'"}));
    // Two demonstration records have MB048 = '1'.
    EXPECT_EQ(window->Main()->RecordCount(), 2);
    EXPECT_EQ(window->CurrentWhere, "AJSMB.MB048 = '1'");
    EXPECT_EQ(window->pgHead->ActivePage(), window->tbsBrowse);
}

}  // namespace
