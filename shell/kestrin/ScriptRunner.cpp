/*
 * Runs parsed script actions against the live program the way a user would act. The screen's
 * driver calls Step between events, and each call executes the next action; once none is left, or
 * one has failed, Step asks a waiting modal window to close once and then lets its run end.
 * `answer` and `pick` lines only queue. The constructor hooks the application's modal start, so
 * ModalStarted consumes those queues from inside the modal run, and it also records broker
 * messages for later checks. The first failure goes to stderr with its line, the actions after it
 * are skipped, and the destructor puts back both hooks it replaced.
 */
#include "shell/kestrin/ScriptRunner.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/classes/StringList.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/CheckBox.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/ListBox.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PickWindow.h"
#include "platform/vcl/ToolBar.h"
#include "shell/kestrin/Host.h"
#include "shell/kestrin/Probe.h"
#include "shell/kestrin/Screen.h"
#include "src/controls/QvRadioGroup.h"
#include "src/server/Brokers.h"

// The spawned shell receives this process's environment.
extern char** environ;

namespace {

// Message dialogs are the forms named "MessageDlg" whose label "Message" holds
// the text (platform/vcl/Dialogs.h).
const TControl* DialogLabel(const TCustomForm& form) {
    // A form not named MessageDlg, or one without a Message control, yields nullptr, and
    // ModalStarted then tries it as a pick window.
    return form.Name() == "MessageDlg" ? dynamic_cast<const TControl*>(form.FindComponent("Message")) : nullptr;
}

// A text in a report: quoted, its line breaks and tabs written as \r, \n and \t
// so that the report stays on one line.
std::string Quoted(const std::string& text) {
    // Example: a text with a line break between a and b becomes "a\nb", with its quotes; a quote
    // inside the text is left as it is.
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\r') quoted += "\\r";
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else quoted += c;
    }
    return quoted + "\"";
}

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string text;
    // Example: {"a", "b", "c"} joined by "|" gives "a|b|c"; no parts give an empty text.
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? separator : "") + parts[i];
    return text;
}

// Presses Escape on a dialog the script does not answer; a window that has no
// button for Escape is cancelled all the same.
void Dismiss(TCustomForm& form) {
    // Escape goes through the ordinary key path first so that the dialog's own handling runs; when
    // that leaves no modal result, mrCancel is set directly.
    PressKey(form, VK_ESCAPE);
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);
}

TMenu& RootMenuOf(const TMenuItem& item) {
    // Climbs to the top item; the menu is that item's owner, checked by a cast because the owner
    // may not be a menu.
    const TMenuItem* root = &item;
    while (root->Parent()) root = root->Parent();
    auto* menu = dynamic_cast<TMenu*>(root->Owner());
    if (!menu) throw EScriptFailure("the menu item " + item.Name() + " belongs to no menu");
    return *menu;
}

// A user reaches a control only when it shows, and not behind a modal window.
void RequireReachable(const TControl& control) {
    if (!control.Showing())
        throw EScriptFailure(control.Name() + " is not showing (hidden, or on a page that is not active)");
    const TCustomForm* active = Screen()->ActiveForm();
    // With a modal window active, a control on any other form fails; an active form that is not
    // modal blocks nothing.
    if (active && active->Modal() && GetParentForm(&control) != active)
        throw EScriptFailure(control.Name() + " is behind the modal window " + active->Name());
}

// A click on a menu item as the mouse gives it: an item with sub-items opens
// them; any other closes the open menu and runs (a disabled one does nothing).
void ClickMenuItem(TMenuItem& item) {
    // A hidden item fails before anything is delivered; a disabled item is not refused here.
    if (!item.Visible()) throw EScriptFailure("the menu item " + Quoted(StripHotkey(item.Caption())) + " is hidden");
    TMenu& menu = RootMenuOf(item);
    // The whole click is delivered as one piece of input, so the open menu is closed before the
    // item's Click handler runs.
    DeliverInput([&] {
        if (item.Count() > 0) {
            if (item.Enabled()) menu.DropDown(&item);
            return;
        }
        if (TMenu* open = TMenu::OpenMenu()) open->CloseUp();
        item.Click();
    });
}

