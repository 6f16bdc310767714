// The options dialog driven by keys and clicks over a record window opened
// against the work center and the in-process application server (SQLite
// demonstration data): what one user changes is stored, comes back when the
// window opens again as that user and leaves another user untouched.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/DBEdit.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Panel.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/controls/BtChkBox.h"
#include "src/controls/ExtPage.h"
#include "src/controls/F2Button.h"
#include "src/display/OptionsCF.h"
#include "src/server/UserSettings.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// A record window as far as the options touch it: it answers the data
// module's questions, reads keep-on-add, focus-page-one and the number display
// settings when it opens, and applies the dialog's answer as the single-table
// window does. Its data module holds an amount (home-currency decimals) and a
// quantity (SYS068 decimals), each shown in an edit.
class TfrmRecord : public TfrmProgram, public IDataModuleWindow {
public:
    using TfrmProgram::TfrmProgram;

    // The data module's questions are answered with fixed values: every record passes and no
    // rights change.
    bool CheckRequired(TDataSet*) override { return true; }
    void UpdateRecordRights(TDataSet*) override {}
    uint8_t EditState() const override { return 0; }

    // The base rights come first. Number settings are loaded before OpenAmounts formats the
    // fields, so the edits show the user's stored formats as soon as the window opens.
    void ApplyRights() override {
        TfrmProgram::ApplyRights();
        Data()->LoadNumberSettings();
        FocusPageOne = ReadUserSettingFlag(*Brokers(), kFocusPageOne);
        KeepOnAdd = ReadUserSettingFlag(*Brokers(), kKeepOnAdd);
        ColorManage = ReadUserSettingFlag(*Brokers(), kColorManage);
        OpenAmounts();
    }

    void miOptionsClick() {
        TUserOptions options;
        // A cancelled dialog returns early and changes nothing in the window.
        if (!ExecuteOptions(*this, options)) return;
        KeepOnAdd = options.KeepOnAdd;
        FocusPageOne = options.FocusPageOne;
        // The dialog can only switch colour management off here; a true answer leaves the current
        // value.
        if (!options.ColorManage) ColorManage = false;
        TdmBase* dm = Data();
        dm->QuantityFieldAutoZero = options.Numbers.QuantityFieldAutoZero;
        dm->QuantityFieldThousand = options.Numbers.QuantityFieldThousand;
        dm->MoneyFieldAutoZero = options.Numbers.MoneyFieldAutoZero;
        dm->MoneyFieldThousand = options.Numbers.MoneyFieldThousand;
        // Detaching and reattaching the dataset makes both edits redraw with the new number flags.
        amounts->SetDataSet(nullptr);
        amounts->SetDataSet(cdsAmounts);
    }

    // Starting values before ApplyRights reads the stored flags.
    bool FocusPageOne = false, KeepOnAdd = false, ColorManage = true;
    TClientDataSet* cdsAmounts = nullptr;
    TDataSource* amounts = nullptr;
    TDBEdit* edAMT = new TDBEdit(this);
    TDBEdit* edQTY = new TDBEdit(this);

private:
    // One posted record, AMT 1234567.5 and QTY 1234.5. It is formatted with 2 decimals with
    // thousands separators and 3 decimals without them, and the tests expect "1,234,567.50" and
    // "1,234.500" at first.
    void OpenAmounts() {
        TdmBase* dm = Data();
        cdsAmounts = new TClientDataSet(dm);
        cdsAmounts->SetName("cdsAmounts");
        cdsAmounts->FieldDefs().Add("AMT", TFieldType::ftFloat);
        cdsAmounts->FieldDefs().Add("QTY", TFieldType::ftFloat);
        cdsAmounts->CreateDataSet();
        cdsAmounts->Append();
        cdsAmounts->FieldByName("AMT")->SetAsFloat(1234567.5);
        cdsAmounts->FieldByName("QTY")->SetAsFloat(1234.5);
        cdsAmounts->Post();
        dm->QuantityFields = "QTY";
        dm->CurrencyFieldMap.Add("SYS003||cdtMoney=cdsAmounts:AMT");
        dm->FormatNumberFields("cdsAmounts:AMT", 2, true);
        dm->FormatNumberFields("cdsAmounts:QTY", 3, false);
        amounts = new TDataSource(dm);
        amounts->SetDataSet(cdsAmounts);
        for (TDBEdit* edit : {edAMT, edQTY}) {
            edit->SetParent(this);
            edit->SetDataSource(amounts);
        }
        edAMT->SetDataField("AMT");
        edQTY->SetDataField("QTY");
    }
};

