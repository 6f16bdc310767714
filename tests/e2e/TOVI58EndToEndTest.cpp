// The entry-property program as a user meets it: the built module loaded with
// dlopen, its controller driven as the shell drives it (work center, OpenForm
// with the demonstration session, shown modeless), and the window worked by
// keys, clicks and answers to its dialogs. The application server runs
// in-process over SQLite; as the daemon over TCP (on PostgreSQL when the test
// script started one); and as the two daemons the test script started over that
// PostgreSQL database, behind a load balancer that hands each connection to the
// next daemon, so one window's connections are spread over both. All with the
// demonstration data.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Automation.h"
#include "platform/db/ClientDataSet.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/ToolBar.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/ExtPage.h"
#include "src/controls/FDBGrid.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/PickWindow.h"
#include "platform/vcl/StringAlignGrid.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/controls/DBLabel.h"
#include "src/controls/FDbChkBox.h"
#include "src/controls/QvDBRadioGroup.h"
#include "src/controls/QvnEdit.h"
#include "src/display/OptionsCF.h"
#include "src/display/QvColorQBE.h"
#include "src/query/DocuConditionCF.h"
#include "src/query/QvQBEForm.h"
#include "src/host/DLLMTCtrller.h"
#include "src/programs/tovi58/TOVI58CD.h"
#include "src/programs/tovi58/TOVI58CF.h"
#include "src/server/Brokers.h"
#include "src/server/UserDefINI.h"
#include "tests/e2e/RoundRobinProxy.h"
#include "tests/services/appserver/TestBackends.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

using GetControllerFn = TDLLBaseController* (*)();

// Where the window's application server runs.
enum class TServerSetup {
    InProcess,    // inside the test, over SQLite
    Daemon,       // a daemon of the test's own, over PostgreSQL
    TwoDaemons,   // the test script's two daemons over PostgreSQL, behind a round-robin proxy
};

std::string SetupName(const ::testing::TestParamInfo<TServerSetup>& info) {
    switch (info.param) {
        case TServerSetup::InProcess: return "SQLite";
        case TServerSetup::Daemon: return "PostgreSQL";
        case TServerSetup::TwoDaemons: return "TwoDaemons";
    }
    return "";
}

const auto kSetups = ::testing::Values(TServerSetup::InProcess, TServerSetup::Daemon, TServerSetup::TwoDaemons);

