// The program window core on its own: identity, rights, help, keys, private
// messages, the lookup hand-over with the broker and the small services. The
// work center and its services are recording stand-ins here; the tests against
// the real ones are in ProgramWindowTest.cpp.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ToolBar.h"
#include "platform/core/Paths.h"
#include "src/controls/F2Button.h"
#include "src/controls/GSpdBtn.h"
#include "src/controls/QvnEdit.h"
#include "src/forms/FilePropertiesCF.h"
#include "src/lib/LibSys.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

using S = TShiftStateItem;

// Each test gets a fresh temporary directory and environment. The registry file and the locale are
// set before any window is made, and the environment is put back after the test.
class RadicalWindowTest : public ::testing::Test {
protected:
    // The fixture's files live here, removed after the test: registry.ini and client/VelmoraC.ini.
    TempDir dir;
    // The window reads its registry from this file rather than from the system. Install() rewrites
    // it, so each test can choose the client configuration.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    void SetUp() override {
        // ModuleFile and DataModuleKind are static and so outlive a single test. SetUp puts them
        // back to a hosted .so and to no data module, because tests such as the help and
        // file-properties ones overwrite ModuleFile.
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::none;
        // An empty [CodePage] section is the default; the conversion test calls Install again with
        // its own key before it makes its window.
        Install("");
    }
    // Clears the pick-dialog hook, so a later test starts with no dialog installed even if an
    // earlier one set a callback.
    void TearDown() override { SetValuePickDialog({}); }

    // A client installation whose configuration holds the given [CodePage] keys.
    void Install(const std::string& codePageKeys) {
        // The registry key gives the client path; the window then finds VelmoraC.ini under that
        // directory.
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        // One server entry plus the [CodePage] section; codePageKeys must end in a newline if
        // there is more than one key.
        WriteBytes(dir.File("client/VelmoraC.ini"),
                   "[ServerList]\nServer1=127.0.0.1,211\n[CodePage]\n" + codePageKeys);
    }
    // The fixed name "frmProgram" shows up in what the pick dialog receives as its owner's name.
    TFormPtr<TfrmProgram> Window() { return MakeForm<TfrmProgram>("frmProgram"); }
    // The set holding the given elements and ranges ({first, last}).
    static std::bitset<64> Set(std::initializer_list<std::pair<int, int>> ranges) {
        // Ranges are inclusive, so {{0, 2}, {5, 5}} sets bits 0, 1, 2 and 5. An empty list gives
        // the empty set, and a pair with first > last adds nothing.
        std::bitset<64> set;
        for (auto [first, last] : ranges)
            for (int i = first; i <= last; ++i) set.set(static_cast<size_t>(i));
        return set;
    }
};

// The table pins down the id and the hosting flag for these cases: upper- and lower-case
// extensions, a seventh letter, dots in directory names, no extension, a trailing version, and a
// name that yields no id. Only the .exe/.EXE cases are not hosted.
TEST_F(RadicalWindowTest, ProgramIdAndHostingFollowTheModuleFile) {
    const struct {
        const char* path;
        const char* id;
        bool hosted;
    } cases[] = {
        {"/opt/velmora/TOVI58.DLL", "TOVI58", true}, {"TOVI58.exe", "TOVI58", false},
        {"TOVI58.EXE", "TOVI58", false},             {"TOVI58A.dll", "TOVI58", true},
        {"tovi58.so", "TOVI58", true},               {"/x/y.z/AJSQ01.so", "AJSQ01", true},
        {"program.so", "", true},                    {"TOVI58", "TOVI58", true},
        {"TOVI58.so.1", "TOVI58", true},             {"AJ5Q.x.so", "AJ5", true},
    };
    auto window = Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // One window is reused for every row, so ProgramId and IsHosted must be recomputed from
        // the path each time and not cached from an earlier row.
        window->SetModulePath(c.path);
        EXPECT_EQ(window->ProgramId(), c.id);
        EXPECT_EQ(window->IsHosted(), c.hosted);
        EXPECT_EQ(window->ModulePath(), c.path);
    }
    // Without a module file the running program decides, and names the file.
    window->SetModulePath("");
    EXPECT_FALSE(window->IsHosted()) << "the test program is no shell";
    EXPECT_EQ(window->ModulePath(), "forms_tests");
    EXPECT_EQ(window->ProgramId(), "");
}