class OptionsTest : public ::testing::Test {
protected:
    TempDir dir;
    // Registry, data and cache are all redirected into the temporary directory, and the locale is
    // fixed for the test's lifetime.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv data{"VELMORA_DATA_DIR", dir.File("data").c_str()};
    ScopedEnv cache{"XDG_CACHE_HOME", dir.File("cache").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    void SetUp() override {
        // The registry points to the client folder, whose settings file gives the UI code page and
        // the server to connect to.
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"),
                   "[CodePage]\nUICodePage=936\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        RegisterWorkCenterServices({});
        WorkCenterLink().SetLogin({});
        // These are static, so every window opened afterwards uses this module file and
        // data-module kind.
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::program;
    }

    // The record window opened by the controller for `user` of DEMO.
    template <typename Window = TfrmRecord>
    TFormPtr<Window> Open(const std::string& user) {
        auto window = MakeForm<Window>("frmTOVI58");
        // The work center carries the user, company and database that OpenProgram relies on when
        // the window opens.
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", Variant(user));
        workCenter.Set("CompanyID", Variant("DEMO"));
        workCenter.Set("DatabaseName", Variant("DEMO"));
        window->Brokers()->WorkCenter = workCenter;
        EXPECT_TRUE(window->OpenProgram(Variant::ArrayOf({user, "DEMO", "DEMO", 4711, ""})));
        window->Show();
        return window;
    }

    // Every call to the counter passes through `spy` on its way to the real one.
    static std::shared_ptr<TFakeService> SpyOnCounter(TfrmRadical& window) {
        auto spy = std::make_shared<TFakeService>("Counter");
        // The real counter is captured before it is replaced, so each call is recorded and then
        // forwarded with its first three arguments.
        spy->On("GETCOUNTER", [real = window.Brokers()->Counter](OleArgs& a) {
            return real.Call("GETCOUNTER", a[0], a[1], a[2]);
        });
        window.Brokers()->Counter = spy->AsVariant();
        return spy;
    }

    // The "SetUserDefine" calls: slot, path and value of each.
    static std::vector<std::string> Writes(const TFakeService& spy) {
        std::vector<std::string> writes;
        for (const TFakeCall& call : spy.Calls) {
            if (call.Args[0].AsString() != "SetUserDefine") continue;
            const Variant& p = call.Args[1];
            writes.push_back(p[2].AsString() + " " + p[3].AsString() + " " + p[4].AsString());
        }
        return writes;
    }
};

// Clicks item `index` of a list box as the mouse does.
void ClickItem(TListBox& list, int index) {
    const TRect r = list.ItemRect(index);
    // Clicks 2 pixels inside the top-left corner of the item.
    Click(list, r.Left + 2, r.Top + 2);
}

// Clicks a check box of the dialog as a user does: on its page and, for a
// format box, with its type chosen first.
void ClickBox(TfrmOptions& d, TBitCheckBox* box) {
    // Boxes on tsGeneral are on page 0 and all others on page 1. Type item 0 shows the number
    // panel and item 1 shows the money panel.
    const int page = box->Parent() == d.tsGeneral ? 0 : 1;
    const TRect tab = d.pgMain->TabRect(page);
    Click(*d.pgMain, tab.Left + 2, tab.Top + 2);
    if (box->Parent() == d.pnlNumber) ClickItem(*d.lstType, 0);
    if (box->Parent() == d.pnlMoney) ClickItem(*d.lstType, 1);
    Click(*box);
}

TEST_F(OptionsTest, WhatAUserChangesIsStoredAndInEffectAtTheNextOpeningForThatUserOnly) {
    {
        auto window = Open("U1");
        // U1 starts with keep-on-add on and with thousands separators and full decimals in both
        // edits.
        EXPECT_TRUE(window->KeepOnAdd);
        EXPECT_EQ(window->edAMT->Text(), "1,234,567.50");
        EXPECT_EQ(window->edQTY->Text(), "1,234.500");

        TDialogAnswerer answerer;
        answerer.Then([](TCustomForm& form) {
            auto& d = dynamic_cast<TfrmOptions&>(form);
            EXPECT_EQ(d.Caption(), "选项");
            EXPECT_EQ(d.pgMain->ActivePage(), d.tsGeneral);
            EXPECT_EQ(d.lblNumberExample->Caption(), "9,999,999.900");
            EXPECT_EQ(d.lblMoneyExample->Caption(), "9,999,999.90");
            EXPECT_TRUE(d.pnlNumber->Visible());
            EXPECT_FALSE(d.pnlMoney->Visible());
            Click(*d.chkKeepOnAdd);
            EXPECT_FALSE(d.chkKeepOnAdd->Checked());
            d.chkFocusPageOne->SetFocus();
            PressKey(d, VK_SPACE);   // Space toggles the focused box
            PressKey(d, VK_TAB, {TShiftStateItem::ssCtrl});
            EXPECT_EQ(d.pgMain->ActivePage(), d.tsDisplay);
            ClickItem(*d.lstType, 1);
            EXPECT_FALSE(d.pnlNumber->Visible());
            EXPECT_TRUE(d.pnlMoney->Visible());
            // Money without separators, then with auto zero, drops the trailing zero: 9999999.90
            // becomes 9999999.9.
            Click(*d.chkMoneyThousand);
            EXPECT_EQ(d.lblMoneyExample->Caption(), "9999999.90");
            Click(*d.chkMoneyAutoZero);
            EXPECT_EQ(d.lblMoneyExample->Caption(), "9999999.9");
            d.lstType->SetFocus();
            PressKey(d, VK_UP);
            EXPECT_TRUE(d.pnlNumber->Visible());
            // Auto zero on numbers changes the example from 9,999,999.900 to 9,999,999.9.
            Click(*d.chkNumberAutoZero);
            EXPECT_EQ(d.lblNumberExample->Caption(), "9,999,999.9");
            Click(*d.btnOK);
        });
        window->miOptionsClick();
        // The handler must have run, meaning the dialog was shown once.
        EXPECT_EQ(answerer.Pending(), 0u);
        // In effect at once: keep-on-add off, the amounts redrawn.
        EXPECT_FALSE(window->KeepOnAdd);
        EXPECT_FALSE(window->FocusPageOne);
        // With money separators off and auto zero on, 1234567.50 shows as 1234567.5. With auto
        // zero on numbers, 1234.500 shows as 1,234.5.
        EXPECT_EQ(window->edAMT->Text(), "1234567.5");
        EXPECT_EQ(window->edQTY->Text(), "1,234.5");
    }
    {
        // Reopening as U1 reads the stored flags and formats back.
        auto window = Open("U1");
        EXPECT_FALSE(window->KeepOnAdd);
        EXPECT_FALSE(window->FocusPageOne);
        EXPECT_EQ(window->edAMT->Text(), "1234567.5");
        EXPECT_EQ(window->edQTY->Text(), "1,234.5");
        TDialogAnswerer answerer;
        answerer.Then([](TCustomForm& form) {
            auto& d = dynamic_cast<TfrmOptions&>(form);
            EXPECT_FALSE(d.chkKeepOnAdd->Checked());
            EXPECT_FALSE(d.chkFocusPageOne->Checked());
            EXPECT_FALSE(d.chkMoneyThousand->Checked());
            EXPECT_FALSE(d.chkNumberAutoZero->Checked());
            EXPECT_TRUE(d.chkNumberThousand->Checked());
            EXPECT_EQ(d.lblMoneyExample->Caption(), "9999999.9");
            Click(*d.chkKeepOnAdd);
            PressKey(d, VK_ESCAPE);   // cancel: nothing stored, nothing applied
        });
        window->miOptionsClick();
        EXPECT_FALSE(window->KeepOnAdd);
    }
    // U2 still has every setting as it was.
    auto other = Open("U2");
    EXPECT_TRUE(other->KeepOnAdd);
    EXPECT_TRUE(other->FocusPageOne);
    EXPECT_EQ(other->edAMT->Text(), "1,234,567.50");
    EXPECT_EQ(other->edQTY->Text(), "1,234.500");
}

TEST_F(OptionsTest, OkStoresOnlyWhatChangedAndTheNumberFormatsAsOneDocument) {
    // U2 starts from the defaults (the demonstration data turns colour management on for U1).
    auto window = Open("U2");
    // The spy is installed after opening, so only the dialog's reads and writes are recorded.
    auto spy = SpyOnCounter(*window);
    // All cases run on the same window, so each starts from what the previous case stored.
    // Keep-on-add and focus-page-one go to the slot written as asterisks, and colour management
    // and fast input go to the program's slot. The writes follow a fixed order whatever the click
    // order.
    const struct {
        const char* name;
        std::vector<const char*> clicks;
        std::vector<std::string> writes;
    } cases[] = {
        {"nothing changed", {}, {}},
        {"a box changed and back", {"chkKeepOnAdd", "chkKeepOnAdd"}, {}},
        {"only the money thousands separator",
         {"chkMoneyThousand"},
         {"******************** . " + TNumberFieldsSetting{true, true, true, false}.Text()}},
        {"every input flag, in the order they are saved",
         {"chkFastInput", "chkColorManage", "chkFocusPageOne", "chkKeepOnAdd"},
         {"******************** InputSettings002/IsKeepOnAdd False",
          "******************** InputSettings001/IsFocusPageOne False", "TOVI58 InputSettings003/IsColorManage True",
          "TOVI58 InputSettings004/FastInputEnabled False"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spy->Calls.clear();
        TDialogAnswerer answerer;
        answerer.Then([&](TCustomForm& form) {
            auto& d = dynamic_cast<TfrmOptions&>(form);
            // Each name is a box of the dialog, clicked on its own page.
            for (const char* name : c.clicks) ClickBox(d, Find<TBitCheckBox>(d, name));
            Click(*d.btnOK);
        });
        window->miOptionsClick();
        // Only the values that differ from the dialog's starting state are written; a box clicked
        // twice writes nothing.
        EXPECT_EQ(Writes(*spy), c.writes);
    }
    // The stored values come back: "True" for colour management is read in
    // any case by the dialog.
    EXPECT_TRUE(ReadUserSettingFlag(*window->Brokers(), kColorManage));
}

TEST_F(OptionsTest, AFailingStoreStillClosesWithOkAndTheWindowAppliesTheStates) {
    auto window = Open("U1");
    auto failing = std::make_shared<TFakeService>("Counter");
    // Reads answer with a document that sets only keep-on-add, and every write throws.
    failing->On("GETCOUNTER", [](OleArgs& a) -> Variant {
        if (a[0].AsString() == "SetUserDefine") throw EOleError("the store is gone");
        return Variant("<InputSettings002><IsKeepOnAdd>TRUE</IsKeepOnAdd></InputSettings002>");
    });
    window->Brokers()->Counter = failing->AsVariant();
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& form) {
        auto& d = dynamic_cast<TfrmOptions&>(form);
        EXPECT_TRUE(d.chkKeepOnAdd->Checked()) << "a stored TRUE counts as true";
        // The answer is no number document: the format boxes keep their checks.
        EXPECT_TRUE(d.chkMoneyThousand->Checked());
        ClickBox(d, d.chkKeepOnAdd);
        ClickBox(d, d.chkMoneyAutoZero);
        Click(*d.btnOK);
    });
    window->miOptionsClick();
    int writes = 0;
    for (const TFakeCall& call : failing->Calls) writes += call.Args[0].AsString() == "SetUserDefine";
    // Both changes were attempted, keep-on-add and the number document, and each failed.
    EXPECT_EQ(writes, 2);
    EXPECT_FALSE(window->KeepOnAdd);
    // The window still applies the answer: with separators on and auto zero on, 1234567.50 shows
    // as 1,234,567.5.
    EXPECT_EQ(window->edAMT->Text(), "1,234,567.5");
}

TEST_F(OptionsTest, AWindowThatKeepsNoRecordsShowsTheFormDefaultsAndTwoAmountDecimals) {
    {
        auto window = Open("U1");
        WriteUserSettingFlag(*window->Brokers(), kKeepOnAdd, false);
        // With no decimals for money, the example 9999999.90 rounds to 10,000,000.
        window->Brokers()->SetSysParam("SYS003", "JPY");   // a home currency without decimals
        TDialogAnswerer answerer;
        answerer.Then([](TCustomForm& form) {
            auto& d = dynamic_cast<TfrmOptions&>(form);
            EXPECT_EQ(d.MoneyDigits(), 0);
            EXPECT_EQ(d.lblMoneyExample->Caption(), "10,000,000");
            EXPECT_FALSE(d.chkKeepOnAdd->Checked());
            PressKey(d, VK_ESCAPE);
        });
        window->miOptionsClick();
    }
    // A plain program window reads none of the input flags, so the dialog shows its own defaults
    // and two money decimals.
    auto plain = Open<TfrmProgram>("U1");
    TDialogAnswerer answerer;
    answerer.Then([](TCustomForm& form) {
        auto& d = dynamic_cast<TfrmOptions&>(form);
        EXPECT_EQ(d.MoneyDigits(), 2);
        EXPECT_EQ(d.lblMoneyExample->Caption(), "9,999,999.90");
        EXPECT_TRUE(d.chkKeepOnAdd->Checked()) << "only record windows read the input flags";
        PressKey(d, VK_ESCAPE);
    });
    TUserOptions options;
    options.KeepOnAdd = false;
    EXPECT_FALSE(ExecuteOptions(*plain, options));
    // On cancel ExecuteOptions returns false and leaves the options it was given unchanged.
    EXPECT_FALSE(options.KeepOnAdd) << "cancel leaves the answer alone";
}

TEST_F(OptionsTest, TheCaptionIsTheProgramsInBig5OnlyOnATraditionalSystem) {
    const struct {
        const char* ui;
        const char* sys;
        const char* caption;
    } cases[] = {{"936", "936", "选项"}, {"950", "950", "選項"}, {"950", "936", "选项"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ui) + "/" + c.sys);
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") +
                                                 "\nSysCodePage=" + c.sys + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), std::string("[CodePage]\nUICodePage=") + c.ui + "\n");
        auto window = MakeForm<TfrmProgram>("frmTOVI58");
        window->SetCaption("设置分录性质-费用调整单");
        TFormPtr<TfrmOptions> dialog(NewForm<TfrmOptions>(window.get()));
        EXPECT_EQ(dialog->Caption(), c.caption);
        EXPECT_EQ(dialog->pgMain->ActivePage(), dialog->tsGeneral);
        EXPECT_EQ(dialog->lstType->ItemIndex(), 0);
        // The panels are hidden until the dialog is shown.
        EXPECT_FALSE(dialog->pnlNumber->Visible()) << "the panels show with the dialog";
    }
}

TEST(OptionsDialog, NeedsAProgramWindowAsOwner) {
    auto form = MakeForm("frmPlain");
    // An owner that is not a program window is refused and left with no components.
    EXPECT_THROW(NewForm<TfrmOptions>(form.get()), EInvalidOperation);
    EXPECT_EQ(form->ComponentCount(), 0);
}

}  // namespace
