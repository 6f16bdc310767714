/*
 * Hosts one program module for the shell. Load registers the application server and work center
 * classes, loads the module's shared library and takes its controller. Open creates a work center,
 * logs in through it and opens the module's window with the session. The window's notifications
 * are then recorded in events_. Load must precede Open, since Open uses the controller.
 */
#include "shell/kestrin/Host.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Automation.h"
#include "platform/core/Paths.h"
#include "services/appserver/AppServer.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "shell/kestrin/Login.h"
#include "src/forms/RadicalCF.h"
#include "src/host/DLLMTCtrller.h"

namespace {

using TGetController = TDLLBaseController* (*)();

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // On error, the path is returned as given.
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

TShellHost::TShellHost(TShellOptions options) : options_(std::move(options)) {}

TShellHost::~TShellHost() {
    // The controller frees a window it still holds (the shell hears 320 and 304).
    controller_.reset();
    // The module's clean-up uses the platform's registries: it runs now, while
    // they live, not among the exit handlers after them.
    if (module_) dlclose(module_);
}

void TShellHost::RegisterServices() {
    if (!options_.DataDir.empty()) {
        // --data names the embedded server's SQLite folder, whatever the server configuration says.
        const std::string folder = AbsolutePath(options_.DataDir);
        RegisterAppServerClasses([folder] {
            TServerSettings settings = ReadServerSettings();
            settings.Kind = TStorageKind::SQLite;
            settings.DataFolder = folder;
            return settings;
        });
        // The folder is also published in the environment, overwriting any earlier value.
        setenv("VELMORA_DATA_DIR", folder.c_str(), 1);
    } else {
        RegisterAppServerClasses();
        // Only an SQLite server publishes its folder; other kinds leave the variable as it was.
        if (const TServerSettings settings = ReadServerSettings(); settings.Kind == TStorageKind::SQLite)
            setenv("VELMORA_DATA_DIR", settings.DataFolder.c_str(), 1);
    }
    RegisterWorkCenterServices();
}

void TShellHost::Load() {
    RegisterServices();
    std::string path = options_.Module.empty() ? ExeFolder() + "TOVI58.so" : options_.Module;
    // dlopen looks a name without a folder up in the library path, not here.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) path = AbsolutePath(path);
    // RTLD_NOW resolves every symbol at load time, so a missing one fails here with dlerror's
    // text.
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) throw EShellStart("cannot load the module " + path + ": " + dlerror());
    auto getController = reinterpret_cast<TGetController>(dlsym(module_, "GetController"));
    if (!getController) throw EShellStart("the module " + path + " has no GetController");
    try {
        controller_.reset(getController());
    } catch (const std::exception& e) {
        throw EShellStart(std::string("GetController failed: ") + e.what());
    }
}

void TShellHost::LogIn(bool askPassword) {
    const TServerAddress address = ConfiguredServerAddress();
    // A password is only gathered for a remote server; the in-process login uses an empty one.
    const bool remote = !address.InProcess();
    const std::string server = address.Host + ":" + std::to_string(address.Port);
    std::string user = options_.User;
    std::string password;
    // Without a dialog, the password must come from the script source up front; its errors become
    // EShellStart.
    if (remote && !askPassword) {
        std::optional<std::string> given;
        try {
            given = ScriptPassword(options_.PasswordFile);
        } catch (const Exception& e) {
            throw EShellStart(e.what());
        }
        if (!given)
            throw EShellStart("the server at " + server +
                              " needs a password: set VELMORA_PASSWORD or give --password-file FILE");
        password = *given;
    }
    std::string refusal;
    // The loop repeats only with the dialog, which reopens after each refusal showing the reason
    // and the last user. Every other case throws on the first refusal.
    for (;;) {
        if (remote && askPassword) {
            TFormPtr<TfrmLogin> dialog(NewForm<TfrmLogin>(nullptr, server, user, refusal));
            if (!dialog->Execute(user, password)) throw EShellStart("the login was cancelled");
        }
        // Each property write resets the link's login, so Connect runs against the complete login
        // set here.
        workCenter_.Set("UserID", user);
        workCenter_.Set("CompanyID", options_.Company);
        workCenter_.Set("DatabaseName", options_.Database);
        workCenter_.Set("Password", password);
        try {
            workCenter_.Call("Connect");
            // The accepted user is kept because the session array passed to OpenForm uses it.
            options_.User = user;
            return;
        } catch (const std::exception& e) {
            if (!(remote && askPassword)) throw EShellStart(std::string("the login was refused: ") + e.what());
            refusal = LoginRefusal(e);
        }
    }
}

