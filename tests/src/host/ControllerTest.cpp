// Drives the built module the way the shell does: dlopen, GetController, a work
// center and a recording callback, then the controller's operations.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/core/Automation.h"
#include "src/forms/RadicalCF.h"
#include "src/host/DLLFunc.h"
#include "src/host/DLLMTCtrller.h"
#include "src/server/Brokers.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

// A program window that records what the controller asks of it.
class TTestWindow : public TfrmRadical {
    VELMORA_CLASS(TTestWindow)
public:
    explicit TTestWindow(TComponent* owner) : TfrmRadical(owner) {
        // A module's window: hosted from its creation on (the controller sets the
        // real path afterwards), so that creating it never starts it stand-alone.
        SetModulePath("TOVI58.so");
        // Events go to a static list so they stay readable after the controller has freed the
        // window; SetUp clears the list before each test.
        OnShow = [this](TObject*) { Events.push_back("own show"); };
        OnClose = [this](TObject*, TCloseAction&) { Events.push_back("own close"); };
        OnDestroy = [this](TObject*) { Events.push_back("own destroy"); };
    }
    // Counts the call, runs the base open, then sets the program name that GetSessionInfo reports
    // and a ReturnCode of 2 that the controller keeps after freeing the window; OpenResult decides
    // whether OpenForm sees success.
    bool OpenProgram(const Variant& params) override {
        ++Opens;
        TfrmRadical::OpenProgram(params);
        Brokers()->ProgramName = "设置分录性质-费用调整单";
        ReturnCode = 2;
        return OpenResult;
    }
    // Only counts calls, without the base behaviour, so tests can see how often SetOpenMode
    // applies flags.
    void ApplyCommandFlags() override { ++FlagApplies; }

    // Static because the controller builds the window itself through the class factory, which
    // leaves the test no instance to set up before opening.
    static inline bool OpenResult = true;
    static inline std::vector<std::string> Events;
    int Opens = 0;
    int FlagApplies = 0;
};

const TClassInfo& TTestWindow::StaticClass() {
    static const TClassInfo info("TTestWindow", &TfrmRadical::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewForm<TTestWindow>(owner); });
    return info;
}

// Automation object that answers only DependencyVersion, which OpenForm checks; the default of
// 8000 is the one value accepted.
class TFakeWorkCenter : public AutoObject {
public:
    explicit TFakeWorkCenter(int64_t version) : AutoObject("KestrinWorkCenter.Manager"), version_(version) {
        Property("DependencyVersion", [this](OleArgs&) { return Variant(version_); });
    }

private:
    int64_t version_;
};

using GetControllerFn = TDLLBaseController* (*)();

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than in the
        // middle of a test; the module stays loaded for the whole suite.
        module_ = dlopen(TOVI58_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module_, nullptr) << dlerror();
        getController_ = reinterpret_cast<GetControllerFn>(dlsym(module_, "GetController"));
        ASSERT_NE(getController_, nullptr) << dlerror();
    }
    static void TearDownTestSuite() { dlclose(module_); }

    void SetUp() override {
        // The controller creates its window from this global, so each test points it at
        // TTestWindow and TearDown restores it, which also undoes a test that sets it to null.
        savedFormClass_ = frmRadicalClass;
        frmRadicalClass = &TTestWindow::StaticClass();
        TTestWindow::OpenResult = true;
        TTestWindow::Events.clear();
    }
    void TearDown() override { frmRadicalClass = savedFormClass_; }

    // A controller as the shell sets it up: work center and recording callback.
    std::unique_ptr<TDLLBaseController> NewController(int64_t version = 8000) {
        // The unique_ptr deletes the controller at scope end, which also frees any window it still
        // holds, as DestroyingTheControllerFreesItsWindow shows.
        std::unique_ptr<TDLLBaseController> c(getController_());
        c->WorkCenter = Variant(std::make_shared<TFakeWorkCenter>(version));
        // The callback receives only a context pointer, a code and the controller, so the context
        // carries the fixture's codes vector that every test inspects.
        c->OnNotify.Code = [](void* context, int32_t code, TDLLBaseController*) {
            static_cast<std::vector<int32_t>*>(context)->push_back(code);
        };
        c->OnNotify.Context = &codes;
        return c;
    }
    // The fourth element, 4711, becomes the window's HostWindow and the fifth its HostContext; the
    // first two come back from GetSessionInfo.
    static Variant Session() { return Variant::ArrayOf({"DS", "DEMO", "DEMO", 4711, "ctx"}); }
    static TTestWindow* WindowOf(TDLLBaseController& c) {
        return dynamic_cast<TTestWindow*>(static_cast<TDLLMTCtrller&>(c).Form());
    }

    std::vector<int32_t> codes;
    static inline void* module_ = nullptr;
    static inline GetControllerFn getController_ = nullptr;
    const TClassInfo* savedFormClass_ = nullptr;
};

