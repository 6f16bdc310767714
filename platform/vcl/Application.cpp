/*
 * Implements the posted-message queue, the hand-off to an input source, main-form tracking, the
 * timer clock, the screen's form list and the program-wide singletons. PostMessage appends to a
 * deque that HandleMessage drains one entry at a time, passing errors from a target's WndProc to
 * HandleException. Run alternates between draining the queue and asking the input source for more.
 * AdvanceTime fires due timers in order of due time and drains the queue after each one, so
 * messages a timer posts run before the next timer fires.
 */
#include "platform/vcl/Application.h"

#include <algorithm>

#include "platform/vcl/ControlObserver.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StandardClasses.h"
#include "platform/vcl/Timer.h"

const TClassInfo& TApplication::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TApplication", &TComponent::StaticClass());
        c.Add(Property("Title", &TApplication::Title, &TApplication::SetTitle));
        c.Add(Property("ShowHint", &TApplication::ShowHint, &TApplication::SetShowHint));
        c.Add(TypedProperty("HintColor", ColorType(), &TApplication::HintColor, &TApplication::SetHintColor));
        c.Add(Property("HintPause", &TApplication::HintPause, &TApplication::SetHintPause));
        c.Add(Property("HintShortPause", &TApplication::HintShortPause, &TApplication::SetHintShortPause));
        c.Add(Property("HintHidePause", &TApplication::HintHidePause, &TApplication::SetHintHidePause));
        c.Add(Property("Hint", &TApplication::Hint, &TApplication::SetHint));
        c.Add(EventProperty("OnHint", &TApplication::OnHint));
        return c;
    }();
    return info;
}

TApplication::TApplication() : TComponent(nullptr) {
    // The screen outlives the application, whose forms still use it while they go.
    Screen();
    RegisterStandardClasses();
}

TApplication::~TApplication() = default;

void TApplication::PostMessage(TControl* target, unsigned msg, intptr_t wParam, intptr_t lParam) {
    // The message runs only on a later HandleMessage. A null target stays queued and is skipped
    // when it is reached.
    queue_.push_back({target, TMessage{msg, wParam, lParam, 0}});
}

// Runs at once through Perform, bypassing the queue; a null target gives 0.
intptr_t TApplication::SendMessage(TControl* target, unsigned msg, intptr_t wParam, intptr_t lParam) {
    return target ? target->Perform(msg, wParam, lParam) : 0;
}

bool TApplication::HandleMessage() {
    if (queue_.empty()) return false;
    // The entry is copied and popped before it runs, so the handler may post, purge or run
    // messages itself without disturbing the entry in use.
    Posted p = queue_.front();
    queue_.pop_front();
    try {
        if (p.target) p.target->WndProc(p.message);
    } catch (const std::exception& e) {
        HandleException(e);
    }
    return true;
}

void TApplication::ProcessMessages() {
    // Messages posted by the handlers are appended and drained as well, so a handler that always
    // posts again keeps this loop going.
    while (HandleMessage()) {
    }
}

void TApplication::PurgeMessages(const TControl* target) {
    if (queue_.empty()) return;
    // Erase-remove keeps the other messages in their posted order.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [&](const Posted& p) { return p.target == target; }),
                 queue_.end());
}

