// Where the shell takes a remote server's password from, and the login dialog.
#include <gtest/gtest.h>

#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "shell/kestrin/Login.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

TEST(ScriptPassword, FileFirstThenEnvironment) {
    TempDir dir;
    WriteBytes(dir.File("pw"), "s3cret pass\r\nsecond line\n");
    WriteBytes(dir.File("empty"), "");
    ScopedEnv env("VELMORA_PASSWORD", "from-env");
    EXPECT_EQ(ScriptPassword(dir.File("pw")), "s3cret pass");
    EXPECT_EQ(ScriptPassword(dir.File("empty")), "");
    EXPECT_EQ(ScriptPassword(""), "from-env");
    EXPECT_THROW(ScriptPassword(dir.File("missing")), Exception);
    ScopedEnv none("VELMORA_PASSWORD", nullptr);
    EXPECT_EQ(ScriptPassword(""), std::nullopt);
}

TEST(LoginDialog, TakesUserAndPasswordOrGivesUp) {
    TDialogAnswerer answerer;
    answerer
        .Then([](TCustomForm& f) {
            EXPECT_EQ(f.ActiveControl()->Name(), "edPassword");
            EXPECT_EQ(Find<TEdit>(f, "edPassword")->PasswordChar(), U'*');
            EXPECT_EQ(Find<TLabel>(f, "lblError")->Caption(), "密码不正确");
            TypeText(f, "demo");
            PressKey(f, VK_RETURN);
        })
        .Then([](TCustomForm& f) {
            auto* user = Find<TEdit>(f, "edUser");
            user->SetFocus();
            user->SetText("  U1 ");
            ClickNamed(f, "btnOK");
        })
        .Then([](TCustomForm& f) { PressKey(f, VK_ESCAPE); });
    std::string user, password;
    auto login = [&](const std::string& given, const std::string& refusal) {
        TFormPtr<TfrmLogin> dialog(NewForm<TfrmLogin>(nullptr, "db:2110", given, refusal));
        EXPECT_EQ(dialog->Caption(), "登录 db:2110");
        return dialog->Execute(user, password);
    };
    EXPECT_TRUE(login("DS", "密码不正确"));
    EXPECT_EQ(user, "DS");
    EXPECT_EQ(password, "demo");
    EXPECT_TRUE(login("", ""));
    EXPECT_EQ(user, "U1");
    EXPECT_EQ(password, "");
    EXPECT_FALSE(login("DS", ""));
    EXPECT_EQ(answerer.Pending(), 0u);
}

}  // namespace