// A click on the button of a radio group whose caption is `text` (hot keys aside);
// `notFound(items)` is the failure when there is none.
template <class Group, class NotFound>
void ClickGroupItem(Group& group, const std::string& text, const NotFound& notFound) {
    // Captions are compared with hot-key marks removed on both sides, so "&Yes" matches "Yes"; the
    // first match wins.
    int index = -1;
    for (int i = 0; i < group.Items()->Count() && index < 0; ++i)
        if (StripHotkey(group.Items()->Strings(i)) == StripHotkey(text)) index = i;
    // notFound builds the exception from the group's items so that the message can list them.
    if (index < 0) throw notFound(*group.Items());
    TControl* button = group.Buttons(index);
    RequireReachable(*button);
    Click(*button);
}

std::string ItemList(const TStrings& items) {
    std::vector<std::string> texts;
    for (int i = 0; i < items.Count(); ++i) texts.push_back(items.Strings(i));
    return Join(texts, "|");
}

}  // namespace

TScriptRunner::TScriptRunner(std::string scriptName, std::vector<TScriptAction> actions, TShellHost& host,
                             IShellScreen& screen)
    : scriptName_(std::move(scriptName)), actions_(std::move(actions)), host_(host), screen_(screen) {
    // std::exchange installs this runner's hook and keeps the old one, which the destructor
    // restores; the hook captures this, so it is in place only while the runner lives.
    previousModalStart_ = std::exchange(Application()->OnModalStart,
                                        [this](TCustomForm* form) { ModalStarted(*form); });
    // Each broker message is recorded as "KIND/CODE", the form that `expect message` compares
    // against.
    previousMessageObserver_ = TBrokers::SetMessageObserver(
        [this](const std::string& kind, const std::string& code) { messages_.push_back(kind + "/" + code); });
}

TScriptRunner::~TScriptRunner() {
    Application()->OnModalStart = std::move(previousModalStart_);
    TBrokers::SetMessageObserver(std::move(previousMessageObserver_));
}

// Executes the answer and pick lines at the current position at once, which only queues them, and
// stops at the first line of any other kind.
void TScriptRunner::QueueLeadingAnswers() {
    using K = TActionKind;
    while (next_ < actions_.size()) {
        const K kind = actions_[next_].Kind;
        if (kind != K::Answer && kind != K::Pick && kind != K::PickCell && kind != K::PickCancel) break;
        Execute(actions_[next_++]);
    }
}

bool TScriptRunner::Step(TCustomForm* waiting) {
    // While actions remain and none has failed, each step runs one action and reports that there
    // is more to do.
    if (!failed_ && next_ < actions_.size()) {
        Execute(actions_[next_++]);
        return true;
    }
    // Outside a modal run, nothing is left for the driver to do.
    if (!waiting) return false;
    TModalRun* run = nullptr;
    // Searches from the newest entry, because a window shown modally more than once has several
    // entries.
    for (auto it = modalRuns_.rbegin(); it != modalRuns_.rend() && !run; ++it)
        if (it->Window == waiting) run = &*it;
    // A waiting window that ModalStarted did not record still gets an entry, so that its close is
    // also asked only once.
    if (!run) run = &modalRuns_.emplace_back(TModalRun{waiting, false});
    if (run->CloseAsked) return false;   // it refused: its run ends for lack of input
    run->CloseAsked = true;
    // The close is delivered as input like a user's, so the window may refuse it; the next step
    // for the same window then returns false.
    DeliverInput([waiting] { waiting->Close(); });
    return true;
}

void TScriptRunner::Finish() {
    // After a failure the queues may hold leftovers from skipped lines, so no warnings are
    // printed.
    if (failed_) return;
    if (!answers_.empty())
        std::fprintf(stderr, "%s: warning: %zu queued answer(s) found no message dialog\n", scriptName_.c_str(),
                     answers_.size());
    if (!picks_.empty())
        std::fprintf(stderr, "%s: warning: %zu queued pick(s) found no lookup or pick window\n", scriptName_.c_str(),
                     picks_.size());
}

