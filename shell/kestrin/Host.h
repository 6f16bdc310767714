#pragma once
// `TShellHost`: the shell's side of the module contract. It loads the program
// module, takes a controller from its `GetController`, gives it the work
// center and the event callback, opens the window with the session, the
// condition, the open mode and the command flags, shows it (modeless or
// modal), frees it, and reports the results. The controller's events are kept
// in order and reported on standard error with their names.
//
// Services: the shell registers the work center and its companions, and the
// in-process application server over the --data folder (SQLite files
// DIR/<DATABASE>.db, created with the demonstration data when missing).
// Commands that scripts run see that folder as VELMORA_DATA_DIR.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Variant.h"
#include "shell/kestrin/Options.h"

class TCustomForm;
class TDLLBaseController;

// A start that failed (the shell ends with status 2); the message says why.
VELMORA_DECLARE_EXCEPTION(EShellStart, Exception);

class TShellHost {
public:
    explicit TShellHost(TShellOptions options);
    // Frees a window still open and the controller, then unloads the module.
    ~TShellHost();
    TShellHost(const TShellHost&) = delete;
    TShellHost& operator=(const TShellHost&) = delete;

    // Registers the services, loads the module and takes a controller. Raises
    // EShellStart when the module cannot be loaded or gives no controller.
    void Load();
    // Logs the user in through the work center and opens the window: the work
    // center gets user, company, database and (for a remote server) the
    // password, and connects; then the controller gets WorkCenter and OnNotify,
    // OpenForm the session, SetCondition the condition (when one is given) and
    // SetOpenMode the host code and flags. A remote server's password comes
    // from the login dialog when `askPassword`, else from ScriptPassword.
    // Raises EShellStart for a refused login or a window that did not open.
    void Open(bool askPassword);
    // Shows the window modeless.
    void Show();
    // Runs the window modally; returns when it has ended and is freed.
    void RunModal();
    // Frees a window that is still open as the shell does at its end (FreeForm(0)).
    void FreeWindow();

    // The program window while it lives, else nullptr.
    TCustomForm* Window() const;
    bool WindowFree() const;
    int32_t ReturnCode() const;
    const Variant& ReturnValue() const;
    // The controller's events so far, in order.
    const std::vector<int32_t>& Events() const noexcept { return events_; }

    // The first column of the first row of a read-only query through the
    // server, in the session's company; nothing when there is no row. Raises
    // Exception when the server refuses the query.
    std::optional<std::string> QueryFirstValue(const std::string& sql);

    // The name the shell reports an event code with ("created", "shown", ...).
    static std::string EventName(int32_t code);

private:
    void RegisterServices();
    void LogIn(bool askPassword);
    static void OnNotify(void* context, int32_t code, TDLLBaseController* sender);

    TShellOptions options_;
    void* module_ = nullptr;
    std::unique_ptr<TDLLBaseController> controller_;
    Variant workCenter_;
    std::vector<int32_t> events_;
};