TEST_F(RadicalWindowTest, AHostedWindowStartsWithItsDefaults) {
    // The pause is set to 500 first, so the later checks prove that creating the window itself
    // sets the hint pauses to 100 and 500000.
    Application()->SetHintPause(500);
    // Made with no owner, so it bypasses MakeForm; the checks cover what the constructor alone
    // sets up.
    TFormPtr<TfrmProgram> window(NewForm<TfrmProgram>(nullptr));
    EXPECT_EQ(window->Rights(), TfrmRadical::InitialRights());
    // The defaults are bits 0–14 and 22–59. Bits 15–21 and 60–63 are clear until ParseRights runs.
    EXPECT_EQ(window->Rights(), Set({{0, 14}, {22, 59}}));
    EXPECT_EQ(window->CommandFlags, 511);
    EXPECT_FALSE(window->TranslateOnShow);
    EXPECT_EQ(window->LookupState(), 0);
    EXPECT_EQ(window->OpenMode, 0);
    EXPECT_FALSE(window->CloseOnPaint);
    EXPECT_FALSE(window->Brokers()->WorkCenter.IsDispatch()) << "a hosted window connects nothing itself";
    EXPECT_EQ(Application()->HintPause(), 100);
    EXPECT_EQ(Application()->HintHidePause(), 500000);
    EXPECT_EQ(&window->DataModuleClass(), &TDataModule::StaticClass());
    EXPECT_EQ(window->Width(), 334);
    EXPECT_EQ(window->Font()->Charset(), ANSI_CHARSET);
    EXPECT_TRUE(window->KeyPreview());
}

TEST_F(RadicalWindowTest, PowerDataBecomesRights) {
    // Builds a power string with 200 comma-separated items, to show that items past the ones the
    // rights use are ignored without harm.
    const std::string longData = "X,Y,N,-YYYYYYYYYYY,YYYYYYY,NNNNNNN" + [] {
        std::string tail;
        for (int i = 0; i < 194; ++i) tail += ",Y";
        return tail;
    }();
    const struct {
        const char* name;
        std::string power;
        std::bitset<64> rights;
    } cases[] = {
        {"the example", "X,Y,n,-YYYYNYYYYNN,YYYYYYY,NNNNNNN",
         Set({{0, 14}, {30, 30}, {37, 37}, {38, 41}, {32, 33}, {36, 36}, {43, 43}, {46, 52}})},
        {"everything", "TOVI58,Y,Y,-YYYYYYYYYYY,YYYYYYY,YYYYYYY", Set({{0, 14}, {30, 33}, {36, 59}})},
        {"read-only groups", "X,N,Y,-NNNNNRR", Set({{0, 14}, {31, 31}, {34, 35}, {37, 37}})},
        {"lower-case first items", "X,y,y", Set({{0, 14}, {30, 31}, {37, 37}})},
        {"lower-case letters elsewhere", "X,N,N,-yyyyyyyyyyy,yyyyyyy,yyyyyyy", Set({{0, 14}, {37, 37}})},
        {"two items", "X,Y", Set({{0, 14}, {30, 30}, {37, 37}})},
        {"one item", "Y", Set({{0, 14}, {37, 37}})},
        {"blank around a letter", "X, Y,Y ", Set({{0, 14}, {37, 37}})},
        {"short third item", "X,N,N,-YYYYYY", Set({{0, 14}, {32, 32}, {37, 42}})},
        {"empty items", ",,,,,,", Set({{0, 14}, {37, 37}})},
        {"two hundred items", longData, Set({{0, 14}, {30, 30}, {32, 33}, {36, 52}})},
        {"non-ASCII", "甲,乙,是,-YYYY,是YYYYYY,Y是", Set({{0, 14}, {37, 41}, {49, 52}, {53, 53}})},
    };
    // One window parses every row, so each ParseRights call must replace the whole set rather than
    // add to the previous row's bits.
    auto window = Window();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Group list and control rights are stored exactly as passed, whatever the power string
        // holds.
        window->ParseRights(c.power, "'G1','G2'", "edMB003;N");
        EXPECT_EQ(window->Rights(), c.rights) << window->Rights().to_string();
        EXPECT_EQ(window->GroupList, "'G1','G2'");
        EXPECT_EQ(window->ControlRights, "edMB003;N");
    }
}