void TScriptRunner::Fail(const TScriptAction* at, const std::string& what) {
    if (failed_) return;
    failed_ = true;
    if (at) {
        std::fprintf(stderr, "%s:%d: %s: %s\n", scriptName_.c_str(), at->Line, at->Source.c_str(), what.c_str());
        return;
    }
    const std::string where =
        next_ == 0 ? "before the first line" : "after line " + std::to_string(actions_[next_ - 1].Line);
    std::fprintf(stderr, "%s: %s: %s\n", scriptName_.c_str(), where.c_str(), what.c_str());
}

void TScriptRunner::Execute(const TScriptAction& action) {
    // Executes nest: an action that starts a modal run stays in progress while the driver runs the
    // following lines inside that run, so the outer action becomes current again when the inner
    // one returns.
    const TScriptAction* outer = current_;
    current_ = &action;
    try {
        Run(action);
    } catch (const std::exception& e) {
        // Any standard exception from the action becomes the failure of this line instead of
        // leaving Execute.
        Fail(&action, e.what());
    }
    current_ = outer;
}

// ---- observers ----

void TScriptRunner::ModalStarted(TCustomForm& form) {
    // Each modal start is recorded, answered or not, so that Step can later ask its window to
    // close once.
    modalRuns_.push_back({&form, false});
    // Nothing may escape into the modal run of the program's code.
    try {
        // A message dialog takes a queued answer and a pick window takes a queued pick; any other
        // modal form is left to the following lines.
        if (const TControl* label = DialogLabel(form)) {
            AnswerDialog(form, label->Caption());
        } else if (auto* pick = dynamic_cast<IPickWindow*>(&form)) {
            AnswerPick(*pick);
        }
    } catch (const std::exception& e) {
        Fail(current_, e.what());
        Dismiss(form);
    }
}

void TScriptRunner::AnswerDialog(TCustomForm& dialog, const std::string& text) {
    // The text is recorded first, even after a failure or without an answer, so that `expect
    // dialog` can check it.
    dialogs_.push_back(text);
    if (failed_) {
        Dismiss(dialog);
        return;
    }
    if (answers_.empty()) {
        Fail(current_, "a message dialog without a queued answer: " + Quoted(TrimRight(text)));
        Dismiss(dialog);
        return;
    }
    // Answers are used in the order their lines were written, one per dialog.
    const std::string button = answers_.front();
    answers_.pop_front();
    auto* control = dynamic_cast<TControl*>(dialog.FindComponent(button));
    // The button is looked up by component name and must be visible; otherwise the dialog is
    // dismissed so that its run ends.
    if (!control || !control->Visible()) {
        Fail(current_, "the answer " + button + " finds no such button on the dialog " + Quoted(TrimRight(text)));
        Dismiss(dialog);
        return;
    }
    Click(*control);
}

void TScriptRunner::AnswerPick(IPickWindow& window) {
    std::vector<std::string> firsts;
    // The first cell of each listed row is recorded before anything else, so `expect picked` sees
    // what was shown even after a failure; an empty row counts as "".
    for (const auto& row : window.ListedRows()) firsts.push_back(row.empty() ? "" : row.front());
    picked_ = std::move(firsts);
    if (failed_) {
        window.CancelPick();
        return;
    }
    if (picks_.empty()) return;   // the next lines drive the window
    const TScriptAction& pick = *picks_.front();
    picks_.pop_front();
    try {
        switch (pick.Kind) {
            case TActionKind::Pick: {
                std::vector<int> rows;
                // Script rows are 1-based and the window's are 0-based: `pick 1,3` picks rows 0
                // and 2.
                for (int row : pick.Rows) rows.push_back(row - 1);
                window.PickRows(rows);
                break;
            }
            // Example: `pick 2 column 3` becomes PickCell(1, 2).
            case TActionKind::PickCell: window.PickCell(pick.Row - 1, pick.Column - 1); break;
            default: window.CancelPick(); break;
        }
    } catch (const std::exception& e) {
        // A pick the window rejects fails its own pick line, not the action that opened the
        // window, and the window is then cancelled.
        Fail(&pick, e.what());
        window.CancelPick();
    }
}