TEST(ModuleLoad, RegistersTheFieldClassesUntilUnloaded) {
    // Requires that no field class is registered yet, then checks that loading the module
    // registers them and unloading removes them again.
    ASSERT_EQ(GetClass("TStringField"), nullptr);
    void* module = dlopen(TOVI58_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name : {"TADTField", "TAggregateField", "TDataSetField", "TStringField", "TVarBytesField", "TWordField"})
        EXPECT_NE(GetClass(name), nullptr) << name;
    dlclose(module);
    EXPECT_EQ(GetClass("TStringField"), nullptr);
}

TEST_F(ControllerTest, ControllersAreIndependentAndSilentUntilOpened) {
    auto a = NewController();
    auto b = NewController();
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(a->IsFormFree());
    // The first successful open sends code 256 once; destroying b, which never had a window, adds
    // nothing.
    EXPECT_EQ(a->OpenForm(Session()), 0);
    EXPECT_EQ(codes, (std::vector<int32_t>{256}));
    b.reset();   // created and destroyed without a window: nothing sent
    EXPECT_EQ(codes, (std::vector<int32_t>{256}));
    EXPECT_FALSE(a->IsFormFree());
    EXPECT_EQ(a->GetFormText(), "");
    EXPECT_EQ(a->GetVisible(), 0);
    a->SetVisible(1);
    // Visibility reads 0 while the window is hidden and LongTrue once it is shown.
    EXPECT_EQ(a->GetVisible(), LongTrue);
    EXPECT_NE(a->GetHandle(), 0);
}

TEST_F(ControllerTest, MissingClassReferencesRaiseTheInternalErrors) {
    // This global is restored by hand, since TearDown restores only frmRadicalClass.
    const TDLLControllerClass saved = DLLControllerClass;
    DLLControllerClass = nullptr;
    try {
        getController_();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "QVN DLL Internal Error :\rNot Assign \"DLLControllerClass\" varible");
    }
    DLLControllerClass = saved;

    frmRadicalClass = nullptr;
    auto c = NewController();
    try {
        c->OpenForm(Session());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "QVN DLL Internal Error :\rNot Assign \"frmRadicalClass\" varible");
    }
    // The failed window creation leaves the controller form-free.
    EXPECT_TRUE(c->IsFormFree());
}

TEST_F(ControllerTest, OnlyWorkCenterVersion8000IsAccepted) {
    // Versions on either side of 8000 fail differently: each shows its own message and then the
    // common final text, and the thrown message is the final text followed by the first message.
    const std::string finalText = "KestrinWorkCenter version too old,please update!";
    struct Case {
        int64_t version;
        std::string firstMessage;
    } cases[] = {
        {7999, "KestrinWorkCenter version too old,please update."},
        {8001, "This program's version is too old, please update."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        codes.clear();
        auto controller = NewController(c.version);
        TDialogAnswerer answers;
        answers.Click("OK").Click("OK");
        try {
            controller->OpenForm(Session());
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), finalText + c.firstMessage);
        }
        ASSERT_EQ(answers.Shown().size(), 2u);
        EXPECT_EQ(answers.Shown()[0].Text, c.firstMessage);
        EXPECT_EQ(answers.Shown()[1].Text, finalText);
        // The check runs after the window is made but before OpenProgram, so no code is sent and
        // Opens stays 0.
        EXPECT_TRUE(codes.empty());
        // The window stays with the controller, created but not opened.
        ASSERT_NE(WindowOf(*controller), nullptr);
        EXPECT_EQ(WindowOf(*controller)->Opens, 0);
    }

    // No work-center object at all: the automation failure itself is caught.
    auto controller = NewController();
    // With an empty work center only the final dialog appears, yet OpenForm still throws.
    controller->WorkCenter = Variant();
    TDialogAnswerer answers;
    answers.Click("OK");
    EXPECT_THROW(controller->OpenForm(Session()), Exception);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].Text, finalText);
}