void TApplication::HandleException(const std::exception& error) {
    // EAbort and every type derived from it is dropped silently.
    if (dynamic_cast<const EAbort*>(&error)) return;
    if (OnException) {
        OnException(this, error);
        return;
    }
    MessageDlg(error.what(), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

TApplication::TInputSource TApplication::SetInputSource(TInputSource source) {
    // The swap returns the previous source. Passing an empty function removes the source, after
    // which WaitForInput raises.
    std::swap(input_, source);
    return source;
}

void TApplication::WaitForInput(TCustomForm* waiting) {
    // A source that returns false counts as no source: with an empty queue the modal form could
    // never close.
    if (input_ && input_(waiting)) return;
    throw EInvalidOperation("Modal window " + (waiting ? waiting->Name() : std::string()) +
                            " waits for input that no one can give");
}

void TApplication::SetMainForm(TCustomForm* form) {
    // Free notification lets Notification clear mainForm_ when the form is destroyed, so Run never
    // touches a freed form.
    if (mainForm_) RemoveFreeNotification(mainForm_);
    mainForm_ = form;
    if (form) FreeNotification(form);
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
    TComponent::Notification(component, operation);
}

void TApplication::Run() {
    // Clears an earlier Terminate so that a new run is not stopped at once.
    terminated_ = false;
    if (mainForm_) mainForm_->Show();
    while (!terminated_ && mainForm_ && mainForm_->Visible()) {
        if (HandleMessage()) continue;
        // An empty queue with no input to give ends the run instead of spinning.
        if (!input_ || !input_(mainForm_)) break;
    }
    // Messages still queued when the loop ends are run before Run returns.
    ProcessMessages();
}

void TApplication::SetHint(const std::string& hint) {
    // Setting the same hint again does not fire OnHint.
    if (hint == hint_) return;
    hint_ = hint;
    if (OnHint) OnHint(this);
}

void TApplication::AddTimer(TTimer* t) { timers_.push_back(t); }

void TApplication::RemoveTimer(TTimer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

void TApplication::AdvanceTime(int64_t ms) {
    const int64_t end = clock_ + ms;
    for (;;) {
        // The earliest due timer fires next; a timer may stop or free timers.
        TTimer* next = nullptr;
        // The list is scanned again after every firing, because Fire may add, stop or remove
        // timers. Among equal due times, the first one in timers_ wins.
        for (TTimer* t : timers_)
            if (t->Active() && t->DueAt() <= end && (!next || t->DueAt() < next->DueAt())) next = t;
        if (!next) break;
        // max keeps the clock from going back for a timer that was already overdue. Example: with
        // the clock at 0 and timers due at 100 and 300, AdvanceTime(250) fires the first at clock
        // 100, leaves the second, and ends at 250.
        clock_ = std::max(clock_, next->DueAt());
        next->Fire();
        ProcessMessages();
    }
    clock_ = end;
}

// ---- TScreen ----

const TClassInfo& TScreen::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TScreen", &TComponent::StaticClass());
        c.Add(TypedProperty("Cursor", CursorType(), &TScreen::Cursor, &TScreen::SetCursor));
        c.Add(Property("Width", &TScreen::Width));
        c.Add(Property("Height", &TScreen::Height));
        c.Add(ObjectProperty("IconFont", &TScreen::IconFont));
        c.Add(ObjectProperty("HintFont", &TScreen::HintFont));
        c.Add(ObjectProperty("MenuFont", &TScreen::MenuFont));
        return c;
    }();
    return info;
}

TScreen::TScreen()
    : TComponent(nullptr),
      iconFont_(std::make_unique<TFont>()),
      hintFont_(std::make_unique<TFont>()),
      menuFont_(std::make_unique<TFont>()) {
    for (TFont* f : {iconFont_.get(), hintFont_.get(), menuFont_.get()}) {
        f->SetName("Tahoma");
        f->SetHeight(-11);
    }
    hintFont_->SetColor(clInfoText);
}

TScreen::~TScreen() = default;

TCustomForm* TScreen::Forms(int index) const {
    // Out-of-range indexes raise instead of reading past forms_.
    if (index < 0 || index >= FormCount()) throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    return forms_[static_cast<size_t>(index)];
}

void TScreen::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    // The observer hears only of real changes, and only when one is set.
    if (TControlObserver* o = ControlObserver()) o->ScreenCursorChanged(c);
}

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

void TScreen::SetSize(int width, int height) {
    width_ = width;
    height_ = height;
}

void TScreen::AddForm(TCustomForm* f) { forms_.push_back(f); }

void TScreen::RemoveForm(TCustomForm* f) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), f), forms_.end());
    // Clearing the active form stops ActiveForm and ActiveControl from returning a removed form.
    if (activeForm_ == f) activeForm_ = nullptr;
}

// ---- globals ----

TApplication* Application() {
    // Created on the first call. The constructor builds the screen first, so the screen is
    // destroyed after the application.
    static TApplication app;
    return &app;
}

TScreen* Screen() {
    static TScreen screen;
    return &screen;
}

void Beep() {
    if (Application()->OnBeep) Application()->OnBeep();
}

void PostMessage(TControl* target, unsigned msg, intptr_t wParam, intptr_t lParam) {
    Application()->PostMessage(target, msg, wParam, lParam);
}

intptr_t SendMessage(TControl* target, unsigned msg, intptr_t wParam, intptr_t lParam) {
    return Application()->SendMessage(target, msg, wParam, lParam);
}