// ---- actions ----

TCustomForm& TScriptRunner::InputWindow() const {
    // A showing active form wins, so keys go to a dialog on top; otherwise the program window must
    // exist and be showing.
    if (TCustomForm* active = Screen()->ActiveForm(); active && active->Showing()) return *active;
    TCustomForm* window = host_.Window();
    if (!window || !window->Showing()) throw EScriptFailure("no window is open");
    return *window;
}

TMenu& TScriptRunner::OpenMenuOf(const std::string& name) {
    // Each branch mirrors a user's gesture: an item with sub-items is clicked, a tool button is
    // clicked on its arrow, a popup menu is popped up at 0,0, and a control gets a context click.
    TComponent& component = NamedComponent(name, host_.Window());
    if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
        if (item->Count() == 0) throw EScriptFailure(name + " has no sub-menu");
        ClickMenuItem(*item);
    } else if (auto* button = dynamic_cast<TToolButton*>(&component); button && button->DropdownMenu()) {
        RequireReachable(*button);
        // Example: a button 40 wide and 22 high is clicked at 38,11.
        Click(*button, button->Width() - 2, button->Height() / 2);   // on its arrow
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(&component)) {
        DeliverInput([popup] { popup->Popup(0, 0); });
    } else if (auto* control = dynamic_cast<TControl*>(&component)) {
        bool hasMenu = false;
        // A popup menu set on the control itself or on any of its parents is enough.
        for (const TControl* c = control; c && !hasMenu; c = c->Parent()) hasMenu = c->PopupMenu() != nullptr;
        if (!hasMenu) throw EScriptFailure(name + " has no menu");
        RequireReachable(*control);
        ContextClick(*control);
    } else {
        throw EScriptFailure(name + " has no menu");
    }
    TMenu* open = TMenu::OpenMenu();
    // Whichever branch ran, an open menu with an open level must result, which ClickItem and
    // ExpectMenu then read.
    if (!open || !open->OpenItem()) throw EScriptFailure(name + "'s menu did not open");
    return *open;
}

void TScriptRunner::ClickCell(const TScriptAction& a, bool twice) {
    auto* grid = dynamic_cast<TwwDBGrid*>(&NamedComponent(a.Name, host_.Window()));
    if (!grid) throw EScriptFailure(a.Name + " is not a data grid");
    RequireReachable(*grid);
    TField& field = GridField(*grid, a.Field);
    const int column = GridColumn(*grid, field);
    if (column < 0) throw EScriptFailure("the grid " + a.Name + " shows no column " + a.Field);
    TDataSet& ds = *grid->DataSet();
    // Only loaded records can be clicked; a row past RecordCount fails, and the message says how
    // many rows are loaded.
    if (a.Row > ds.RecordCount())
        throw EScriptFailure("row " + std::to_string(a.Row) + " is not loaded (" + std::to_string(ds.RecordCount()) +
                             " rows)");
    const int position = a.Row - 1;
    // The grid's active row shows the current record, so with the current record at position 10 on
    // active row 2, position 12 shows on data row 4.
    auto shownRow = [&] { return position - (ds.CurrentPosition() - grid->ActiveRow()); };
    // A row is in view when its data row lies between 0 and the grid's row count less its fixed
    // rows.
    auto shown = [&] { return shownRow() >= 0 && shownRow() < grid->RowCount() - grid->FixedRows(); };
    // A row out of view is scrolled to first, which makes it the current record as the scroll bar does.
    if (!shown()) DeliverInput([&] { ds.MoveBy(position - ds.CurrentPosition()); });
    // Tested again after the move, because the grid itself decides on which row the new current
    // record shows.
    if (!shown()) throw EScriptFailure("row " + std::to_string(a.Row) + " cannot be scrolled into view");
    // The indicator column and the fixed title rows are added back to reach grid coordinates, and
    // the click lands 2 pixels inside the cell's top-left corner.
    const TRect cell = grid->CellRect(column + grid->IndicatorOffset(), grid->FixedRows() + shownRow());
    if (twice) DoubleClick(*grid, cell.Left + 2, cell.Top + 2);
    else Click(*grid, cell.Left + 2, cell.Top + 2);
}

