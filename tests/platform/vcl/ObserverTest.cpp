// What the control observer (a screen) is told, and in which order; and the
// input entries a screen uses beyond those of the headless tests.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "platform/vcl/ControlObserver.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Panel.h"
#include "tests/support/vcl/TestForm.h"

namespace {
// Records the calls by the names the objects had when the recorder learnt them
// (a control being destroyed may only be identified by its address).
class TRecorder final : public TControlObserver {
public:
    // Installs itself as the control observer and keeps the one it replaced, so the destructor can
    // put it back when the recorder goes out of scope.
    TRecorder() { previous_ = SetControlObserver(this); }
    ~TRecorder() override { SetControlObserver(previous_); }
    // Names are captured now because a control being destroyed may only be known by its address;
    // objects never passed to Know are logged as "?".
    void Know(const TComponent* c) { names_[c] = c->Name(); }
    void ControlChanged(TControl& c) override { Add("changed ", &c); }
    void ControlDestroying(TControl& c) override { Add("destroying ", &c); }
    void FormVisibilityChanged(TCustomForm& f) override { Add(f.Visible() ? "shown " : "hidden ", &f); }
    void FocusChanged(TCustomForm& f) override { Add("focus ", &f); }
    // TMenu::OpenMenu tells whether this menu is the open one, which decides between an open and a
    // closed entry.
    void MenuChanged(TMenu& m) override { Add(TMenu::OpenMenu() == &m ? "menu open " : "menu closed ", &m); }
    // The cursor is logged by its numeric value.
    void ScreenCursorChanged(TCursor c) override { Log.push_back("cursor " + std::to_string(c)); }
    std::vector<std::string> Log;
    bool Has(const std::string& entry) const { return std::find(Log.begin(), Log.end(), entry) != Log.end(); }
    // Returns Log.size() when the entry is absent, so an EXPECT_LT against a missing entry fails
    // instead of reading past the log.
    size_t IndexOf(const std::string& entry) const { return std::find(Log.begin(), Log.end(), entry) - Log.begin(); }

private:
    void Add(const char* what, const TComponent* c) {
        auto it = names_.find(c);
        Log.push_back(what + (it == names_.end() ? std::string("?") : it->second));
    }
    std::map<const TComponent*, std::string> names_;
    TControlObserver* previous_ = nullptr;
};

// Creates a component of type T with separate owner and parent, as with the edit owned by the form
// but placed in the panel.
template <typename T>
T* Add(TComponent* owner, TWinControl* parent, const std::string& name) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    return c;
}
}  // namespace

// A changed text is reported once and a repeat of the same text is not; a new child reports a
// change on its parent; deleting the panel reports its children before itself and a change on the
// form.
TEST(ControlObserver, HearsOfChangesNewChildrenAndDestructionChildrenFirst) {
    auto form = MakeForm("frmObserved");
    auto* panel = Add<TPanel>(form.get(), form.get(), "pnl");
    auto* edit = Add<TEdit>(form.get(), panel, "ed");
    // The recorder is made after the controls, so their creation is not logged.
    TRecorder r;
    for (const TComponent* c : {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(panel),
                                static_cast<TComponent*>(edit)})
        r.Know(c);
    edit->SetText("ADJ1");
    EXPECT_EQ(r.Log, std::vector<std::string>{"changed ed"});
    edit->SetText("ADJ1");   // no change, nothing to tell
    EXPECT_EQ(r.Log.size(), 1u);

    auto* label = new TLabel(form.get());
    label->SetName("lbl");
    r.Know(label);
    // Know comes before SetParent so that the label's destruction below is logged by name.
    label->SetParent(panel);
    EXPECT_TRUE(r.Has("changed pnl"));

    r.Log.clear();
    // Deleting the panel also frees the edit and the label parented to it.
    delete panel;
    EXPECT_TRUE(r.Has("destroying ed"));
    EXPECT_TRUE(r.Has("destroying lbl"));
    EXPECT_LT(r.IndexOf("destroying ed"), r.IndexOf("destroying pnl"));
    EXPECT_LT(r.IndexOf("destroying lbl"), r.IndexOf("destroying pnl"));
    EXPECT_TRUE(r.Has("changed frmObserved"));   // the form lost a child
}