class TOVI58EndToEnd : public ::testing::TestWithParam<TServerSetup> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(db);
        const char* daemons = std::getenv("VELMORA_TEST_DAEMONS");
        if (GetParam() == TServerSetup::TwoDaemons && (!daemons || !*daemons))
            GTEST_SKIP() << "VELMORA_TEST_DAEMONS is not set: scripts/test.sh starts two daemons";
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        // The programs the grid links to are installed beside this one.
        for (const char* linked : {"CMSI11.so", "ACTI01.so"}) WriteBytes(dir.File(std::string("lib/") + linked), "");

        const TServerSettings settings = db.OpenCompany();
        if (!SetUpSql.empty()) db.Connect()->Execute(SetUpSql);
        std::string server = "ComputerName=127.0.0.1\nServerPort=211\n";
        if (GetParam() == TServerSetup::InProcess) {
            RegisterAppServerClasses([settings] { return settings; });
        } else if (GetParam() == TServerSetup::TwoDaemons) {
            // The daemons serve the company database this test made (a login never makes one).
            proxy = std::make_unique<TRoundRobinProxy>(ParseProxyTargets(daemons));
            RegisterAppServerClasses();
            server = "ComputerName=localhost\nServerPort=" + std::to_string(proxy->Port()) + "\n";
        } else {
            // Another machine's server: the daemon, reached over TCP with the user's login.
            TDaemonOptions options;
            options.Port = 0;
            options.Settings = settings;
            daemon = std::make_unique<TAppServerDaemon>(options);
            daemon->Start();
            RegisterAppServerClasses();
            server = "ComputerName=localhost\nServerPort=" + std::to_string(daemon->Port()) + "\n";
        }
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n[Server Information]\n" + server +
                                                        "[WorkDLLPath]\nPath1=" + dir.File("lib") + "/\n");
        TWorkCenterOptions options;
        options.LaunchProgram = [this](const TProgramStart& start, Variant&) {
            Started.push_back(start.ProgramID + " " + start.Parameter.AsString());
            return 0;
        };
        RegisterWorkCenterServices(options);
        observer = TBrokers::SetMessageObserver(
            [this](const std::string& kind, const std::string& code) { Messages.push_back(kind + "/" + code); });

        module = dlopen(TOVI58_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        auto getController = reinterpret_cast<GetControllerFn>(dlsym(module, "GetController"));
        ASSERT_NE(getController, nullptr) << dlerror();
        controller.reset(getController());

        // As the shell does: the work center logs the user in, then the window opens.
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", User);
        workCenter.Set("CompanyID", "DEMO");
        workCenter.Set("DatabaseName", db.Name());
        workCenter.Set("Password", "demo");
        workCenter.Call("Connect");
        controller->WorkCenter = workCenter;
        ASSERT_EQ(controller->OpenForm(Variant::ArrayOf({User, "DEMO", db.Name(), Variant(0), "e2e"})), 0);
        controller->SetOpenMode(0, 511, Variant());
        controller->SetVisible(1);
        window = dynamic_cast<TfrmTOVI58*>(static_cast<TDLLMTCtrller&>(*controller).Form());
        ASSERT_NE(window, nullptr);
        main = window->Data()->cdsMain;
        if (proxy) {
            const std::vector<int> handed = proxy->Handed();
            ASSERT_GT(handed[0], 0);
            ASSERT_GT(handed[1], 0) << "the window's connections are spread over both daemons";
        }
    }

    void TearDown() override {
        if (controller && !controller->IsFormFree()) controller->FreeForm(1);
        controller.reset();
        if (module) dlclose(module);
        TBrokers::SetMessageObserver(observer);
        if (daemon) daemon->Stop();
        proxy.reset();
        UnregisterOleClass("TessmarS.Class1");
        UnregisterOleClass("PikvaloS.Class1");
    }

    // ---- acting as the user ----
    void Key(uint16_t key, TShiftState shift = {}) { PressKey(*window, key, shift); }
    void Focus(TControl& control) { Click(control); }
    // Types into an edit and leaves it with Tab, as a user finishing the field.
    void TypeInto(TWinControl& edit, const std::string& text) {
        Focus(edit);
        TypeText(*window, text);
        Key(VK_TAB);
    }
    // Opens a combo box and clicks the item captioned `caption`.
    void Choose(TCustomComboBox& combo, const std::string& caption) {
        int index = -1;
        for (int i = 0; i < combo.Items()->Count(); ++i)
            if (combo.ItemText(i) == caption) index = i;
        ASSERT_GE(index, 0) << caption;
        Focus(combo);
        DeliverInput([&combo, index] {
            combo.SetDroppedDown(true);
            combo.ChooseItem(index);
            combo.SetDroppedDown(false);
        });
    }
    // The next question is answered as agreeing (OK, or Yes where it asks so).
    void Confirm() {
        answerer.Then([](TCustomForm& f) { ClickNamed(f, f.FindComponent("Yes") ? "Yes" : "OK"); });
    }
    // The next pick window chooses the listed row whose first column is `first`.
    void PickRow(const std::string& first) {
        answerer.Then([this, first](TCustomForm& f) {
            auto* window = dynamic_cast<IPickWindow*>(&f);
            if (!window) {
                ADD_FAILURE() << "not a pick window: " << f.Name() << " " << f.Caption();
                f.SetModalResult(mrCancel);
                return;
            }
            IPickWindow& pick = *window;
            Listed = pick.ListedRows();
            for (size_t r = 0; r < Listed.size(); ++r)
                if (!Listed[r].empty() && Listed[r][0] == first) return pick.PickRows({static_cast<int>(r)});
            ADD_FAILURE() << first << " is not listed";
            pick.CancelPick();
        });
    }
    // A point inside the grid cell of the record with that MB002 and of the field
    // (the record becomes the current one).
    TPoint Cell(const char* mb002, const char* field) {
        TwwDBGrid& grid = *window->gdHead;
        EXPECT_TRUE(main->Locate("MB002", mb002, {}));
        int column = -1;
        for (int i = 0; i < grid.FieldCount(); ++i)
            if (grid.Fields(i)->FieldName() == field) column = i;
        EXPECT_GE(column, 0) << field;
        const TRect rect = grid.CellRect(column + grid.IndicatorOffset(), grid.FixedRows() + grid.ActiveRow());
        return {rect.Left + 2, rect.Top + 2};
    }
    TField* Field(const char* name) { return main->FieldByName(name); }
    std::string Stored(const std::string& column, const std::string& mb002) {
        const Variant rows = WorkCenterLink().Query(db.Name(), "SELECT " + column + " FROM AJSMB WHERE MB002 = ?",
                                                    column, Variant::ArrayOf({mb002}));
        return rows.IsArray() && rows.Count() > 0 ? rows[0][0].AsString() : "<none>";
    }
    std::string ActivePage() const { return window->pgHead->ActivePage()->Caption(); }
    // The MB002 of the records the browse grid holds, in order.
    std::vector<std::string> Loaded() {
        std::vector<std::string> codes;
        for (main->First(); !main->Eof(); main->Next()) codes.push_back(main->FieldByName("MB002")->AsString());
        main->First();
        return codes;
    }
    // What the browse grid paints for a record's MB002 cell: brush and text colours.
    std::pair<TColor, TColor> Painted(const std::string& mb002) {
        TCanvas canvas;
        window->gdHead->PaintOn(canvas);
        for (const TCanvasOp& op : canvas.Ops())
            if (op.Text == mb002) return {op.BrushColor, op.FontColor};
        return {clNone, clNone};
    }
    // The options dialog from the tools menu: one check box clicked (checked
    // before as `before` says), then the button named `button`.
    void ToggleOption(TBitCheckBox* const TfrmOptions::* box, bool before, const std::string& button) {
        answerer.Then([box, before, button](TCustomForm& f) {
            auto& options = dynamic_cast<TfrmOptions&>(f);
            EXPECT_EQ((options.*box)->Checked(), before) << (options.*box)->Name();
            Click(*(options.*box));
            ClickNamed(f, button);
        });
        DeliverInput([this] { window->miOptions->Click(); });
    }
    // The next query dialog gets one grid row (field label, operator, value),
    // then `more` runs on it, then OK.
    void QueryFor(const std::string& label, const std::string& op, const std::string& value,
                  std::function<void(TQBEForm&)> more = {}) {
        answerer.Then([label, op, value, more](TCustomForm& f) {
            auto& query = dynamic_cast<TQBEForm&>(f);
            TStringAlignGrid& grid = *query.sg1;
            grid.HideEditor(false);
            while (grid.RowCount() > 2) grid.DeleteRow(grid.RowCount() - 1);
            grid.SetCells(0, 1, label);
            query.Model().FieldChosen(1);
            grid.SetCells(1, 1, op);
            grid.SetCells(2, 1, value);
            grid.SetCells(3, 1, "");
            if (more) more(query);
            Click(*query.BBOK);
        });
    }

    std::string User = "DS";   // who logs in
    std::string SetUpSql;      // run on the company database before the window opens
    TTestDatabase db{GetParam() == TServerSetup::InProcess ? TestBackend::SQLite : TestBackend::PostgreSQL};
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv cache{"XDG_CACHE_HOME", dir.File("cache").c_str()};
    ScopedEnv language{"LC_ALL", "zh_CN.UTF-8"};   // a Chinese system
    std::unique_ptr<TAppServerDaemon> daemon;
    std::unique_ptr<TRoundRobinProxy> proxy;
    void* module = nullptr;
    std::unique_ptr<TDLLBaseController> controller;
    TfrmTOVI58* window = nullptr;
    TClientDataSet* main = nullptr;
    TDialogAnswerer answerer;
    TBrokers::TMessageObserver observer;
    std::vector<std::string> Messages;
    std::vector<std::string> Started;
    std::vector<std::vector<std::string>> Listed;
};