void TScriptRunner::Select(const TScriptAction& a) {
    TComponent& component = NamedComponent(a.Name, host_.Window());
    auto notFound = [&](const TStrings& items) {
        return EScriptFailure(a.Name + " has no item " + Quoted(a.Text) + " (items: " + ItemList(items) + ")");
    };
    if (auto* combo = dynamic_cast<TCustomComboBox*>(&component)) {
        // Combo items are matched exactly, case included, on the text the combo shows for each
        // item.
        int index = -1;
        for (int i = 0; i < combo->Items()->Count() && index < 0; ++i)
            if (combo->ItemText(i) == a.Text) index = i;
        if (index < 0) {
            TStringList shown;
            // The failure lists the shown texts, not the raw item strings.
            for (int i = 0; i < combo->Items()->Count(); ++i) shown.Add(combo->ItemText(i));
            throw notFound(shown);
        }
        RequireReachable(*combo);
        // The combo is clicked first, as a user's mouse would; then the list is opened, chosen
        // from and closed within one delivered input.
        Click(*combo);
        // The arrow opens the list, a click on the item chooses it and closes the list.
        DeliverInput([combo, index] {
            combo->SetDroppedDown(true);
            combo->ChooseItem(index);
            combo->SetDroppedDown(false);
        });
    } else if (auto* list = dynamic_cast<TCustomListBox*>(&component)) {
        const int index = list->Items()->IndexOf(a.Text);
        if (index < 0) throw notFound(*list->Items());
        RequireReachable(*list);
        // An item above the top index, or one with no height in view, is first scrolled to the top
        // so that its rectangle can be clicked.
        if (list->ItemRect(index).Height() <= 0 || index < list->TopIndex())
            DeliverInput([list, index] { list->SetTopIndex(index); });
        const TRect item = list->ItemRect(index);
        Click(*list, item.Left + 2, item.Top + 2);
    } else if (auto* group = dynamic_cast<TCustomRadioGroup*>(&component)) {
        ClickGroupItem(*group, a.Text, notFound);
    } else if (auto* qvGroup = dynamic_cast<TQvRadioGroup*>(&component)) {
        // The application's own radio groups (the data-aware one among them) are group boxes of buttons.
        ClickGroupItem(*qvGroup, a.Text, notFound);
    } else {
        throw EScriptFailure(a.Name + " is not a combo box, list box or radio group");
    }
}