// Unlike the cases above, an empty power string yields bits 15–29 only, with none of 0–14 or 37,
// and it shows a message.
TEST_F(RadicalWindowTest, EmptyPowerDataGivesNoCommandRightsAndSaysSo) {
    auto window = Window();
    auto workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
    // This fake GetMessage returns its first two arguments joined by a slash, so the dialog text
    // shows which message kind and number the window asked for.
    workCenter->On("GetMessage", [](OleArgs& a) { return Variant(a[0].AsString() + "/" + a[1].AsString()); });
    window->Brokers()->WorkCenter = workCenter->AsVariant();
    TDialogAnswerer answerer;
    // The answerer is armed to press OK on the one message box, so ParseRights does not block the
    // test.
    answerer.Click("OK");
    window->ParseRights("", "'G1'", "");
    EXPECT_EQ(window->Rights(), Set({{15, 29}}));
    ASSERT_EQ(answerer.Shown().size(), 1u);
    // "E/000004 " means GetMessage was called with "E" and "000004"; the window appends the
    // trailing space.
    EXPECT_EQ(answerer.Shown()[0].Text, "E/000004 ");
    EXPECT_EQ(window->GroupList, "'G1'");
}

// After "X,Y" the window holds bits 0–14, 30 and 37. -1 and 64 lie outside the 64-bit set and must
// answer false rather than index out of range.
TEST_F(RadicalWindowTest, RightsAnswerForElementsInRange) {
    auto window = Window();
    window->ParseRights("X,Y", "", "");
    const struct {
        int element;
        bool held;
    } cases[] = {{0, true}, {30, true}, {37, true}, {15, false}, {63, false}, {-1, false}, {64, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(window->HasRight(c.element), c.held);
    }
}

TEST_F(RadicalWindowTest, F1AsksTheWorkCenterForTheProgramsTopic) {
    const struct {
        const char* module;
        const char* group;   // nullptr: no help
        const char* topic;
    } cases[] = {
        {"TOVI58.so", "TOV", "11580000"}, {"AJSQ01.so", "AJS", "14010000"}, {"AJSA12.so", "AJS", "64120000"},
        {"ABCM99.so", "ABC", "84990000"}, {"ABCX12.so", nullptr, ""},       {"AB1.so", nullptr, ""},
        {"abci07.so", "ABC", "11070000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        // Set before Window(), because the window reads the module file when it is created.
        TfrmProgram::ModuleFile = c.module;
        auto window = Window();
        auto workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
        workCenter->On("CallHelp", [](OleArgs&) { return Variant(); });
        window->Brokers()->WorkCenter = workCenter->AsVariant();
        window->Show();
        window->edPlain->SetFocus();
        // F1 is pressed with a plain, unbound edit focused, so only the program-wide topic
        // applies.
        PressKey(*window, VK_F1);
        if (!c.group) {
            EXPECT_EQ(workCenter->Count("CallHelp"), 0);
            continue;
        }
        ASSERT_EQ(workCenter->Count("CallHelp"), 1);
        // CallHelp gets a single array argument holding the group and the topic.
        EXPECT_EQ(workCenter->Last("CallHelp")[0], Variant::ArrayOf({c.group, c.topic}));
    }
}

// The topic is the prefix plus one digit for the kind of control and the field's three digits. For
// example, edMB002 on MB002 of cdsMain gives 1158 + 1 + 002, and a grid column MB018 gives 1158 +
// 2 + 018. Anything else falls back to prefix + "0000".
TEST_F(RadicalWindowTest, HelpTopicsFollowTheFocusedField) {
    auto window = Window();
    auto* cds = new TClientDataSet(window.get());
    cds->SetName("cdsMain");
    for (const char* name : {"MB002", "MB018", "UDF01", "M"}) cds->FieldDefs().Add(name, TFieldType::ftString, 10);
    cds->CreateDataSet();
    auto* source = new TDataSource(window.get());
    source->SetDataSet(cds);
    window->edMB002->SetDataSource(source);
    window->edMB019->SetDataSource(source);
    auto* grid = new TwwDBGrid(window.get());
    grid->SetParent(window.get());
    grid->SetDataSource(source);

    // Before Show there is no active control, so only the fallback topic is possible.
    EXPECT_EQ(window->HelpTopic("1158"), "11580000") << "not active";
    window->Show();
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* topic;
    } cases[] = {
        {"field of cdsMain", [&] { window->edMB002->SetFocus(); }, "11581002"},
        {"another field", [&] { window->edMB019->SetDataField("MB018"); window->edMB019->SetFocus(); }, "11581018"},
        {"third character no digit", [&] { window->edMB019->SetDataField("UDF01"); }, "11580000"},
        {"short field name", [&] { window->edMB019->SetDataField("M"); }, "11580000"},
        {"unbound edit", [&] { window->edPlain->SetFocus(); }, "11580000"},
        {"own help keyword", [&] { window->edPlain->SetHelpKeyword("TOVI58-MB003"); }, "TOVI58-MB003"},
        {"grid column", [&] { grid->SetFocus(); grid->SetSelectedField(cds->FieldByName("MB018")); }, "11582018"},
        {"grid column without digit", [&] { grid->SetSelectedField(cds->FieldByName("UDF01")); }, "11580000"},
        {"dataset of another name", [&] { cds->SetName("cdsBody"); window->edMB002->SetFocus(); }, "11580000"},
    };
    // The cases run in order and build on each other: each arrange step changes only one thing and
    // keeps the focus and bindings left by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        EXPECT_EQ(window->HelpTopic("1158"), c.topic);
    }
}