TEST_P(TOVI58EndToEnd, AddsARecordByKeysAndLookups) {
    EXPECT_EQ(window->Caption(), "设置分录性质-费用调整单[维尔摩拉演示公司]");
    EXPECT_EQ(main->RecordCount(), 3);

    Key(VK_F5);
    EXPECT_EQ(main->State(), TDataSetState::dsInsert);
    EXPECT_EQ(window->ActiveControl(), window->edMB002);
    EXPECT_FALSE(window->edMB006->Enabled()) << "the expense account comes from the expense item";

    PickRow("K504");
    Key(VK_F2);
    EXPECT_EQ(Listed.size(), 5u) << "every expense-adjustment type";
    EXPECT_EQ(Field("MB002")->AsString(), "K504");
    EXPECT_EQ(Field("MB002C")->AsString(), "费用预提单");

    TypeInto(*window->edMB003, "9102");
    EXPECT_EQ(Field("MB003C")->AsString(), "记账凭证");

    // Summary sources: typed (a repeated or unused digit is refused), then picked.
    Focus(*window->edMB018);
    TypeText(*window, "1341");
    EXPECT_EQ(window->edMB018->Text(), "13");
    SetValuePickDialog([](TCustomForm*, const Variant& first, const Variant& second, std::string& text) {
        EXPECT_EQ(first[0].AsString(), "单别单号");
        EXPECT_EQ(second[4].AsString(), "6");
        text = second[1].AsString();   // ends on the code cell of "异动日期"
        return true;
    });
    Key(VK_F2);
    Key(VK_TAB);
    EXPECT_EQ(Field("MB018")->AsString(), "132");
    TypeInto(*window->edMB022, "21");

    // The expense account from this setting, picked in the account tree.
    Key(VK_TAB, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(ActivePage(), "科目信息");
    Choose(*window->cboMB034, "2.分录设置");
    EXPECT_TRUE(window->edMB006->Enabled());
    EXPECT_EQ(window->edMB006->Color(), RGB(255, 255, 175));
    Focus(*window->edMB006);
    PickRow("660101");
    Key(VK_F2);
    EXPECT_EQ(Field("MB006")->AsString(), "660101");
    EXPECT_EQ(Field("MB006C")->AsString(), "差旅费");

    Key(VK_F12);
    EXPECT_EQ(window->EditState(), 2) << "saved; the next new record waits (keep adding)";
    EXPECT_EQ(Field("MB002")->AsString(), "");
    EXPECT_EQ(window->ActiveControl(), window->edMB002);
    EXPECT_EQ(Stored("FLAG", "K504"), "1");
    EXPECT_EQ(Stored("CREATOR", "K504"), "DS");
    EXPECT_EQ(Stored("USR_GROUP", "K504"), "ADMIN");
    EXPECT_EQ(Stored("COMPANY", "K504"), "DEMO");
    EXPECT_EQ(Stored("CREATE_DATE", "K504").size(), 8u);
    EXPECT_EQ(Stored("MB018", "K504"), "132");
    EXPECT_EQ(Stored("MB022", "K504"), "21");
    EXPECT_EQ(Stored("MB006", "K504"), "660101");
    EXPECT_EQ(Stored("MB001", "K504"), "K5");
    EXPECT_EQ(Messages, std::vector<std::string>{});
    EXPECT_EQ(answerer.Pending(), 0u);
}

TEST_P(TOVI58EndToEnd, AccountSourcesSwitchTheAccountEdits) {
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003") << "K501 takes its counter account from the document body";
    Key(VK_F5);
    Key(VK_TAB, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_FALSE(window->edMB006->Enabled());
    EXPECT_TRUE(window->edMB006->ReadOnly());
    EXPECT_EQ(window->edMB006->Color(), clBtnFace);

    Choose(*window->cboMB034, "2.分录设置");
    EXPECT_TRUE(window->edMB006->Enabled());
    EXPECT_FALSE(window->edMB006->ReadOnly());
    EXPECT_EQ(window->edMB006->Color(), RGB(255, 255, 175));
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003,MB006");
    Focus(*window->edMB006);
    PickRow("660201");
    Key(VK_F2);
    EXPECT_EQ(Field("MB006")->AsString(), "660201");
    // A cancelled account tree keeps the account the user had.
    answerer.Then([](TCustomForm& f) { dynamic_cast<IPickWindow&>(f).CancelPick(); });
    Key(VK_F2);
    EXPECT_EQ(Field("MB006")->AsString(), "660201");
    EXPECT_EQ(Field("MB006C")->AsString(), "办公费");

    Choose(*window->cboMB034, "1.费用项目科目");
    Key(VK_TAB);
    EXPECT_EQ(Field("MB034")->AsString(), "1") << "the choice survives clearing the account";
    EXPECT_EQ(Field("MB006")->AsString(), "");
    EXPECT_EQ(Field("MB006C")->AsString(), "");
    EXPECT_FALSE(window->edMB006->Enabled());
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003");

    Choose(*window->cboMB035, "2.分录设置");
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003,MB012");
    Confirm();
    Key(VK_ESCAPE);
    EXPECT_FALSE(window->edMB012->Enabled()) << "after the cancel the rules follow K501 again";
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003");
}

TEST_P(TOVI58EndToEnd, SummarySourcesTakeEachCodeOnce) {
    ASSERT_TRUE(main->Locate("MB002", "K503", {}));
    Key(VK_F7);
    Focus(*window->edMB018);
    Key(VK_END);
    TypeText(*window, "41a6");
    EXPECT_EQ(window->edMB018->Text(), "16") << "4, a letter and a repeated 1 are refused";

    // The pick list answers whatever cell the user ends on: only a new code is appended.
    std::string answer;
    SetValuePickDialog([&answer](TCustomForm*, const Variant&, const Variant&, std::string& text) {
        text = answer;
        return true;
    });
    struct Case {
        const char* name;
        const char* picked;
        const char* after;
    };
    const Case cases[] = {
        {"a caption of the first column", "备注", "16"},
        {"a code already there", "6", "16"},
        {"a new code", "5", "165"},
        {"another new code", "2", "1652"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answer = c.picked;
        Key(VK_F2);
        EXPECT_EQ(window->edMB018->Text(), c.after);
    }
    SetValuePickDialog({});
    Key(VK_TAB);
    EXPECT_EQ(Field("MB018")->AsString(), "1652");
}

TEST_P(TOVI58EndToEnd, RefusesADuplicateAndAMissingCounterAccount) {
    Key(VK_F5);
    TypeInto(*window->edMB002, "K501");
    TypeInto(*window->edMB003, "9101");
    answerer.Click("OK");
    Key(VK_F12);
    EXPECT_EQ(Messages, std::vector<std::string>{"E/000002"});
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_NE(answerer.Shown()[0].Text.find("单据性质-单别"), std::string::npos) << answerer.Shown()[0].Text;
    EXPECT_EQ(main->State(), TDataSetState::dsInsert) << "not posted";

    Messages.clear();
    Focus(*window->edMB002);
    TypeInto(*window->edMB002, "K505");
    Key(VK_TAB, TShiftState{TShiftStateItem::ssCtrl});
    Choose(*window->cboMB035, "2.分录设置");
    Key(VK_TAB, TShiftState{TShiftStateItem::ssCtrl, TShiftStateItem::ssShift});
    EXPECT_EQ(ActivePage(), "详细字段");
    answerer.Click("OK");
    Key(VK_F12);
    EXPECT_EQ(Messages, std::vector<std::string>{"E/000003"});
    EXPECT_NE(answerer.Shown().back().Text.find("对方会计科目"), std::string::npos) << answerer.Shown().back().Text;
    EXPECT_EQ(ActivePage(), "科目信息");
    EXPECT_EQ(Stored("MB002", "K505"), "<none>");
}

TEST_P(TOVI58EndToEnd, TheWindowAsDefined) {
    std::vector<std::string> pages;
    for (int i = 0; i < window->pgHead->PageCount(); ++i) pages.push_back(window->pgHead->Pages(i)->Name());
    EXPECT_EQ(pages, (std::vector<std::string>{"tbsHead1", "TabSheet1", "tbsUDF", "tbsBrowse"}));
    EXPECT_EQ(window->TabSheet1->Caption(), "科目信息");
    EXPECT_EQ(window->Width(), 648);
    EXPECT_EQ(window->Height(), 435);
    struct Edit {
        TQvBtnDBEdit* edit;
        const char* caption;
        const char* hint;
        const char* buttonHint;
        int glyph;
    };
    const Edit edits[] = {
        {window->edMB002, "单别", "[F2]单别信息查询", "单别信息查询", 8},
        {window->edMB003, "凭证单别", "[F2]单别信息查询", "单别信息查询", 8},
        {window->edMB018, "借方摘要来源", "[F2] 摘要来源查询", "摘要来源查询", 8},
        {window->edMB022, "贷方摘要来源", "[F2] 摘要来源查询", "摘要来源查询", 8},
        {window->edMB019, "备注", "[F2] 常用语查询", "常用语查询", 11},
        {window->edMB006, "费用会计科目", "[F2] 会计科目信息查询", "会计科目信息查询", 84},
        {window->edMB012, "对方会计科目", "[F2] 会计科目信息查询", "会计科目信息查询", 84},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.edit->Name());
        EXPECT_EQ(e.edit->Caption(), e.caption);
        EXPECT_EQ(e.edit->Hint(), e.hint);
        EXPECT_EQ(e.edit->ButtonHint(), e.buttonHint);
        EXPECT_EQ(e.edit->GlyphIndex(), e.glyph);
    }
    const TWinControl* order[] = {window->edMB002, window->edMB003, window->rdgMB048, window->chkMB021,
                                  window->edMB018, window->edMB022, window->edMB019};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(order[i]->TabOrder(), i) << order[i]->Name();
    EXPECT_FALSE(window->edMB006C->TabStop());
    EXPECT_FALSE(window->Memo1->Visible());
    EXPECT_EQ(window->Memo1->Lines()->Count(), 5);
    EXPECT_EQ(window->cboMB035->ItemText(0), "1.费用调整单单身");
    EXPECT_EQ(window->cboMB048G->ItemText(1), "汇总");
    EXPECT_EQ(window->rdgMB048->Columns(), 2);
    EXPECT_EQ(window->lblMB048->Caption(), "凭证生成方式");

    // Editing a record and saving it runs no duplicate check.
    ASSERT_TRUE(main->Locate("MB002", "K503", {}));
    Key(VK_F7);
    TypeInto(*window->edMB019, "已改");
    Key(VK_F12);
    EXPECT_EQ(Messages, std::vector<std::string>{});
    EXPECT_EQ(Stored("MB019", "K503"), "已改");
    EXPECT_EQ(Stored("FLAG", "K503"), "2");

    // Required fields are dropped by whole names, without regard to case.
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003,MB006") << "K503's expense account is from this setting";
    window->MergeRequired("cdsMain:MB006C,MB019");
    window->RemoveRequired("CDSMAIN:mb006,MB019");
    EXPECT_EQ(window->RequiredFields(), "cdsMain:MB003,MB006C");
}

TEST_P(TOVI58EndToEnd, EditCancelAndDeleteAskFirst) {
    ASSERT_TRUE(main->Locate("MB002", "K502", {}));
    Key(VK_F7);
    EXPECT_EQ(window->ActiveControl(), window->rdgMB048);
    EXPECT_TRUE(window->edMB012->Enabled()) << "K502 takes its counter account from this setting";
    TypeInto(*window->edMB019, "改过的备注");
    Confirm();
    Click(*window->btnCancel);
    EXPECT_EQ(window->EditState(), 0);
    EXPECT_EQ(Field("MB019")->AsString(), "汇总生成");
    EXPECT_EQ(Stored("MB019", "K502"), "汇总生成");

    ASSERT_TRUE(main->Locate("MB002", "K501", {}));
    Key(VK_F7);
    EXPECT_FALSE(window->edMB012->Enabled()) << "the rules follow the record shown";
    Confirm();
    Key(VK_ESCAPE);
    EXPECT_EQ(window->EditState(), 0);
    Confirm();
    Key(VK_F8);
    EXPECT_EQ(Stored("MB002", "K501"), "<none>");
    EXPECT_EQ(main->RecordCount(), 2);
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(Messages, (std::vector<std::string>{"C/000002", "C/000002", "C/000001"}));
}

TEST_P(TOVI58EndToEnd, VoucherFormatMenuTicksAndWritesTheDefault) {
    ASSERT_TRUE(main->Locate("MB002", "K503", {}));
    TMenuItem* formats = window->miVoucherFormats;
    DeliverInput([this] { window->MenuItem1->Click(); });
    ASSERT_EQ(formats->Count(), 2);
    EXPECT_EQ(formats->Items(0)->Caption(), "分录性质明细");
    EXPECT_FALSE(formats->Items(1)->Checked());
    answerer.Click("OK");
    DeliverInput([formats] { formats->Items(1)->Click(); });
    EXPECT_EQ(Messages, std::vector<std::string>{"W/100079"});
    EXPECT_TRUE(formats->Items(1)->Checked());
    EXPECT_EQ(TUserDefIni().GetFormatName("TOVI58", "K5"), formats->Items(1)->Caption());
}

TEST_P(TOVI58EndToEnd, RelatedProgramLinkStartsTheProgramWithItsCondition) {
    TwwDBGrid& grid = *window->gdHead;
    DeliverInput([this] { window->pgHead->SetActivePage(window->tbsBrowse); });   // the browse tab
    EXPECT_EQ(ActivePage(), "信息浏览");
    const TPoint cell = Cell("K502", "MB002");
    MouseMove(grid, cell.X, cell.Y, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(grid.Hint(), "按住CTRL并单击鼠标以跟踪链接");
    MouseDown(grid, TMouseButton::mbLeft, cell.X, cell.Y, TShiftState{TShiftStateItem::ssCtrl});
    MouseUp(grid, TMouseButton::mbLeft, cell.X, cell.Y, TShiftState{TShiftStateItem::ssCtrl});
    EXPECT_EQ(Started, std::vector<std::string>{"CMSI11 MQ001='K502'"});
}

TEST_P(TOVI58EndToEnd, QueryDialogAndSavedSchemeReloadTheGrid) {
    // The label the query grid offers for MB002.
    std::string label;
    QueryFor("", "", "", [&label](TQBEForm& query) {
        const TRecordInfoList& fields = query.Model().RecordInfos();
        for (int i = 0; i < fields.Count(); ++i)
            if (fields.Names(i) == "MB002") label = fields.Info(i)->Label;
    });
    Click(*window->btnQuery);
    ASSERT_FALSE(label.empty()) << "the query offers MB002";
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K501", "K502", "K503"})) << "no condition: every record";
    EXPECT_EQ(ActivePage(), "信息浏览");

    // A condition, saved as a scheme from the dialog before OK.
    QueryFor(label, "大于", "K501", [this](TQBEForm& query) {
        answerer.Then([](TCustomForm& f) {
            auto& name = dynamic_cast<TfrmDocuCondition&>(f);
            name.edConName->SetText("单别大于K501");
            Click(*name.btnOk);
        });
        Click(*query.btnInsert);
    });
    Click(*window->btnQuery);
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K502", "K503"}));
    ASSERT_EQ(window->mnCondition->Items()->Count(), 1) << "saving in the dialog rebuilt the scheme menu";
    EXPECT_EQ(window->mnCondition->Items()->Items(0)->Caption(), "单别大于K501");
    EXPECT_EQ(window->btnQuery->DropdownMenu(), window->mnCondition);

    QueryFor(label, "等于", "K501");
    Click(*window->btnQuery);
    EXPECT_EQ(Loaded(), std::vector<std::string>{"K501"});

    // The saved scheme from the query button's menu: loaded without the dialog.
    DeliverInput([this] { window->mnCondition->Items()->Items(0)->Click(); });
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K502", "K503"}));
    EXPECT_EQ(ActivePage(), "信息浏览");
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

TEST_P(TOVI58EndToEnd, OptionsDialogTurnsKeepAddingOff) {
    ToggleOption(&TfrmOptions::chkKeepOnAdd, true, "btnOK");
    EXPECT_FALSE(window->KeepOnAdd);

    Key(VK_F5);
    PickRow("K504");
    Key(VK_F2);
    TypeInto(*window->edMB003, "9102");
    Key(VK_F12);
    EXPECT_EQ(Stored("MB002", "K504"), "K504");
    EXPECT_EQ(window->EditState(), 0) << "saved, and no new record follows";
    EXPECT_EQ(Field("MB002")->AsString(), "K504");

    // Cancel changes nothing.
    ToggleOption(&TfrmOptions::chkKeepOnAdd, false, "btnCancel");
    EXPECT_FALSE(window->KeepOnAdd);
    EXPECT_EQ(answerer.Pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Backends, TOVI58EndToEnd, kSetups, SetupName);

// U1, whose demonstration setting turns colour management on.
class TOVI58ColourEndToEnd : public TOVI58EndToEnd {
protected:
    TOVI58ColourEndToEnd() { User = "U1"; }
};

TEST_P(TOVI58ColourEndToEnd, RowsPaintInRuleColoursAndTheColourFilterReloads) {
    ASSERT_TRUE(window->ColorManage);
    EXPECT_TRUE(window->btnColorQuery->Visible());
    ASSERT_EQ(window->pmColorCondition->Items()->Count(), 2);
    EXPECT_EQ(window->pmColorCondition->Items()->Items(0)->Caption(), "汇总生成");
    DeliverInput([this] { window->pgHead->SetActivePage(window->tbsBrowse); });
    const std::vector<std::string> all = Loaded();
    ASSERT_EQ(all, (std::vector<std::string>{"K501", "K502", "K503"}));
    // Cells outside the link columns (MB002 and MB003 are blue as links).
    EXPECT_EQ(Painted("逐张生成").second, clBlack) << "K501 meets no condition";
    EXPECT_EQ(Painted("汇总生成").first, 65535) << "K502, 汇总生成: yellow";
    EXPECT_EQ(Painted("费用分摊单").second, 16711680) << "K503, 科目来自分录设置: blue text";
    EXPECT_NE(Painted("费用分摊单").first, 65535);

    // The hint is the rule of the record under the mouse, wherever the cursor stands.
    const TPoint k503 = Cell("K503", "MB019");
    ASSERT_TRUE(main->Locate("MB002", "K501", {}));
    MouseMove(*window->gdHead, k503.X, k503.Y, {});
    EXPECT_EQ(window->gdHead->Hint(), "科目来自分录设置");

    // A condition of the menu filters by itself.
    DeliverInput([this] { window->pmColorCondition->Items()->Items(0)->Click(); });
    EXPECT_EQ(Loaded(), std::vector<std::string>{"K502"});
    EXPECT_EQ(Painted("汇总生成").first, 65535);
    DeliverInput([this] { window->pmColorCondition->Items()->Items(1)->Click(); });
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K502", "K503"})) << "narrows the query, not the last filter";

    // Cancel leaves the filter and the record the user stands on: no reload.
    ASSERT_TRUE(main->Locate("MB002", "K503", {}));
    answerer.Then([](TCustomForm& f) { Click(*dynamic_cast<TColorQBEForm&>(f).ConditionBox(1)); }).Click("BBCancel");
    Click(*window->btnColorQuery);
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "K503");
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K502", "K503"}));

    // The colour filter dialog: nothing ticked loads the query's records again.
    answerer.Then([](TCustomForm& f) { Click(*dynamic_cast<TColorQBEForm&>(f).ConditionBox(1)); }).Click("BBOK");
    Click(*window->btnColorQuery);
    EXPECT_EQ(Loaded(), all);
    EXPECT_TRUE(window->ColorManage);

    // Switching colour management off in the options: the window paints plainly again.
    ToggleOption(&TfrmOptions::chkColorManage, true, "btnOK");
    EXPECT_FALSE(window->ColorManage);
    EXPECT_FALSE(window->btnColorQuery->Visible());
    EXPECT_NE(Painted("汇总生成").first, 65535);
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(Messages, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, TOVI58ColourEndToEnd, kSetups, SetupName);

// A rule document that cannot be read costs U1 the colours, not the window.
class TOVI58BrokenRulesEndToEnd : public TOVI58EndToEnd {
protected:
    TOVI58BrokenRulesEndToEnd() {
        User = "U1";
        SetUpSql = "UPDATE ADMNH SET NH003 = '<colormanager><head><component name=' WHERE NH001 = 'TOVI58'";
    }
};

TEST_P(TOVI58BrokenRulesEndToEnd, WindowOpensWithoutColours) {
    EXPECT_TRUE(window->Showing());
    EXPECT_FALSE(window->btnColorQuery->Visible());
    EXPECT_EQ(Loaded(), (std::vector<std::string>{"K501", "K502", "K503"}));
    EXPECT_NE(Painted("汇总生成").first, 65535);
}

INSTANTIATE_TEST_SUITE_P(Backends, TOVI58BrokenRulesEndToEnd, kSetups, SetupName);

}  // namespace