void TShellHost::Open(bool askPassword) {
    try {
        workCenter_ = CreateOleObject("KestrinWorkCenter.Manager");
    } catch (const std::exception& e) {
        throw EShellStart(std::string("no work center: ") + e.what());
    }
    LogIn(askPassword);
    controller_->WorkCenter = workCenter_;
    controller_->OnNotify.Code = &TShellHost::OnNotify;
    // Context carries this host so the static OnNotify can reach its events_.
    controller_->OnNotify.Context = this;
    const Variant session =
        Variant::ArrayOf({options_.User, options_.Company, options_.Database, Variant(0), Variant("kestrin")});
    int32_t opened = -1;
    try {
        opened = controller_->OpenForm(session);
    } catch (const std::exception& e) {
        throw EShellStart(std::string("the window did not open: ") + e.what());
    }
    if (opened != 0) throw EShellStart("the window did not open");
    // The condition goes in as the second element of a two-element array, with the first left
    // empty.
    if (options_.Condition && controller_->SetCondition(Variant::ArrayOf({Variant(), *options_.Condition})) != 0)
        throw EShellStart("the window did not take the condition");
    controller_->SetOpenMode(options_.Mode, options_.Flags, Variant());
}

void TShellHost::Show() { controller_->SetVisible(1); }

void TShellHost::RunModal() {
    Variant value;
    controller_->ShowModalForm(value);
}

void TShellHost::FreeWindow() {
    if (controller_ && !controller_->IsFormFree()) controller_->FreeForm(0);
}

TCustomForm* TShellHost::Window() const {
    // The window is reachable only through a controller of type TDLLMTCtrller; any other gives
    // nullptr.
    auto* controller = dynamic_cast<TDLLMTCtrller*>(controller_.get());
    return controller ? controller->Form() : nullptr;
}

bool TShellHost::WindowFree() const { return !controller_ || controller_->IsFormFree(); }

int32_t TShellHost::ReturnCode() const { return controller_ ? controller_->ReturnCode : 0; }

const Variant& TShellHost::ReturnValue() const {
    // Static, so the returned reference stays valid when there is no controller.
    static const Variant none;
    return controller_ ? controller_->ReturnValue : none;
}

std::optional<std::string> TShellHost::QueryFirstValue(const std::string& sql) {
    // Only the first column of the first row is returned, and nullopt when there is no row or the
    // row is empty.
    const Variant rows = WorkCenterLink().Query(options_.Database, sql, "");
    if (!rows.IsArray() || rows.Count() == 0) return std::nullopt;
    const Variant& row = rows.Elements().front();
    if (!row.IsArray() || row.Count() == 0) return std::nullopt;
    return row.Elements().front().AsString();
}

std::string TShellHost::EventName(int32_t code) {
    switch (code) {
        case NOTIFY_FORM_CREATED: return "created";
        case NOTIFY_FORM_SHOW: return "shown";
        case NOTIFY_FORM_HIDE: return "hidden";
        case NOTIFY_FORM_DESTROY: return "destroyed";
        case NOTIFY_FORM_CLOSE: return "closed";
        default: return "unknown";
    }
}

void TShellHost::OnNotify(void* context, int32_t code, TDLLBaseController*) {
    // Every notification is recorded in arrival order and echoed on stderr; a code with no name
    // prints "unknown".
    static_cast<TShellHost*>(context)->events_.push_back(code);
    std::fprintf(stderr, "kestrin: event %d %s\n", code, EventName(code).c_str());
}