TEST_F(RadicalWindowTest, FunctionKeysRunTheLookupsOnTheFocusedControl) {
    auto window = Window();
    window->Show();
    window->edMB002->SetFocus();
    // Even with state 1 set, each recorded lookup shows state 0; a key press runs its lookup in
    // the normal state.
    window->SetLookupState(1);
    // F5 is pressed last and adds no record, so only F2, F3, F4 and F11 reach the lookups. Their
    // key codes, 113, 114, 115 and 122, are the virtual-key values.
    for (uint16_t key : {VK_F2, VK_F3, VK_F4, VK_F11, VK_F5}) PressKey(*window, key);
    EXPECT_EQ(window->Lookups, (std::vector<std::string>{"F2 edMB002 key 113 state 0", "F3 edMB002 key 114 state 0",
                                                          "F4 edMB002 key 115 state 0", "F11 edMB002 key 122 state 0"}));
}

TEST_F(RadicalWindowTest, PostedLookupMessagesRunAfterTheCurrentEvent) {
    auto window = Window();
    window->Show();
    window->edPlain->SetFocus();
    auto* gone = new TEdit(window.get());
    gone->SetParent(window.get());
    const struct {
        unsigned message;
        TControl* control;
    } posted[] = {{WM_LOOKUP_F2, window->edMB002},
                  {WM_LOOKUP_F3, window->edMB019},
                  {WM_LOOKUP_F4, window->edPlain},
                  {WM_LOOKUP_F11, window->edMB002},
                  {WM_LOOKUP_F2, gone}};
    // Each message carries the target control's address in lParam. Nothing runs until the message
    // loop is pumped.
    for (const auto& p : posted) PostMessage(window.get(), p.message, 0, reinterpret_cast<intptr_t>(p.control));
    // The window must not follow the dangling pointer. The expected list shows it records "none"
    // for that message.
    delete gone;   // destroyed before its message runs
    // The state changes before the queue is pumped, yet the records show state 0, the same as for
    // direct key presses.
    window->SetLookupState(2);
    EXPECT_TRUE(window->Lookups.empty());
    Application()->ProcessMessages();
    EXPECT_EQ(window->Lookups,
              (std::vector<std::string>{"F2 edMB002 key 113 state 0", "F3 edMB019 key 114 state 0",
                                        "F4 edPlain key 115 state 0", "F11 edMB002 key 122 state 0",
                                        "F2 none key 113 state 0"}));
    // edMB002 is the last live control whose lookup ran, so it ends with the focus.
    EXPECT_TRUE(window->edMB002->Focused()) << "the base lookup focuses its control";
}

// The button's edit is created at run time and is not one of the window's own fields; it still
// reaches the window's F2 lookup, and focus moves to it.
TEST_F(RadicalWindowTest, ALookupButtonAsksTheWindowForTheF2Lookup) {
    auto window = Window();
    auto* edit = new TQvBtnDBEdit(window.get());
    edit->SetName("edMB003");
    edit->SetParent(window.get());
    window->Show();
    window->edPlain->SetFocus();
    Click(*edit->F2Button());
    EXPECT_EQ(window->Lookups, std::vector<std::string>{"F2 edMB003 key 113 state 0"});
    EXPECT_TRUE(edit->Focused());
}

