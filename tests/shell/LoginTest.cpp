// Where the shell takes a remote server's password from, and the login dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "services/appserver/RemoteServer.h"
#include "shell/kestrin/Login.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/DialogAnswerer.h"
#include "tests/support/vcl/UserInput.h"

namespace {

// An empty named file gives an empty password and does not fall back to the environment; only an
// empty path reads VELMORA_PASSWORD, and a named file that is missing throws even while the
// variable is set.
TEST(ScriptPassword, FileFirstThenEnvironment) {
    TempDir dir;
    // Only the first line counts, with its "\r\n" dropped and its inner space kept.
    WriteBytes(dir.File("pw"), "s3cret pass\r\nsecond line\n");
    WriteBytes(dir.File("empty"), "");
    ScopedEnv env("VELMORA_PASSWORD", "from-env");
    EXPECT_EQ(ScriptPassword(dir.File("pw")), "s3cret pass");
    EXPECT_EQ(ScriptPassword(dir.File("empty")), "");
    EXPECT_EQ(ScriptPassword(""), "from-env");
    EXPECT_THROW(ScriptPassword(dir.File("missing")), Exception);
    ScopedEnv none("VELMORA_PASSWORD", nullptr);
    // With the variable unset as well, there is no password at all (nullopt), which differs from
    // an empty one.
    EXPECT_EQ(ScriptPassword(""), std::nullopt);
}

TEST(LoginDialog, TakesUserAndPasswordOrGivesUp) {
    TDialogAnswerer answerer;
    // Each Then answers the next dialog shown, in order: one per login call below.
    answerer
        .Then([](TCustomForm& f) {
            // With the user already given, focus starts on the password, masked with '*', and the
            // refusal passed in shows in lblError.
            EXPECT_EQ(f.ActiveControl()->Name(), "edPassword");
            EXPECT_EQ(Find<TEdit>(f, "edPassword")->PasswordChar(), U'*');
            EXPECT_EQ(Find<TLabel>(f, "lblError")->Caption(), "密码不正确");
            TypeText(f, "demo");
            PressKey(f, VK_RETURN);
        })
        .Then([](TCustomForm& f) {
            auto* user = Find<TEdit>(f, "edUser");
            user->SetFocus();
            // The spaces around the name are trimmed: Execute gives "U1".
            user->SetText("  U1 ");
            ClickNamed(f, "btnOK");
        })
        .Then([](TCustomForm& f) { PressKey(f, VK_ESCAPE); });
    std::string user, password;
    auto login = [&](const std::string& given, const std::string& refusal) {
        // The dialog takes the server, the user given and the refusal to show, and puts the server
        // into its caption.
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
    // Every queued answer was used, so each login opened exactly one dialog.
    EXPECT_EQ(answerer.Pending(), 0u);
}

// The refusals the client knows by their class are said in the interface's
// language; anything else, and every refusal without a language file, in the
// server's own words.
TEST(LoginRefusal, KnownRefusalsInTheInterfacesLanguage) {
    const struct {
        const char* errorClass;
        TErrorKind kind;
        const char* server;
        const char* english;
    } cases[] = {
        {"EAuthenticationError", TErrorKind::Authentication, "用户名或密码错误", "Wrong user name or password"},
        {"EServerBusy", TErrorKind::Busy, "服务器忙，请稍后再登录", "The server is busy; please log in again later"},
        {"ELoginThrottled", TErrorKind::Authentication, "登录失败次数过多，请在 16 秒后再试",
         "Too many failed logins; try again in 16 seconds"},
        {"EAccessError", TErrorKind::Access, "公司数据库不存在", "公司数据库不存在"},
    };
    for (const char* codePage : {"437", "936"}) {
        TempDir dir;
        // The registry file points ClientPath at the test's client folder, whose ini sets the
        // interface's code page: 437 expects English, 936 the server's text.
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), std::string("[CodePage]\nUICodePage=") + codePage + "\n");
        std::filesystem::copy(VELMORA_SOURCE_DIR "/data/MultiLanguage", dir.File("client/MultiLanguage"),
                              std::filesystem::copy_options::recursive);
        const ScopedEnv registry("VELMORA_REGISTRY", dir.File("registry.ini").c_str());
        const bool english = std::string(codePage) == "437";
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(codePage) + " " + c.errorClass);
            // EAccessError has no translation, so both code pages expect the server's words.
            EXPECT_EQ(LoginRefusal(EServerError(c.errorClass, c.kind, c.server)), english ? c.english : c.server);
        }
    }
    // An exception that is not from the server gives its own message.
    EXPECT_EQ(LoginRefusal(std::runtime_error("connection refused")), "connection refused");
}

}  // namespace
