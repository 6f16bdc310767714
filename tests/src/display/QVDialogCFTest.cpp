// The dialog base: what it takes from its program window, Enter as Tab, the
// F2/F3/F4 operations by key and by the private messages, and the combo boxes
// of a converted interface.
#include <gtest/gtest.h>

#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/DBComboBox.h"
#include "platform/vcl/Edit.h"
#include "src/controls/F2Button.h"
#include "src/display/QVDialogCF.h"
#include "tests/src/forms/ProgramWindows.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// A dialog with two edits, a memo and a data-bound combo box, recording its lookups.
class TfrmProbe : public TfrmQVDialog {
public:
    // The four controls are stacked 30 pixels apart from top 8 (tops 8, 38, 68 and 98), all 200
    // wide, and each is made a tab stop. This gives Enter-as-Tab the order edFirst, edSecond,
    // mmoNote, cboKind that the Enter test walks.
    explicit TfrmProbe(TComponent* owner) : TfrmQVDialog(owner) {
        int top = 8;
        for (TWinControl* c : std::initializer_list<TWinControl*>{edFirst, edSecond, mmoNote, cboKind}) {
            c->SetParent(this);
            c->SetBounds(8, top, 200, 21);
            c->SetTabStop(true);
            top += 30;
        }
        // Record writes these names into Lookups, so the expected strings depend on them.
        edFirst->SetName("edFirst");
        edSecond->SetName("edSecond");
        mmoNote->SetName("mmoNote");
        cboKind->SetName("cboKind");
    }
    void LookupF2(uint16_t& key, TWinControl* control) override { Record("F2", key, control); }
    void LookupF3(uint16_t& key, TWinControl* control) override { Record("F3", key, control); }
    void LookupF4(uint16_t& key, TWinControl* control) override { Record("F4", key, control); }

    // Default member initializers run before the constructor body, so these controls already
    // exist, owned by the dialog, when the constructor parents and places them.
    TEdit* edFirst = new TEdit(this);
    TEdit* edSecond = new TEdit(this);
    TMemo* mmoNote = new TMemo(this);
    TwwDBComboBox* cboKind = new TwwDBComboBox(this);
    // One entry per operation call, in call order.
    std::vector<std::string> Lookups;

private:
    // Each entry is the operation, the control's name ("none" for a null control) and the key
    // code. For example, F2 pressed on edSecond records "F2 edSecond 113".
    void Record(const char* which, uint16_t& key, TWinControl* control) {
        Lookups.push_back(std::string(which) + " " + (control ? control->Name() : "none") + " " + std::to_string(key));
        TfrmQVDialog::LookupF2(key, control);
    }
};

// Each test gets its own temporary directory, a registry file found through VELMORA_REGISTRY, and
// a Chinese UTF-8 locale, all for the test's lifetime.
class DialogBaseTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    // The registry points ClientPath at dir/client, and that folder's VelmoraC.ini gets a
    // [CodePage] section holding the given raw lines, such as "UICodePage=936\n". An empty string
    // leaves the section without keys.
    void Install(const std::string& codePageKeys) {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\n" + codePageKeys);
    }
    // TfrmProgram's module file and data module kind are static, so they are reset before every
    // test.
    void SetUp() override {
        TfrmProgram::ModuleFile = "/opt/velmora/TOVI58.so";
        TfrmProgram::DataModuleKind = TfrmProgram::TKind::none;
        Install("");
    }
    // The caption and date settings here are the values the dialog is expected to copy from its
    // owner.
    TFormPtr<TfrmProgram> Window() {
        auto window = MakeForm<TfrmProgram>("frmProgram");
        window->SetCaption("设置分录性质-费用调整单[维尔摩拉演示公司]");
        window->DateFormatType = 3;
        window->DateSeparator = "-";
        return window;
    }
};

