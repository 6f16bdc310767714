// The record window's find command with its own find dialog over the
// demonstration records: Ctrl+F from the browse grid, the window's texts and
// messages, the field list starting at the grid's field, and the last
// search text kept with the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/vcl/Button.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Menus.h"
#include "src/query/QvSearch.h"
#include "tests/src/forms/RecordWindows.h"
#include "tests/src/forms/SessionTest.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/TestForm.h"

namespace {

class FindDialogTest : public SessionTest {
protected:
    void SetUp() override {
        StartSession();
        SetSearchDialog(RunFindDialog);
    }
    TFormPtr<TfrmRecords> Open() {
        auto window = MakeForm<TfrmRecords>("frmTOVI58");
        EXPECT_TRUE(OpenHosted(*window, Variant::ArrayOf({"DS", "DEMO", "DEMO", 0, "ctx"})));
        window->Show();
        return window;
    }
    static std::string Key(TfrmRecords& window) { return window.Main()->FieldByName("MB002")->AsString(); }
};

TEST_F(FindDialogTest, CtrlFFindsFromTheGridWithTheWindowsTexts) {
    auto window = Open();
    window->gdBrowse->SetSelectedField(window->Main()->FieldByName("MB002"));
    window->gdBrowse->SetFocus();
    window->MenuItem11->Click();   // the menu opens
    ASSERT_TRUE(window->mnSearch->Enabled());

    TDialogAnswerer answer;
    std::string caption, field, closeCaption;
    answer
        .Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            caption = dlg.Caption();
            closeCaption = dlg.btnClose->Caption();
            field = dlg.SelectedFieldName();
            Click(*dlg.btnNext);   // blank text: the window's message
        })
        .Click("OK")
        .Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            dlg.cbbText->SetFocus();
            TypeText(dlg, "k503");
            PressKey(dlg, 13);
            EXPECT_EQ("K503", Key(*window));
            Click(*dlg.btnNext);   // nothing after the last record
        })
        .Click("OK")
        .Click("btnClose");
    PressKey(*window, 'F', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(0u, answer.Pending());
    EXPECT_EQ("快速定位", caption);
    EXPECT_EQ("关闭(&O)", closeCaption);
    EXPECT_EQ("MB002", field) << "the list starts at the grid's field";
    ASSERT_EQ(5u, answer.Shown().size());
    EXPECT_NE(std::string::npos, answer.Shown()[1].Text.find("查找的值不可为空。"));
    EXPECT_NE(std::string::npos, answer.Shown()[3].Text.find("\"k503\"没有找到"));
    EXPECT_EQ("K503", Key(*window)) << "a failed search leaves the cursor";

    // The next find starts with the last text, and the choice of field moves the grid's.
    answer.Then([&](TCustomForm& f) {
        auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
        EXPECT_EQ("k503", dlg.cbbText->Text());
        const auto& names = dlg.FieldNames();
        const auto at = std::find(names.begin(), names.end(), "MB001");
        ASSERT_NE(at, names.end());
        dlg.cbbFields->ChooseItem(static_cast<int>(at - names.begin()));
    }).Click("btnClose");
    window->MenuItem11->Click();
    PressKey(*window, 'F', {TShiftStateItem::ssCtrl});
    EXPECT_EQ("MB001", window->gdBrowse->SelectedField()->FieldName());
}

// With the English interface the dialog and the window's two messages come
// from the English language files: the window owns the dialog's texts and
// messages, so they are read when the dialog runs, not when the window is made.
TEST_F(FindDialogTest, TheEnglishInterfaceFindsWithTheLanguageFilesTexts) {
    WriteClientIni("437");
    std::filesystem::copy(VELMORA_SOURCE_DIR "/data/MultiLanguage", dir.File("client/MultiLanguage"),
                          std::filesystem::copy_options::recursive);
    auto window = Open();
    window->gdBrowse->SetSelectedField(window->Main()->FieldByName("MB002"));
    window->gdBrowse->SetFocus();
    window->MenuItem11->Click();

    TDialogAnswerer answer;
    std::string caption, closeCaption;
    answer
        .Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            caption = dlg.Caption();
            closeCaption = dlg.btnClose->Caption();
            Click(*dlg.btnNext);
        })
        .Click("OK")
        .Then([&](TCustomForm& f) {
            auto& dlg = dynamic_cast<TfrmSearchDlg&>(f);
            dlg.cbbText->SetFocus();
            TypeText(dlg, "nothing like it");
            Click(*dlg.btnNext);
        })
        .Click("OK")
        .Click("btnClose");
    PressKey(*window, 'F', {TShiftStateItem::ssCtrl});
    EXPECT_EQ(0u, answer.Pending());
    EXPECT_EQ("Find", caption);
    EXPECT_EQ("Cl&ose", closeCaption);
    ASSERT_EQ(5u, answer.Shown().size());
    EXPECT_NE(std::string::npos, answer.Shown()[1].Text.find("The text to find cannot be blank.")) << answer.Shown()[1].Text;
    EXPECT_NE(std::string::npos, answer.Shown()[3].Text.find("\"nothing like it\" was not found")) << answer.Shown()[3].Text;
}

}  // namespace