// Enter walks the tab order edMB002 → edMB019 → edPlain → gdBrowse and then stops, because the
// grid keeps the key.
TEST_F(RadicalWindowTest, EnterMovesToTheNextControlExceptInGrids) {
    auto window = Window();
    window->Show();
    window->edMB002->SetFocus();
    PressKey(*window, VK_RETURN);
    EXPECT_TRUE(window->edMB019->Focused());
    PressKey(*window, VK_RETURN);
    EXPECT_TRUE(window->edPlain->Focused());
    PressKey(*window, VK_RETURN);
    EXPECT_TRUE(window->gdBrowse->Focused());
    PressKey(*window, VK_RETURN);
    EXPECT_TRUE(window->gdBrowse->Focused()) << "a grid keeps Enter for itself";
}

TEST_F(RadicalWindowTest, CtrlAltVShowsTheModuleFilesProperties) {
    TfrmProgram::ModuleFile = ExePath();
    auto window = Window();
    window->Show();
    // Ctrl alone, Ctrl+Alt+Shift and no modifier must all be ignored; only exactly Ctrl+Alt opens
    // the dialog.
    for (TShiftState shift : {TShiftState{S::ssCtrl}, TShiftState{S::ssCtrl, S::ssAlt, S::ssShift}, TShiftState{}})
        PressKey(*window, 'V', shift);
    EXPECT_EQ(window->FindComponent("frmFileProperties"), nullptr);

    PressKey(*window, 'V', {S::ssCtrl, S::ssAlt});
    auto* dialog = dynamic_cast<TfrmFileProperties*>(window->FindComponent("frmFileProperties"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->Visible());
    EXPECT_EQ(dialog->lblPath()->Caption(), ExePath());
    EXPECT_NE(dialog->lblSize()->Caption().find(" 字节"), std::string::npos);
    // The modified-time caption has a fixed length of 19 characters.
    EXPECT_EQ(dialog->lblModified()->Caption().size(), 19u) << dialog->lblModified()->Caption();
    EXPECT_EQ(dialog->lblBuildId()->Caption(), ElfBuildId(ExePath()));
    EXPECT_GE(dialog->lblBuildId()->Caption().size(), 16u) << "the test program has a build id";
    // A second Ctrl+Alt+V while the dialog is open must reuse it rather than create a second
    // component of the same name.
    PressKey(*window, 'V', {S::ssCtrl, S::ssAlt});
    EXPECT_EQ(dynamic_cast<TfrmFileProperties*>(window->FindComponent("frmFileProperties")), dialog) << "one dialog";
    ClickNamed(*dialog, "btnOK");
    // The dialog frees itself only once pending messages are processed; after that it is no longer
    // in the owner's component list.
    Application()->ProcessMessages();
    EXPECT_EQ(window->FindComponent("frmFileProperties"), nullptr);
}

TEST_F(RadicalWindowTest, ModulePropertiesOfAFileThatIsNotThere) {
    // A name with spaces, quotes and a semicolon in a directory that doesn't exist. The path
    // caption must repeat it unchanged, and size and build id show "-".
    TfrmProgram::ModuleFile = dir.File("gone/TOVI58 'x'; rm -rf.so");
    auto window = Window();
    window->Show();
    PressKey(*window, 'V', {S::ssCtrl, S::ssAlt});
    auto* dialog = dynamic_cast<TfrmFileProperties*>(window->FindComponent("frmFileProperties"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblPath()->Caption(), TfrmProgram::ModuleFile);
    EXPECT_EQ(dialog->lblSize()->Caption(), "-");
    EXPECT_EQ(dialog->lblBuildId()->Caption(), "-");
}

TEST_F(RadicalWindowTest, LookupCombosCaptureAndReplayThroughTheBroker) {
    auto window = Window();
    window->Brokers()->DatabaseName = "DEMO";
    window->SetCaption("设置分录性质-费用调整单");
    window->DateFormatType = 3;
    window->DateSeparator = "-";
    window->LookupFlag = 1;
    // The seventh letter R marks the second group read-only. The expected result is
    // SecondGroupOpen true and FirstGroupOpen false.
    window->ParseRights("X,N,N,-NNNNNNR", "", "");   // second group read-only
    Variant answered;
    // The handler calls the broker's lookup. While capturing, that call records its arguments in
    // param rather than opening a window, and on replay it returns the rows passed to SetReturn.
    window->OnLookup = [&](TWinControl*) {
        answered = window->Brokers()->OpenPikvalo("CMSMQ", "19", Variant::ArrayOf({"K5", ""}), "K5");
    };

    TInteraParam param;
    // Capture runs the F2 lookup in state 1 and then resets the state to 0.
    window->GetBaseClassParam(window->edMB002, param);
    EXPECT_EQ(window->Lookups.back(), "F2 edMB002 key 113 state 1");
    EXPECT_EQ(window->LookupState(), 0);
    ASSERT_TRUE(param.LookupParams.IsArray());
    EXPECT_EQ(param.LookupParams[0], Variant("CMSMQ"));
    EXPECT_EQ(param.LookupParams[4], Variant("K5"));
    // Element 5 is filled from the broker's DatabaseName, not from the handler's arguments.
    EXPECT_EQ(param.LookupParams[5], Variant("DEMO"));
    EXPECT_TRUE(answered.IsEmpty()) << "no lookup window while capturing";
    EXPECT_EQ(param.DateFormatType, 3);
    EXPECT_EQ(param.DateSeparator, "-");
    EXPECT_FALSE(param.FirstGroupOpen);
    EXPECT_TRUE(param.SecondGroupOpen);
    EXPECT_EQ(param.LookupFlag, 1);
    EXPECT_EQ(param.Caption, "设置分录性质-费用调整单");
    // With no UICodePage key in the configuration the parameter reports "936", and ProgramToUI
    // then leaves the text unchanged.
    EXPECT_EQ(param.UICodePage, "936");
    Variant value("单别");
    param.ProgramToUI(value);
    EXPECT_EQ(value, Variant("单别"));

    const Variant rows = Variant::ArrayOf({Variant::ArrayOf({"K501", "费用调整单"})});
    // Replay runs the same lookup in state 2. OpenPikvalo returns the given rows to the handler,
    // and the state goes back to 0.
    window->SetReturn(window->edMB002, TInteraResult{rows});
    EXPECT_EQ(window->Lookups.back(), "F2 edMB002 key 113 state 2");
    EXPECT_EQ(answered, rows);
    EXPECT_EQ(window->LookupState(), 0);

    // A lookup that fails leaves the state normal again.
    window->OnLookup = [](TWinControl*) { throw Exception("lookup failed"); };
    // The exception reaches the caller, but the lookup state is still reset, both on replay and on
    // capture.
    EXPECT_THROW(window->SetReturn(window->edMB002, TInteraResult{rows}), Exception);
    EXPECT_EQ(window->LookupState(), 0);
    EXPECT_THROW(window->GetBaseClassParam(window->edMB002, param), Exception);
    EXPECT_EQ(window->LookupState(), 0);
}

TEST_F(RadicalWindowTest, ConversionCallbacksShowTextsInTheInterfacesScript) {
    // Must come before Window() so that the window reads UICodePage=950 when it is created.
    Install("UICodePage=950\n");
    auto window = Window();
    TInteraParam param;
    window->GetBaseClassParam(window->edMB002, param);
    Variant program("费用调整单"), database("费用调整单");
    param.ProgramToUI(program);
    param.DBToUI(database);
    EXPECT_EQ(program, Variant("費用調整單"));
    EXPECT_EQ(database, Variant("費用調整單"));
    EXPECT_EQ(param.UICodePage, "950");
    // UIToProgram converts the other way, from the interface's script back to the program's.
    EXPECT_EQ(window->UIToProgram(Variant("費用")), Variant("费用"));
    // ConvertValue with 0 leaves this text unchanged.
    EXPECT_EQ(window->ConvertValue(0, Variant("费用")), Variant("费用"));
}

// The dialog is reached through a global hook. With no hook the text is left as it was, and while
// a lookup is being captured (1) or replayed (2) the hook is not called at all.
TEST_F(RadicalWindowTest, PickFromListShowsTheDialogOnlyOutsideLookups) {
    auto window = Window();
    std::string text = "1";
    window->PickFromList(Variant::ArrayOf({"A"}), Variant::ArrayOf({"1"}), text);
    EXPECT_EQ(text, "1") << "no dialog installed";

    std::vector<std::string> shown;
    bool confirm = true;
    // The callback records its owner, codes, descriptions and incoming answer. It sets the answer
    // to "3" and returns whether the choice is confirmed.
    SetValuePickDialog([&](TCustomForm* owner, const Variant& codes, const Variant& descriptions, std::string& answer) {
        shown.push_back(owner->Name() + " " + codes[0].AsString() + " " + descriptions.AsString() + " from " + answer);
        answer = "3";
        return confirm;
    });
    window->PickFromList(Variant::ArrayOf({"单据日期"}), Variant("1"), text);
    EXPECT_EQ(text, "3");
    confirm = false;
    // When the dialog is not confirmed, the reset empty text stays as it was rather than taking
    // the callback's "3".
    window->PickFromList(Variant::ArrayOf({"单据日期"}), Variant("1"), text = "");
    EXPECT_EQ(text, "");
    // Neither call in lookup states 1 and 2 reaches the hook; shown ends with two entries, not
    // four.
    for (uint8_t state : {1, 2}) {
        window->SetLookupState(state);
        window->PickFromList(Variant::ArrayOf({"单据日期"}), Variant("1"), text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"frmProgram 单据日期 1 from 1", "frmProgram 单据日期 1 from "}));
}

TEST_F(RadicalWindowTest, PhrasesGoIntoTheField) {
    auto window = Window();
    auto* cds = new TClientDataSet(window.get());
    cds->FieldDefs().Add("MB019", TFieldType::ftString, 40);
    cds->CreateDataSet();
    cds->Append();
    cds->FieldByName("MB019")->SetAsString("备");
    auto pikvalo = std::make_shared<TFakeService>("Pikvalo");
    std::string answer = "备注说明很长的一段文字";
    // Argument 3 carries the field's text in and the chosen phrase out. A result of -1 means
    // nothing was chosen.
    pikvalo->On("GetPhrase2", [&](OleArgs& a) {
        if (answer.empty()) return Variant(-1);
        a[3] = answer;
        return Variant(0);
    });
    window->Brokers()->Pikvalo = pikvalo->AsVariant();
    window->LookupPhrase(cds->FieldByName("MB019"));
    // The phrase lookup starts from the field's current text "备".
    EXPECT_EQ(pikvalo->Last("GetPhrase2")[3], Variant("备")) << "asked with the field's text";
    EXPECT_EQ(cds->FieldByName("MB019")->AsString(), "备注说明很长的一段文字");
    answer.clear();
    // With -1 from GetPhrase2, the field keeps its previous value and is not cleared.
    window->LookupPhrase(cds->FieldByName("MB019"));
    EXPECT_EQ(cds->FieldByName("MB019")->AsString(), "备注说明很长的一段文字");
}

TEST_F(RadicalWindowTest, DataSourcesOfTheSameNameAreRebound) {
    auto window = Window();
    // Made with no owner, so the window does not own it and the test must free it itself.
    auto* old = new TDataSource(nullptr);
    old->SetName("dsMain");
    auto* other = new TDataSource(window.get());
    other->SetName("dsOther");
    window->edMB002->SetDataSource(old);
    window->edMB019->SetDataSource(other);
    auto* fresh = new TDataSource(window.get());
    fresh->SetName("dsMain");   // owned by the window, found by name in another owner's list
    // Only controls whose source has the same name, "dsMain", are rebound to fresh. edMB019's
    // dsOther is left alone, and no control is renamed.
    window->RebindDataSources(fresh);
    EXPECT_EQ(window->edMB002->DataSource(), fresh);
    EXPECT_EQ(window->edMB019->DataSource(), other);
    EXPECT_EQ(window->edPlain->Name(), "edPlain");
    // Freed only after the rebinding, so no control still points at it.
    delete old;
}

TEST_F(RadicalWindowTest, ToolButtonsCloseTheirGaps) {
    auto window = Window();
    auto* bar = new TToolBar(window.get());
    bar->SetParent(window.get());
    std::vector<TToolButton*> buttons;
    for (int i = 0; i < 5; ++i) {
        auto* b = new TToolButton(window.get());
        b->SetParent(bar);
        buttons.push_back(b);
    }
    // Hidden buttons take no space. Visible ones are packed left to right from 0 and keep their
    // own widths: here 0, then 2 at width(0), then 4 at width(0) + width(2).
    buttons[1]->Hide();
    buttons[3]->Hide();
    buttons[4]->SetWidth(40);
    // Every button starts at the same far position, so the results show the arrangement resets
    // each Left rather than shifting it.
    for (TToolButton* b : buttons) b->SetLeft(300);
    window->ArrangeToolButtons(bar);
    EXPECT_EQ(buttons[0]->Left(), 0);
    EXPECT_EQ(buttons[2]->Left(), buttons[0]->Width());
    EXPECT_EQ(buttons[4]->Left(), buttons[0]->Width() + buttons[2]->Width());
    EXPECT_EQ(buttons[4]->Width(), 40);
}

// OpenProgram returns true for every shape of input. Element 0 is the user, element 3 the host
// window as a number or numeric text, and element 4 the context.
TEST_F(RadicalWindowTest, SessionArraysOfAnyShapeOpenWithoutACrash) {
    auto workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
    workCenter->On("GetMessage", [](OleArgs& a) { return Variant(a[0].AsString() + "/" + a[1].AsString()); });
    const struct {
        const char* name;
        Variant params;
        bool tooShort;
        const char* user;
        intptr_t hostWindow;
    } cases[] = {
        {"complete", Variant::ArrayOf({"DS", "DEMO", "DEMO", 4711, "ctx"}), false, "DS", 4711},
        {"handle as text", Variant::ArrayOf({"DS", "DEMO", "DEMO", "4711", "ctx"}), false, "DS", 4711},
        {"four elements", Variant::ArrayOf({"DS", "DEMO", "DEMO", 4711}), true, "DS", 4711},
        {"none", Variant(), true, "", 0},
        {"null", Variant::Null(), true, "", 0},
        {"not an array", Variant("DS"), true, "", 0},
        {"wrong types", Variant::ArrayOf({Variant::ArrayOf({1}), 2.5, Variant::Null(), "window", "ctx"}), false, "", 0},
        {"two dimensions", Variant::CreateArray({VarBounds{0, 4}, VarBounds{0, 1}}), true, "", 0},
    };
    // A new window per case, so a window that closed itself cannot affect the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window();
        window->Brokers()->WorkCenter = workCenter->AsVariant();
        TDialogAnswerer answerer;
        // Only cases with fewer than five elements, or that are not a one-dimensional array, show
        // a message. Five elements of the wrong types give empty values and no message.
        if (c.tooShort) answerer.Click("OK");
        EXPECT_TRUE(window->OpenProgram(c.params));
        EXPECT_EQ(window->Brokers()->UserID, c.user);
        EXPECT_EQ(window->HostWindow, c.hostWindow);
        // The caption is "[]" in every case, whatever the session array held.
        EXPECT_EQ(window->Caption(), "[]");
        if (!c.tooShort) {
            EXPECT_TRUE(answerer.Shown().empty());
            EXPECT_EQ(window->HostContext, Variant("ctx"));
            continue;
        }
        ASSERT_EQ(answerer.Shown().size(), 1u);
        // As with the rights message, the text shows the kind and number passed to GetMessage plus
        // a trailing space.
        EXPECT_EQ(answerer.Shown()[0].Text, "E/000038 ");
        // The window closes itself once the current event is over.
        window->Show();
        Application()->ProcessMessages();
        EXPECT_FALSE(window->Visible());
    }
}

// A repaint of the host is asked for only when HostWindow is set and the bounds really change. The
// same bounds twice cause no call.
TEST_F(RadicalWindowTest, AMovedOrResizedHostedWindowRepaintsItsHost) {
    std::vector<intptr_t> repainted;
    // The repaint hook is global and is cleared at the end, so later tests and windows don't call
    // into this test's captured vector.
    SetHostRepaint([&](intptr_t host) { repainted.push_back(host); });
    auto window = Window();
    window->SetBounds(10, 10, 300, 200);
    EXPECT_TRUE(repainted.empty()) << "no host window";
    // Setting the host handle after the first SetBounds proves that the earlier move, with no
    // host, caused no repaint.
    window->HostWindow = 4711;
    window->SetBounds(20, 10, 300, 200);   // moved
    window->SetBounds(20, 10, 320, 200);   // resized
    window->SetBounds(20, 10, 320, 200);   // unchanged
    EXPECT_EQ(repainted, (std::vector<intptr_t>{4711, 4711}));
    SetHostRepaint({});
}

}  // namespace
