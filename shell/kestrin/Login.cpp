/*
 * Supplies the password for script runs, turns a refused login into dialog text, and builds the
 * login dialog in code. The TfrmLogin constructor creates labels, edits and buttons at fixed
 * bounds. It then overlays texts from a language file, matched by component name, and fits the
 * result with TInterfaceTexts. Execute shows the dialog modally and reads the edits back. The text
 * from LoginRefusal reaches the dialog through the constructor's refusal argument and is shown in
 * lblError.
 */
#include "shell/kestrin/Login.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/Strings.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Label.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "services/workcenter/InterfaceTexts.h"

std::optional<std::string> ScriptPassword(const std::string& passwordFile) {
    if (!passwordFile.empty()) {
        std::ifstream in(passwordFile, std::ios::binary);
        // A named file that cannot be opened is an error; the code does not fall back to the
        // environment variable.
        if (!in) throw Exception("Cannot read the password file " + passwordFile);
        std::string line;
        std::getline(in, line);
        // Only the first line counts, and a CRLF file's trailing '\r' is removed. An empty file
        // gives an empty password, not nothing.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    // A set but empty VELMORA_PASSWORD still yields an empty string, unlike the session variables
    // in Options.cpp, where empty values are ignored.
    if (const char* env = std::getenv("VELMORA_PASSWORD")) return std::string(env);
    return std::nullopt;
}

std::string LoginRefusal(const std::exception& error) {
    const std::string server = error.what();
    // Exceptions outside the platform's Exception hierarchy, and unknown class names, keep the
    // server's text unchanged.
    const auto* known = dynamic_cast<const Exception*>(&error);
    if (!known) return server;
    const std::string errorClass = known->ClassName();
    const auto text = [&server](const char* id) {
        // The server's text is the fallback when the language file has no entry for the id.
        return ReadLangMessage(TDesignType::dtClient, "TfrmLogin", id, server);
    };
    if (errorClass == "EAuthenticationError") return text("sWrongPassword");
    if (errorClass == "EServerBusy") return text("sServerBusy");
    if (errorClass == "ELoginThrottled") {
        // The server names the seconds to wait: the one number in its text.
        const size_t first = server.find_first_of("0123456789");
        if (first == std::string::npos) return server;
        const std::string seconds = server.substr(first, server.find_first_not_of("0123456789", first) - first);
        return FormatMessage(ReadLangMessage(TDesignType::dtClient, "TfrmLogin", "sLoginThrottled",
                                             "登录失败次数过多，请在 %s 秒后再试"),
                             {seconds});
    }
    return server;
}

const TClassInfo& TfrmLogin::StaticClass() {
    static const TClassInfo info("TfrmLogin", &TForm::StaticClass());
    return info;
}

TfrmLogin::TfrmLogin(TComponent* owner, const std::string& server, const std::string& user, const std::string& refusal)
    : TForm(owner) {
    SetName("frmLogin");
    SetCaption(FormatMessage(ReadLangMessage(TDesignType::dtClient, "TfrmLogin", "sCaption", "登录 %s"), {server}));
    // Fixed dialog size. The rows sit at tops 12/14, 44/46 and 76, and the buttons at 108.
    SetBounds(0, 0, 340, 170);
    SetPosition(TPosition::poScreenCenter);
    SetBorderStyle(TFormBorderStyle::bsDialog);

    auto label = [this](const char* name, const std::string& caption, int top) {
        auto* l = new TLabel(this);
        l->SetName(name);
        l->SetParent(this);
        l->SetBounds(12, top, 70, 20);
        l->SetCaption(caption);
        return l;
    };
    auto edit = [this](const char* name, int top) {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetBounds(90, top, 230, 24);
        return e;
    };
    label("lblUser", "用户", 14);
    edUser_ = edit("edUser", 12);
    edUser_->SetText(user);
    label("lblPassword", "密码", 46);
    edPassword_ = edit("edPassword", 44);
    edPassword_->SetText("");
    edPassword_->SetPasswordChar(U'*');
    // The error label is widened to the dialog's full width so that a long refusal fits. An empty
    // refusal leaves it blank.
    TLabel* error = label("lblError", refusal, 76);
    error->SetBounds(12, 76, 316, 20);
    error->Font()->SetColor(clRed);

    auto button = [this](const char* name, const char* caption, int left, int result) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(left, 108, 80, 26);
        b->SetCaption(caption);
        // The modal result closes ShowModal with mrOk or mrCancel, and Execute tests for mrOk.
        b->SetModalResult(result);
        return b;
    };
    button("btnOK", "登录", 150, mrOk)->SetDefault(true);
    button("btnCancel", "取消", 240, mrCancel)->SetCancel(true);
    // When a user is already filled in, focus starts in the password field.
    SetActiveControl(user.empty() ? edUser_ : edPassword_);
    // This runs after every component is named, because the language reader matches components by
    // name.
    Translate();
    // In the client's interface code page, as the work center's windows.
    TInterfaceTexts().Fit(*this);
}

void TfrmLogin::Translate() {
    TQvLangController language(nullptr);
    language.SetLangPackageName("TfrmLogin");
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing. A missing file leaves the
    // built-in texts.
    if (!std::filesystem::is_regular_file(language.FileName(), ec)) return;
    try {
        language.SetActive(true);
        language.Reader()->ReadComponent(this);
    } catch (const LanguageControllerError& e) {
        // A broken language file must not keep anyone from logging in: the
        // dialog keeps its own texts.
        WriteAlertLog("Login", e.Message(), "D");
    }
}

bool TfrmLogin::Execute(std::string& user, std::string& password) {
    if (ShowModal() != mrOk) return false;
    // Only the user is trimmed; spaces in a password are kept as typed.
    user = Trim(edUser_->Text());
    password = edPassword_->Text();
    return true;
}