// Show reports the form's visibility and its focus; a later SetFocus reports focus once; a popup
// reports every real change while open and a single close; and a cursor is reported only when its
// value changes.
TEST(ControlObserver, HearsOfFormsShownAndHiddenFocusAndMenus) {
    auto form = MakeForm("frmObserved");
    auto* first = Add<TEdit>(form.get(), form.get(), "edFirst");
    auto* second = Add<TEdit>(form.get(), form.get(), "edSecond");
    auto* popup = new TPopupMenu(form.get());
    popup->SetName("pm");
    for (const char* caption : {"&Copy", "-", "&Paste"}) {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    TRecorder r;
    for (const TComponent* c : {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(first),
                                static_cast<TComponent*>(second), static_cast<TComponent*>(popup)})
        r.Know(c);

    form->Show();
    EXPECT_TRUE(r.Has("shown frmObserved"));
    EXPECT_TRUE(r.Has("focus frmObserved"));   // the first control took the focus
    r.Log.clear();
    second->SetFocus();
    EXPECT_EQ(r.Log, std::vector<std::string>{"focus frmObserved"});

    r.Log.clear();
    // Popup, MenuKey(VK_DOWN) and Select(0) each log "menu open pm", while Select(1) on the
    // separator and the second CloseUp log nothing.
    popup->Popup(10, 10);
    popup->MenuKey(VK_DOWN);   // over the line to "Paste"
    popup->Select(0);
    popup->Select(1);          // a line: nothing selected, nothing told
    popup->CloseUp();
    popup->CloseUp();          // already closed: nothing told
    EXPECT_EQ(r.Log, (std::vector<std::string>{"menu open pm", "menu open pm", "menu open pm", "menu closed pm"}));

    r.Log.clear();
    form->Hide();
    EXPECT_TRUE(r.Has("hidden frmObserved"));

    r.Log.clear();
    Screen()->SetCursor(crHourGlass);
    // Setting the same cursor again is not reported, so only two entries remain.
    Screen()->SetCursor(crHourGlass);
    Screen()->SetCursor(crDefault);
    EXPECT_EQ(r.Log, (std::vector<std::string>{"cursor -11", "cursor 0"}));
}

// ReleaseClick finishes a press begun by MouseDown with OnClick and then OnMouseUp and focuses the
// button. When OnClick frees the control, no OnMouseUp follows, whether through ReleaseClick,
// Click or DoubleClick.
TEST(InputEntries, ReleaseClickEndsAPressAndSurvivesAClickThatFreesTheControl) {
    auto form = MakeForm("frmInput");
    auto* button = Add<TButton>(form.get(), form.get(), "btn");
    std::string log;
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "down;"; };
    button->OnClick = [&](TObject*) { log += "click;"; };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "up;"; };
    form->Show();
    MouseDown(*button, TMouseButton::mbLeft, 3, 3);
    ReleaseClick(*button, 3, 3);
    EXPECT_EQ(log, "down;click;up;");
    EXPECT_EQ(form->ActiveControl(), button);

    // A click that frees its control: no mouse-up for a control that is gone.
    auto* doomed = Add<TButton>(form.get(), form.get(), "btnDoomed");
    // Deleting the sender inside OnClick also removes it from the form's components, which
    // FindComponent confirms below.
    doomed->OnClick = [&](TObject* sender) { delete static_cast<TButton*>(sender); };
    doomed->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "doomed up;"; };
    MouseDown(*doomed, TMouseButton::mbLeft, 3, 3);
    ReleaseClick(*doomed, 3, 3);
    EXPECT_EQ(form->FindComponent("btnDoomed"), nullptr);
    // The same in one step, and by a double click.
    for (bool twice : {false, true}) {
        doomed = Add<TButton>(form.get(), form.get(), "btnDoomed");
        doomed->OnClick = [&](TObject* sender) { delete static_cast<TButton*>(sender); };
        // OnDblClick frees the button the same way, so the double-click path is covered too.
        doomed->OnDblClick = doomed->OnClick;
        doomed->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { log += "doomed up;"; };
        if (twice) DoubleClick(*doomed);
        else Click(*doomed);
        EXPECT_EQ(form->FindComponent("btnDoomed"), nullptr);
    }
    // Across all three cases, no doomed button ran its mouse-up handler.
    EXPECT_EQ(log.find("doomed up"), std::string::npos);
}

// DeliverInput runs a callback as input: an Exception goes to Application's OnException, EAbort is
// dropped silently, and messages posted inside the callback are processed.
TEST(InputEntries, DeliverInputHandsErrorsToTheApplicationAndRunsPostedMessages) {
    auto form = MakeForm("frmInput");
    std::string seen;
    // The previous handler is saved and restored afterwards so that later tests keep it.
    auto previous = Application()->OnException;
    Application()->OnException = [&](TObject*, const std::exception& e) { seen += std::string("error ") + e.what() + ";"; };
    DeliverInput([&] {
        // A message posted before the throw is still processed, as PendingMessages being 0 shows.
        Application()->PostMessage(form.get(), CM_RELEASE + 1);
        throw Exception("refused");
    });
    DeliverInput([] { throw EAbort("silent"); });
    Application()->OnException = previous;
    EXPECT_EQ(seen, "error refused;");
    EXPECT_EQ(Application()->PendingMessages(), 0u);
}