TEST_F(ControllerTest, WindowGetsModulePathSessionAndWorkCenter) {
    auto c = NewController();
    ASSERT_EQ(c->OpenForm(Session()), 0);
    TTestWindow* w = WindowOf(*c);
    // The controller replaces the path set in the window's constructor with the loaded module's
    // file name.
    EXPECT_EQ(w->ModulePath(), ModuleFileName());
    EXPECT_EQ(w->ProgramId(), "TOVI58");
    EXPECT_TRUE(w->IsHosted());
    EXPECT_TRUE(w->Brokers()->WorkCenter.IsDispatch());
    EXPECT_EQ(w->HostWindow, 4711);
    EXPECT_EQ(w->HostContext.AsString(), "ctx");

    Variant info;
    EXPECT_EQ(c->GetSessionInfo(info), 0);
    // The first two session elements come back, then the program id in place of the third, then
    // the program name OpenProgram set.
    EXPECT_EQ(info, Variant::ArrayOf({"DS", "DEMO", "TOVI58", "设置分录性质-费用调整单"}));

    TTestWindow::OpenResult = false;
    EXPECT_EQ(c->OpenForm(Session()), -1);   // OpenProgram refused: no message, result -1
}

// Without a window, calls that return a code give -1, the void ones do nothing, and no
// notification is sent.
TEST_F(ControllerTest, OperationsWithoutWindow) {
    auto c = NewController();
    Variant info;
    EXPECT_EQ(c->GetSessionInfo(info), -1);
    EXPECT_EQ(c->SetOpenMode(1, 255, Variant()), -1);
    EXPECT_EQ(c->SetCondition(Variant::ArrayOf({0, "x"})), -1);
    EXPECT_EQ(c->GetHandle(), 0);
    EXPECT_EQ(c->GetFormText(), "");
    c->FreeForm(0);
    c->ShowModalForm(info);
    c->SetVisible(1);
    EXPECT_TRUE(codes.empty());
}

// Host bits 1, 4 and 16 clear the same window bits, host bit 2 clears window bit 8 and host bit 8
// clears window bit 2, while bit 256 stays set in every case. Example: host 253 (255 without 2)
// gives 511 without 8, which is 503. A later call with all host bits set restores nothing.
TEST_F(ControllerTest, HostFlagsCanOnlyClearWindowBits) {
    struct Case {
        int32_t hostFlags;
        uint16_t windowFlags;
    } cases[] = {
        {0, 256},
        {255, 511},
        {255 & ~2, 511 & ~8},   // host delete bit gates window bit 8
        {255 & ~8, 511 & ~2},   // host edit bit gates window bit 2
        {255 & ~(1 | 4 | 16), 511 & ~(1 | 4 | 16)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.hostFlags);
        auto c = NewController();
        ASSERT_EQ(c->OpenForm(Session()), 0);
        EXPECT_EQ(c->SetOpenMode(2, k.hostFlags, Variant()), 0);
        EXPECT_EQ(WindowOf(*c)->CommandFlags, k.windowFlags);
        EXPECT_EQ(WindowOf(*c)->FlagApplies, 1);
        c->SetOpenMode(2, 255, Variant());   // set bits never come back
        EXPECT_EQ(WindowOf(*c)->CommandFlags, k.windowFlags);
    }
}

// Host codes 1, 5, 7 and 8 pass through, 10, 12 and 13 become 9, 10 and 11, and 0, 6, 9, 11 and 14
// give 0; the passed value survives only for host codes 7, 8 and 10.
TEST_F(ControllerTest, HostModeCodesBecomeOpenModes) {
    struct Case {
        int32_t host;
        uint8_t mode;
        bool keepsValue;
    } cases[] = {{1, 1, false}, {5, 5, false}, {6, 0, false}, {7, 7, true}, {8, 8, true},  {9, 0, false},
                 {10, 9, true}, {11, 0, false}, {12, 10, false}, {13, 11, false}, {14, 0, false}, {0, 0, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.host);
        auto c = NewController();
        ASSERT_EQ(c->OpenForm(Session()), 0);
        EXPECT_EQ(c->SetOpenMode(k.host, 255, "preset"), 0);
        EXPECT_EQ(WindowOf(*c)->OpenMode, k.mode);
        EXPECT_EQ(WindowOf(*c)->OpenValue.AsString(), k.keepsValue ? "preset" : "");
    }
}