// The dialog is made with the program window as its owner and takes the brokers, date format and
// caption from it. It also has a fixed 394 by 322 client area and KeyPreview, so the form sees
// keys before the focused control.
TEST_F(DialogBaseTest, TakesTheSessionAndCaptionOfItsProgramWindow) {
    auto window = Window();
    TFormPtr<TfrmProbe> dialog(NewForm<TfrmProbe>(window.get()));
    EXPECT_EQ(dialog->Brokers(), window->Brokers());
    EXPECT_EQ(dialog->DateFormatType(), 3);
    EXPECT_EQ(dialog->DateSeparator(), "-");
    EXPECT_EQ(dialog->Caption(), window->Caption());
    EXPECT_EQ(dialog->BorderStyle(), TFormBorderStyle::bsDialog);
    EXPECT_EQ(dialog->ClientWidth(), 394);
    EXPECT_EQ(dialog->ClientHeight(), 322);
    EXPECT_TRUE(dialog->KeyPreview());
    EXPECT_TRUE(dialog->Converted);
}

TEST_F(DialogBaseTest, EnterMovesOnExceptInAMemoAndTheLookupKeysReachTheOperations) {
    auto window = Window();
    TFormPtr<TfrmProbe> dialog(NewForm<TfrmProbe>(window.get()));
    dialog->Show();
    dialog->edFirst->SetFocus();
    PressKey(*dialog, VK_RETURN);
    EXPECT_EQ(dialog->ActiveControl(), dialog->edSecond);
    // Enter is swallowed by the edit: it moves focus and types nothing.
    EXPECT_EQ(dialog->edFirst->Text(), "");
    PressKey(*dialog, VK_RETURN);
    EXPECT_EQ(dialog->ActiveControl(), dialog->mmoNote);
    PressKey(*dialog, VK_RETURN);
    EXPECT_EQ(dialog->ActiveControl(), dialog->mmoNote) << "a memo keeps its Enter";
    // The memo keeps the Enter as a new line, giving two lines.
    EXPECT_EQ(dialog->mmoNote->Lines()->Count(), 2);

    dialog->edSecond->SetFocus();
    // The keys reach the overrides with the focused control and the codes 113, 114 and 115.
    for (uint16_t key : {VK_F2, VK_F3, VK_F4}) PressKey(*dialog, key);
    // The lookup messages name the control; they run once the current event is over.
    PostMessage(dialog.get(), WM_LOOKUP_F2, 0, reinterpret_cast<intptr_t>(static_cast<TControl*>(dialog->edFirst)));
    // The control pointer is first converted to TControl* and then carried as an integer in the
    // message's last parameter.
    PostMessage(dialog.get(), WM_LOOKUP_F4, 0, reinterpret_cast<intptr_t>(static_cast<TControl*>(dialog->mmoNote)));
    // Posted messages are only delivered here, so Lookups held just the three key entries until
    // now.
    Application()->ProcessMessages();
    // Key presses are recorded at once and the posted messages afterwards, in the order they were
    // posted, with the same key codes as the keys.
    EXPECT_EQ(dialog->Lookups, (std::vector<std::string>{"F2 edSecond 113", "F3 edSecond 114", "F4 edSecond 115",
                                                          "F2 edFirst 113", "F4 mmoNote 115"}));
    // The last operation ran on mmoNote, so focus ends there.
    EXPECT_EQ(dialog->ActiveControl(), dialog->mmoNote) << "the default operation focuses the control";
}

// With code page 950 a bound combo box shows only the part of the selected item before the tab.
// With 936 it shows the whole item.
TEST_F(DialogBaseTest, AConvertedInterfaceShowsTheDisplayPartOfBoundCombos) {
    const struct {
        const char* codePage;
        const char* shown;
    } cases[] = {{"UICodePage=950\n", "汇总"}, {"UICodePage=936\n", "汇总\t2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        Install(c.codePage);
        auto window = Window();
        TFormPtr<TfrmProbe> dialog(NewForm<TfrmProbe>(window.get()));
        // The data set and source are owned by the dialog, so each loop pass frees them with it.
        auto* data = new TClientDataSet(dialog.get());
        data->FieldDefs().Add("MB004", TFieldType::ftString, 1);
        data->CreateDataSet();
        auto* source = new TDataSource(dialog.get());
        source->SetDataSet(data);
        dialog->cboKind->Items()->SetText("逐笔\t1\n汇总\t2");
        dialog->cboKind->SetDataSource(source);
        dialog->cboKind->SetDataField("MB004");
        dialog->cboKind->SetItemIndex(1);   // without a map the whole item shows
        // The check comes after Show, which is where the interface's combo text is looked at.
        dialog->Show();
        EXPECT_EQ(dialog->cboKind->Text(), c.shown);
    }
}

}  // namespace