void TScriptRunner::RunCommand(const std::string& command) {
    // Pending output is flushed first so that the command's output follows the script's own output
    // on the same streams.
    std::fflush(stdout);
    std::fflush(stderr);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    // The command runs through /bin/sh -c with this process's environment, and the script waits
    // for it to end before going on.
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        throw EScriptFailure("the command could not be started");
    int status = 0;
    // waitpid is called again when a signal interrupts it.
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw EScriptFailure("the command could not be waited for");
    // A command ended by a signal, or one with a nonzero status, fails its line, e.g. "the command
    // ended with status 2".
    if (WIFSIGNALED(status)) throw EScriptFailure("the command ended by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0) throw EScriptFailure("the command ended with status " + std::to_string(WEXITSTATUS(status)));
}

// ---- checks ----

std::string TScriptRunner::ExpectedText(const TExpected& expected) {
    if (!expected.FromSql) return expected.Text;
    return host_.QueryFirstValue(expected.Text).value_or("<none>");
}

void TScriptRunner::Check(const TScriptAction& a, const std::string& actual) {
    const std::string shown = TrimRight(actual);
    // Trailing blanks are ignored on both sides, so "Saved  " matches "Saved"; the failure shows
    // the trimmed actual text.
    if (shown != TrimRight(ExpectedText(a.Expected))) Fail(&a, "actual " + Quoted(shown));
}

void TScriptRunner::CheckNumber(const TScriptAction& a, long long actual) {
    if (actual != a.Number) Fail(&a, "actual " + std::to_string(actual));
}

void TScriptRunner::Run(const TScriptAction& a) {
    using K = TActionKind;
    TCustomForm* window = host_.Window();
    switch (a.Kind) {
        case K::Key:
            // A stroke that carries a character is typed as UTF-8 text through the same path as
            // `type`; any other stroke is pressed with its shift state.
            if (a.Stroke.Char) {
                std::string text;
                AppendUtf8(text, a.Stroke.Char);
                TypeText(InputWindow(), text);
            } else {
                PressKey(InputWindow(), a.Stroke.Key, a.Stroke.Shift);
            }
            break;
        case K::Type: TypeText(InputWindow(), a.Text); break;
        case K::Focus: {
            auto* control = dynamic_cast<TWinControl*>(&NamedComponent(a.Name, window));
            if (!control) throw EScriptFailure(a.Name + " cannot take the focus");
            RequireReachable(*control);
            if (!control->CanFocus()) throw EScriptFailure(a.Name + " cannot take the focus (disabled)");
            DeliverInput([control] { control->SetFocus(); });
            break;
        }
        case K::Click: {
            TComponent& component = NamedComponent(a.Name, window);
            // Menu items are tested first because they are not controls and take the menu path.
            if (auto* item = dynamic_cast<TMenuItem*>(&component)) {
                ClickMenuItem(*item);
            } else if (auto* control = dynamic_cast<TControl*>(&component)) {
                RequireReachable(*control);
                Click(*control);
            } else {
                throw EScriptFailure(a.Name + " cannot be clicked");
            }
            break;
        }
        case K::DblClick: {
            auto* control = dynamic_cast<TControl*>(&NamedComponent(a.Name, window));
            if (!control) throw EScriptFailure(a.Name + " cannot be clicked");
            RequireReachable(*control);
            DoubleClick(*control);
            break;
        }
        case K::ClickItem: {
            TMenu& menu = OpenMenuOf(a.Name);
            // OpenMenuOf has already ensured an open level. Its visible items that are not lines
            // are matched by caption with hot keys stripped, and the first match wins.
            TMenuItem* level = menu.OpenItem();
            TMenuItem* chosen = nullptr;
            std::vector<std::string> captions;
            for (int i = 0; i < level->Count(); ++i) {
                TMenuItem* item = level->Items(i);
                if (!item->Visible() || item->IsLine()) continue;
                captions.push_back(StripHotkey(item->Caption()));
                if (!chosen && StripHotkey(item->Caption()) == StripHotkey(a.Text)) chosen = item;
            }
            if (!chosen) {
                // The menu is closed before failing so that later lines do not find it still open.
                menu.CloseUp();
                throw EScriptFailure(a.Name + "'s menu has no item " + Quoted(a.Text) + " (items: " + Join(captions, "|") + ")");
            }
            ClickMenuItem(*chosen);
            break;
        }
        case K::ClickCell: ClickCell(a, false); break;
        case K::DblClickCell: ClickCell(a, true); break;
        // `answer` and `pick` lines only queue here; ModalStarted consumes them when a dialog or
        // pick window starts.
        case K::Answer: answers_.push_back(a.Name); break;
        case K::Pick:
        case K::PickCell:
        case K::PickCancel: picks_.push_back(&a); break;
        case K::Select: Select(a); break;
        case K::Close: {
            // Closes whatever form is active, a dialog on top included, as a request the form may
            // refuse.
            TCustomForm* active = Screen()->ActiveForm();
            if (!active) throw EScriptFailure("no window is open");
            DeliverInput([active] { active->Close(); });
            break;
        }
        case K::Run: RunCommand(a.Text); break;
        // The screen's event loop runs during the pause, so timers fire.
        case K::Wait: screen_.Pause(a.Number); break;

        case K::ExpectProperty: Check(a, PropertyText(NamedComponent(a.Name, window), a.Text)); break;
        case K::ExpectField: {
            TField* field = MainDataSet(window).FindField(a.Field);
            if (!field) throw EScriptFailure("cdsMain has no field " + a.Field);
            Check(a, field->DisplayText());
            break;
        }
        case K::ExpectState: Check(a, StatusPanelText(window, 0)); break;
        case K::ExpectPanel: Check(a, StatusPanelText(window, a.Number)); break;
        case K::ExpectPage: Check(a, ActivePageCaption(window)); break;
        case K::ExpectFocus:
            if (!SameText(FocusedName(), a.Name)) Fail(&a, "actual " + FocusedName());
            break;
        case K::ExpectMessage:
            // Messages are consumed in order: each `expect message` checks the oldest unchecked
            // message and removes it, even when it does not match.
            if (messages_.empty()) {
                Fail(&a, "actual none");
                break;
            }
            if (messages_.front() != a.Text) Fail(&a, "actual " + messages_.front());
            messages_.pop_front();
            break;
        case K::ExpectNoMessage:
            // `expect message none` only looks and leaves the recorded messages in place.
            if (!messages_.empty()) Fail(&a, "actual " + messages_.front());
            break;
        case K::ExpectDialog:
            if (dialogs_.empty()) {
                Fail(&a, "actual none");
                break;
            }
            // Dialog texts are consumed in order, like messages.
            Check(a, dialogs_.front());
            dialogs_.pop_front();
            break;
        case K::ExpectNoDialog:
            if (!dialogs_.empty()) Fail(&a, "actual " + Quoted(TrimRight(dialogs_.front())));
            break;
        case K::ExpectPicked:
            // picked_ holds the rows of the latest pick window and is not cleared by this check.
            if (!picked_) {
                Fail(&a, "actual none: no lookup or pick window was shown");
                break;
            }
            Check(a, Join(*picked_, "|"));
            break;
        case K::ExpectMenu: {
            TMenu& menu = OpenMenuOf(a.Name);
            const std::string text = OpenMenuText(menu);
            // The menu is closed again so that the check leaves no menu open.
            menu.CloseUp();
            Check(a, text);
            break;
        }
        case K::ExpectCell:
        case K::ExpectColumn: {
            auto* grid = dynamic_cast<TwwDBGrid*>(&NamedComponent(a.Name, window));
            if (!grid) throw EScriptFailure(a.Name + " is not a data grid");
            Check(a, a.Kind == K::ExpectCell ? GridCellText(*grid, a.Row, a.Field) : GridColumnText(*grid, a.Field, a.Text));
            break;
        }
        case K::ExpectEvents: {
            std::vector<std::string> codes;
            for (int32_t code : host_.Events()) codes.push_back(std::to_string(code));
            std::string expected;
            // Blanks in the expected list are dropped, so "1, 2" matches the events 1 and 2,
            // joined as "1,2".
            for (char c : a.Expected.Text)
                if (c != ' ') expected += c;
            if (Join(codes, ",") != expected) Fail(&a, "actual " + Quoted(Join(codes, ",")));
            break;
        }
        case K::ExpectRows: CheckNumber(a, MainDataSet(window).RecordCount()); break;
        case K::ExpectSql: Check(a, host_.QueryFirstValue(a.Text).value_or("<none>")); break;
        case K::ExpectClosed:
            // The check passes only once the host reports its window freed.
            if (!host_.WindowFree()) Fail(&a, "the window is still open");
            break;
        case K::ExpectReturn: CheckNumber(a, host_.ReturnCode()); break;
    }
}