// Element 1 of the array carries the condition: an array there supplies both the condition and its
// parameter, while plain text replaces only the condition; element 0 is ignored in these cases.
TEST_F(ControllerTest, ConditionsAsArrayTextAndNull) {
    auto c = NewController();
    ASSERT_EQ(c->OpenForm(Session()), 0);
    TTestWindow* w = WindowOf(*c);
    EXPECT_EQ(c->SetCondition(Variant::ArrayOf({"ignored", Variant::ArrayOf({"MB001='K501'", 7})})), 0);
    EXPECT_EQ(w->Condition, "MB001='K501'");
    EXPECT_EQ(w->ConditionParam.AsInteger(), 7);
    EXPECT_EQ(c->SetCondition(Variant::ArrayOf({"ignored", "MB002='91'"})), 0);
    EXPECT_EQ(w->Condition, "MB002='91'");
    EXPECT_EQ(w->ConditionParam.AsInteger(), 7);   // untouched
    // Null or a one-element array gives -1 and keeps the previous condition.
    EXPECT_EQ(c->SetCondition(Variant::Null()), -1);
    EXPECT_EQ(c->SetCondition(Variant::ArrayOf({"only one"})), -1);   // reading element 1 fails
    EXPECT_EQ(w->Condition, "MB002='91'");
}

TEST_F(ControllerTest, ClosedModalRunReportsCloseTwiceThenDestroy) {
    auto c = NewController();
    ASSERT_EQ(c->OpenForm(Session()), 0);
    codes.clear();
    TDialogAnswerer answers;
    // The answerer closes the window once it is shown modally, which ends the run.
    answers.Then([](TCustomForm& form) { form.Close(); });
    Variant value = "untouched";
    c->ShowModalForm(value);
    // 272 and 288 are the codes that SetVisible(1) and SetVisible(0) send in the last test, and
    // 320 followed by 304 is the pair sent when a controller that holds a window is destroyed.
    EXPECT_EQ(codes, (std::vector<int32_t>{272, 320, 288, 320, 304}));
    // The run empties the passed value, frees the window and copies the window's ReturnCode of 2
    // into the controller.
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(c->IsFormFree());
    EXPECT_EQ(c->ReturnCode, 2);
}

TEST_F(ControllerTest, FreeFormSilentlyOrWithTheCloseRelay) {
    struct Case {
        int32_t silent;
        std::vector<int32_t> codes;
        std::vector<std::string> windowEvents;
    } cases[] = {
        {1, {304}, {"own destroy"}},
        {0, {320, 304}, {"own close", "own destroy"}},
    };
    // A silent free sends only 304 and skips the window's own close handler; a non-silent one
    // relays the close first.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.silent);
        auto c = NewController();
        ASSERT_EQ(c->OpenForm(Session()), 0);
        codes.clear();
        TTestWindow::Events.clear();
        c->FreeForm(k.silent);
        EXPECT_EQ(codes, k.codes);
        EXPECT_EQ(TTestWindow::Events, k.windowEvents);
        EXPECT_TRUE(c->IsFormFree());
        EXPECT_EQ(c->ReturnCode, 2);
        // The second FreeForm finds no window and sends nothing.
        c->FreeForm(0);   // nothing left to free
        EXPECT_EQ(codes, k.codes);
    }
}

TEST_F(ControllerTest, DestroyingTheControllerFreesItsWindow) {
    auto c = NewController();
    ASSERT_EQ(c->OpenForm(Session()), 0);
    codes.clear();
    c.reset();
    EXPECT_EQ(codes, (std::vector<int32_t>{320, 304}));
}

// After the window is opened twice, one SetVisible still yields a single code and a single own
// show, so reopening does not stack the relays.
TEST_F(ControllerTest, SecondOpenFormDoesNotMakeRelaysCallThemselves) {
    auto c = NewController();
    ASSERT_EQ(c->OpenForm(Session()), 0);
    ASSERT_EQ(c->OpenForm(Session()), 0);
    EXPECT_EQ(WindowOf(*c)->Opens, 2);
    codes.clear();
    TTestWindow::Events.clear();
    c->SetVisible(1);
    EXPECT_EQ(codes, (std::vector<int32_t>{272}));
    EXPECT_EQ(TTestWindow::Events, (std::vector<std::string>{"own show"}));
    c->SetVisible(0);
    EXPECT_EQ(codes, (std::vector<int32_t>{272, 288}));
}

}  // namespace
