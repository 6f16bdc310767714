#pragma once
// `TScriptRunner`: runs a script's lines against the program window, one line
// each time the screen asks its driver (Step) between events. A line's action
// may open modal windows; their runs ask the driver again, so the lines after
// it act inside them, as a user answers a window that came up.
//
// While it lives the runner watches every modal window (TApplication's
// OnModalStart) and every message shown by code (the broker's observer); it
// gives both back as it found them when it goes:
//  - a message dialog takes the oldest queued `answer`; without one the script
//    fails, naming the line and the dialog's text, and the dialog is dismissed
//    as Escape does. Every dialog's text is kept for `expect dialog`.
//  - a lookup or pick window (IPickWindow) takes the oldest queued `pick`;
//    without one the next lines drive it. What it listed is kept for
//    `expect picked`.
// After the last line (or a failure) each modal window that waits is closed as
// its close button does; one that refuses to close ends its run for lack of
// input.
//
// The first failure ends the script: it is written to standard error as
// "SCRIPT:LINE: SOURCE: WHAT", with the actual value for a check.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/kestrin/Script.h"

class IPickWindow;
class IShellScreen;
class TCustomForm;
class TMenu;
class TShellHost;

class TScriptRunner {
public:
    TScriptRunner(std::string scriptName, std::vector<TScriptAction> actions, TShellHost& host, IShellScreen& screen);
    ~TScriptRunner();
    TScriptRunner(const TScriptRunner&) = delete;
    TScriptRunner& operator=(const TScriptRunner&) = delete;

    // Queues the `answer` and `pick` lines at the top of the script, so that
    // they can answer what the window shows while it opens and shows.
    void QueueLeadingAnswers();
    // The screen's driver: runs the next line, or closes a waiting modal window
    // once nothing is left to run. False when nothing is left to do.
    bool Step(TCustomForm* waiting);
    // Called once the window has ended: warns about answers never used.
    void Finish();

    bool Failed() const noexcept { return failed_; }

private:
    void Execute(const TScriptAction& action);
    void Run(const TScriptAction& a);
    void Check(const TScriptAction& a, const std::string& actual);
    void CheckNumber(const TScriptAction& a, long long actual);
    std::string ExpectedText(const TExpected& expected);
    void Fail(const TScriptAction* at, const std::string& what);

    // Observers.
    void ModalStarted(TCustomForm& form);
    void AnswerDialog(TCustomForm& dialog, const std::string& text);
    void AnswerPick(IPickWindow& window);

    // Actions.
    TCustomForm& InputWindow() const;
    TMenu& OpenMenuOf(const std::string& name);
    void ClickCell(const TScriptAction& a, bool twice);
    void Select(const TScriptAction& a);
    void RunCommand(const std::string& command);

    std::function<void(TCustomForm*)> previousModalStart_;
    std::function<void(const std::string& kind, const std::string& code)> previousMessageObserver_;
    std::string scriptName_;
    std::vector<TScriptAction> actions_;
    TShellHost& host_;
    IShellScreen& screen_;
    size_t next_ = 0;
    const TScriptAction* current_ = nullptr;   // the innermost line being run
    bool failed_ = false;
    // The modal runs seen, in the order they started: the window and whether
    // the runner has asked it to close. A window's latest entry is its current run.
    struct TModalRun {
        const TCustomForm* Window;
        bool CloseAsked;
    };
    std::vector<TModalRun> modalRuns_;

    std::deque<std::string> answers_;            // button names
    std::deque<const TScriptAction*> picks_;
    std::deque<std::string> messages_;           // "K/CODE", oldest first, not yet checked
    std::deque<std::string> dialogs_;            // dialog texts, oldest first, not yet checked
    std::optional<std::vector<std::string>> picked_;   // first-column texts of the last pick window
};
