/*
 * Bridges the model's controls to Qt widgets by keeping one peer per shown control, looked up both
 * by control (peers_) and by widget (widgets_). The observer callbacks only record that something
 * changed and queue a Sync. Sync walks the top-level forms and floating hint windows, creates,
 * rebuilds or drops peers, and then makes the open menu and the keyboard focus follow the model.
 * An application-wide event filter turns Qt's key, text, mouse, wheel, tooltip and context-menu
 * events for peer widgets into model input and syncs afterwards. dispatching_ counts the events in
 * flight so that retired widgets are deleted only when none is being handled, and a 20 ms timer
 * advances the model's clock by the real time that has passed.
 */
#include "platform/qt/ScreenCore.h"

#include <algorithm>

#include <QApplication>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/qt/FormPeer.h"
#include "platform/qt/Peer.h"
#include "platform/qt/PopupList.h"
#include "platform/qt/QtConvert.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Input.h"

namespace {
// The clock of the model's timers follows real time in steps of this many milliseconds.
constexpr int kClockStep = 20;

// Any button other than right or middle, including extra side buttons, becomes the left button.
TMouseButton ToMouseButton(Qt::MouseButton button) {
    return button == Qt::RightButton ? TMouseButton::mbRight
           : button == Qt::MiddleButton ? TMouseButton::mbMiddle
                                        : TMouseButton::mbLeft;
}

// Characters a key types: printable ones and the control characters the model's
// edits and dialogs know (Enter, Backspace, Tab, Escape).
bool Typed(char32_t c) {
    // For example 'a' (0x61) and Escape (27) pass, while Delete (0x7F) and control codes such as
    // 0x01 are dropped.
    return (c >= 0x20 && c != 0x7F) || c == U'\r' || c == U'\b' || c == U'\t' || c == 27;
}
}  // namespace

// Both popup lists live as long as this object, so MenuPopup and ComboPopup always return a valid
// reference.
TScreenCore::TScreenCore() : menuPopup_(std::make_unique<TPopupList>()), comboPopup_(std::make_unique<TPopupList>()) {
    // The previous observer is kept so that the destructor can put it back.
    previousObserver_ = SetControlObserver(this);
    // The model's modal runs call this source whenever they want input: each call runs one
    // WaitOnce, which syncs and then blocks on Qt's queue, and reports true.
    previousSource_ = Application()->SetInputSource([this](TCustomForm*) {
        WaitOnce();
        return true;
    });
    // A filter on qApp sees the events of every object before their receivers do, which is what
    // lets the model take keys ahead of Qt's widgets.
    qApp->installEventFilter(this);
    clock_.start();
    clockTimer_.setInterval(kClockStep);
    // AdvanceClock measures the real elapsed time itself, so a late timeout still moves the clock
    // by the right amount.
    QObject::connect(&clockTimer_, &QTimer::timeout, this, [this] { AdvanceClock(); });
    clockTimer_.start();
    // Brings Qt's override cursor in line with the screen's current cursor from the start.
    ScreenCursorChanged(::Screen()->Cursor());
    // changed_ starts true, so this first queued Sync repaints everything.
    ScheduleSync();
}

TScreenCore::~TScreenCore() {
    // The clock stops first, so no AdvanceClock can run into the half-dismantled object.
    clockTimer_.stop();
    qApp->removeEventFilter(this);
    // The input source and the observer are restored in the reverse order of their installation.
    Application()->SetInputSource(std::move(previousSource_));
    SetControlObserver(previousObserver_);
    menuPopup_->Close();
    comboPopup_->Close();
    // Whole peer trees, each from its top (children go before their parent).
    while (!peers_.empty()) {
        // Any entry may be a child. Climbing to its root and destroying that tree removes every
        // entry of the tree from peers_, so the loop ends once all trees are gone.
        TPeer* top = peers_.begin()->second.get();
        while (top->ParentPeer) top = top->ParentPeer;
        DestroyPeer(top);
    }
    // Forcing the depth to zero lets DeleteRetired free the retired widgets even when the core is
    // destroyed from inside a handled event.
    dispatching_ = 0;
    DeleteRetired();
    ScreenCursorChanged(crDefault);
}

// ---- observer ----

void TScreenCore::ControlChanged(TControl& control) {
    // A parentless hint window is reached by no form walk, so it is remembered here for
    // SyncFloating; being a set, floating_ ignores a repeated insert.
    if (!control.Parent() && dynamic_cast<THintWindow*>(&control)) floating_.insert(&control);
    ScheduleSync();
}

void TScreenCore::ControlDestroying(TControl& control) {
    // Clearing the pointer means SyncFocus never compares against a freed form, and a later form
    // at the same address counts as newly active.
    if (lastActiveForm_ == &control) lastActiveForm_ = nullptr;
    floating_.erase(&control);
    // The peer goes at once, so no later lookup or Sync can find a peer whose control has been
    // freed.
    if (TPeer* peer = PeerOf(&control)) DestroyPeer(peer);
}

void TScreenCore::FormVisibilityChanged(TCustomForm&) { ScheduleSync(); }

void TScreenCore::FocusChanged(TCustomForm&) { ScheduleSync(); }

void TScreenCore::MenuChanged(TMenu& menu) {
    // A menu that closed (or is going) must not be painted from its items any more.
    if (TMenu::OpenMenu() != &menu && menuPopup_->IsOpen()) menuPopup_->Close();
    ScheduleSync();
}

// ---- peers ----

TPeer* TScreenCore::PeerOf(const TControl* control) const {
    auto it = peers_.find(control);
    return it == peers_.end() ? nullptr : it->second.get();
}

TPeer* TScreenCore::PeerOfWidget(const QWidget* widget) const {
    // The walk climbs parent widgets but stops at a window. A child of a separate top-level window
    // therefore never resolves to the peer of the window that owns it.
    for (const QWidget* w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (TPeer* peer = widgets_.value(w)) return peer;
    return nullptr;
}

// Inserting a widget that is already known replaces its earlier peer.
void TScreenCore::RegisterWidget(QWidget* widget, TPeer* peer) { widgets_.insert(widget, peer); }

namespace {
const char* const kOwnInput = "velmoraOwnInput";
}  // namespace

// The mouse branch of eventFilter reads this property and lets Qt deliver the event to the widget
// as usual.
void TScreenCore::SetOwnInput(QWidget* widget) { widget->setProperty(kOwnInput, true); }

// Children go first, always the last one in the list; each recursive call removes its child from
// ChildPeers, so the loop ends.
void TScreenCore::DestroyPeer(TPeer* peer) {
    while (!peer->ChildPeers.empty()) DestroyPeer(peer->ChildPeers.back());
    if (TPeer* parent = peer->ParentPeer) {
        auto& siblings = parent->ChildPeers;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), peer), siblings.end());
    }
    // Every widget registered to this peer is unmapped, including extra ones such as a form's
    // client, so PeerOfWidget cannot return the peer after it is freed.
    for (auto it = widgets_.begin(); it != widgets_.end();) it = it.value() == peer ? widgets_.erase(it) : ++it;
    // Erasing the owning unique_ptr frees the peer, so `peer` must not be used after this line.
    peers_.erase(&peer->Control());
}

// ---- reconciliation ----

void TScreenCore::ScheduleSync() {
    // The flag is set even when a Sync is already queued, so that queued Sync repaints.
    changed_ = true;
    // Any number of requests during one event collapse into a single queued Sync.
    if (syncScheduled_) return;
    syncScheduled_ = true;
    // The zero-delay shot runs once control is back in the event loop. The flag is cleared before
    // Sync, so a change reported during that Sync queues a fresh one.
    QTimer::singleShot(0, this, [this] {
        syncScheduled_ = false;
        Sync();
    });
}

void TScreenCore::Sync() {
    // A nested call, for example from a window event Qt sends while a peer syncs, only asks the
    // running loop for one more pass.
    if (syncing_) {
        syncAgain_ = true;
        return;
    }
    syncing_ = true;
    do {
        syncAgain_ = false;
        // The flag is read once per pass; changes reported during the pass set it again for the
        // next pass or for a queued Sync.
        const bool repaint = changed_;
        changed_ = false;
        std::vector<TCustomForm*> forms;
        // The form list is copied before any peer work begins.
        for (int i = 0; i < ::Screen()->FormCount(); ++i) forms.push_back(::Screen()->Forms(i));
        for (TCustomForm* form : forms)
            if (!form->Parent() && (form->Visible() || PeerOf(form))) SyncForm(*form, repaint);
        // The set is copied because SyncFloating may erase from floating_ during the loop.
        for (TControl* control : std::vector<TControl*>(floating_.begin(), floating_.end()))
            SyncFloating(*control, repaint);
        // The menu and the focus follow the peers, so they find the widgets as they are now.
        SyncMenu();
        SyncFocus();
    } while (syncAgain_);
    syncing_ = false;
}

void TScreenCore::SyncForm(TCustomForm& form, bool repaint) {
    TPeer* peer = PeerOf(&form);
    if (!peer) {
        // A hidden form without a peer gets none; one that has a peer still goes through its Sync
        // below.
        if (!form.Visible()) return;
        auto made = std::make_unique<TFormPeer>(*this, form);
        peer = made.get();
        // Registers the window only; the form peer may register further widgets of its own.
        RegisterWidget(peer->Widget(), peer);
        peers_[&form] = std::move(made);
    }
    SyncChildren(*peer, repaint);
    // The window shows once its children are in place.
    peer->Sync(repaint);
}

void TScreenCore::SyncFloating(TControl& control, bool repaint) {
    // A hint window that gained a parent leaves the floating set, and its parent's form walk takes
    // it over.
    if (control.Parent()) {
        floating_.erase(&control);
        return;
    }
    TPeer* peer = PeerOf(&control);
    if (!peer) {
        if (!control.Showing()) return;
        auto made = MakePaintedPeer(*this, control, nullptr);
        peer = made.get();
        // Tool-tip and frameless flags make the widget a top-level window with no decoration.
        peer->Widget()->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        RegisterWidget(peer->Widget(), peer);
        peers_[&control] = std::move(made);
    }
    peer->Sync(repaint);
}

void TScreenCore::SyncChildren(TPeer& parent, bool repaint) {
    auto* container = dynamic_cast<TWinControl*>(&parent.Control());
    // Only window controls hold children, so a graphic control ends the recursion here.
    if (!container) return;
    // The walk runs backwards because DestroyPeer removes entries from ChildPeers, and the lower
    // indices stay valid when it does.
    for (size_t i = parent.ChildPeers.size(); i-- > 0;)
        if (parent.ChildPeers[i]->Control().Parent() != container) DestroyPeer(parent.ChildPeers[i]);
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* control = container->Controls(i);
        TPeer* peer = PeerOf(control);
        // A control whose peer sits under another parent peer has moved there from a parent that
        // has not been walked yet; its peer is rebuilt under this parent.
        if (peer && peer->ParentPeer != &parent) {
            DestroyPeer(peer);
            peer = nullptr;
        }
        if (!peer) {
            // The factory is chosen by the control's class, and the new widget is created inside
            // the parent's ChildHost.
            auto made = FindPeerFactory(control->ClassType())(*this, *control, parent.ChildHost());
            peer = made.get();
            peer->ParentPeer = &parent;
            parent.ChildPeers.push_back(peer);
            RegisterWidget(peer->Widget(), peer);
            peers_[control] = std::move(made);
            // A new child widget lands on top, so the parent's stacking order must be redone.
            parent.RestackChildren = true;
        }
        peer->Sync(repaint);
        // Each peer syncs before its own children, so the walk goes depth first in the order of
        // the model's controls.
        SyncChildren(*peer, repaint);
    }
    if (parent.RestackChildren) Restack(parent);
}

// There are two passes: graphic controls are raised first, then window controls, each in the
// parent's control order, and the last one raised ends on top. With controls [Button, Label,
// Panel], Label is raised first, then Button, then Panel, which leaves Panel on top and Label at
// the bottom.
void TScreenCore::Restack(TPeer& parent) {
    // Graphic controls are drawn on their parent, under its window controls.
    auto* container = static_cast<TWinControl*>(&parent.Control());
    for (bool windowed : {false, true})
        for (int i = 0; i < container->ControlCount(); ++i) {
            TControl* control = container->Controls(i);
            if ((dynamic_cast<TWinControl*>(control) != nullptr) != windowed) continue;
            if (TPeer* peer = PeerOf(control)) peer->Widget()->raise();
        }
    parent.RestackChildren = false;
}

void TScreenCore::SyncFocus() {
    for (auto& [control, peer] : peers_) {
        auto* formPeer = dynamic_cast<TFormPeer*>(peer.get());
        if (!formPeer || !formPeer->Window()->isVisible()) continue;
        TPeer* focused = PeerOf(formPeer->Form().ActiveControl());
        QWidget* want = focused ? focused->FocusWidget() : formPeer->Widget();
        // Focus moves only when it differs, so repeated Syncs send no repeated focus events, and a
        // disabled target is left alone.
        if (formPeer->Window()->focusWidget() != want && want->isEnabled()) want->setFocus(Qt::OtherFocusReason);
    }
    TCustomForm* active = ::Screen()->ActiveForm();
    // Windows are raised and activated only when the screen's active form changes, so a plain Sync
    // never pulls a window forward.
    if (active != lastActiveForm_) {
        lastActiveForm_ = active;
        if (auto* formPeer = dynamic_cast<TFormPeer*>(PeerOf(active)); formPeer && formPeer->Window()->isVisible()) {
            // (Qt's offscreen platform has no window order.)
            if (QGuiApplication::platformName() != QLatin1String("offscreen")) formPeer->Window()->raise();
            formPeer->Window()->activateWindow();
        }
    }
}

void TScreenCore::ScreenCursorChanged(TCursor cursor) {
    // Over every control, at once (the work that follows may run without events).
    Qt::CursorShape shape;
    // ToQtCursor reports whether the cursor needs an override, and which shape. This code pushes
    // onto Qt's override stack only when that stack is empty, so it adds at most one level.
    const bool override = ToQtCursor(cursor, shape);
    if (override && !QGuiApplication::overrideCursor()) QGuiApplication::setOverrideCursor(shape);
    else if (override && QGuiApplication::overrideCursor()->shape() != shape) QGuiApplication::changeOverrideCursor(shape);
    else if (!override && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TScreenCore::SyncMenu() {
    TMenu* menu = TMenu::OpenMenu();
    TMenuItem* level = menu ? menu->OpenItem() : nullptr;
    // With no open menu, or no open level, the popup closes.
    if (!level) {
        menuPopup_->Close();
        return;
    }
    // The same level is refreshed in place and keeps its position on the screen.
    if (menuPopup_->Identity() == level) {
        menuPopup_->Refresh();
        return;
    }
    // Where the level opens: beside its item in the level shown so far, under its
    // item in a main menu's bar, or at the popup menu's point.
    QPoint at = QCursor::pos();
    // A submenu of the level already shown opens at the top-right corner of its item's row.
    if (menuPopup_->Identity() == level->Parent() && level->Parent()) {
        at = menuPopup_->RowRectOnScreen(level->MenuIndex()).topRight();
    } else if (dynamic_cast<TMainMenu*>(menu) && level->Parent() == menu->Items()) {
        for (auto& [control, peer] : peers_)
            if (auto* formPeer = dynamic_cast<TFormPeer*>(peer.get()); formPeer && formPeer->Form().Menu() == menu) {
                const QRect r = formPeer->MenuItemRectOnScreen(level);
                if (!r.isNull()) at = r.bottomLeft() + QPoint(0, 1);
            }
    } else if (auto* popup = dynamic_cast<TPopupMenu*>(menu)) {
        // The model's callers give the point in the coordinates of the control's parent.
        auto* component = dynamic_cast<TControl*>(popup->PopupComponent());
        TPeer* peer = component ? PeerOf(component) : nullptr;
        // The popup point is mapped from the coordinates of the component's parent widget to the
        // screen.
        if (peer && peer->Widget()->parentWidget())
            at = peer->Widget()->parentWidget()->mapToGlobal(QPoint(popup->PopupPoint().X, popup->PopupPoint().Y));
    }
    menuPopup_->Open(MakeMenuSource(*this, *menu, *level), at);
}

void TScreenCore::Deliver(TComponent* subject, std::function<void()> action) {
    if (!syncing_) {
        // TDispatch raises dispatching_ for the duration, which holds off DeleteRetired while the
        // action runs.
        const TDispatch dispatch(dispatching_);
        DeliverInput(action);
        Sync();
        return;
    }
    auto alive = std::make_shared<TComponentRef>(subject);
    // The queued call checks the shared reference when it runs and drops the action if the subject
    // has been freed by then.
    QTimer::singleShot(0, this, [this, alive, action = std::move(action)] {
        if (!*alive) return;
        const TDispatch dispatch(dispatching_);
        DeliverInput(action);
        Sync();
    });
}

void TScreenCore::Retire(QWidget* widget) {
    // The widget is hidden at once, but its deletion waits. The QPointer becomes null if a parent
    // deletes the widget first.
    widget->hide();
    retired_.emplace_back(widget);
}

void TScreenCore::DeleteRetired() {
    // Deletion happens only at depth 0, because a widget deleted while one of its own events is
    // being handled would be freed under its handler.
    if (dispatching_ > 0 || retired_.empty()) return;
    // A parent may come before its children: their pointers are null by then.
    const auto retired = std::move(retired_);
    retired_.clear();
    for (const QPointer<QWidget>& widget : retired) delete widget.data();
}

// ---- the event loop ----

void TScreenCore::Turn() {
    Application()->ProcessMessages();
    Sync();
    DeleteRetired();
}

// The screen is synced and cleaned up before blocking, so it shows the current state while the
// loop waits; the 20 ms clock timer wakes the wait.
void TScreenCore::WaitOnce() {
    Sync();
    DeleteRetired();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// With ms 0 the loop runs one Turn, takes the pending events, finds 0 >= 0 and stops, and then
// ends with a final Turn.
void TScreenCore::ProcessEvents(int ms) {
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        Turn();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (elapsed.elapsed() >= ms) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    Turn();
}

void TScreenCore::AdvanceClock() {
    // If the timer fires 65 ms after the last advance, the model moves on by 65 in one step; a
    // step of zero or less is skipped.
    const qint64 now = clock_.elapsed();
    const qint64 step = now - clockShown_;
    clockShown_ = now;
    if (step <= 0) return;
    const TDispatch dispatch(dispatching_);
    DeliverInput([step] { Application()->AdvanceTime(step); });
    // A Sync runs only when the model reported changes during the advance.
    if (changed_) Sync();
}

// ---- input ----

bool TScreenCore::IsOurs(const QObject* object) const {
    // Ownership is decided by the top-level window: a registered peer window or one of the two
    // popups.
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget) return false;
    const QWidget* window = widget->window();
    return widgets_.contains(window) || window == menuPopup_.get() || window == comboPopup_.get();
}

TCustomForm* TScreenCore::FormOfWindow(const QWidget* window) const {
    // The popups belong to no form, so their keys go to the active form.
    if (window == menuPopup_.get() || window == comboPopup_.get()) return ::Screen()->ActiveForm();
    TPeer* peer = widgets_.value(window);
    return peer ? dynamic_cast<TCustomForm*>(&peer->Control()) : nullptr;
}

bool TScreenCore::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Every key is the model's: Qt's own shortcuts (mnemonics) never fire.
            if (!IsOurs(watched)) return false;
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing
            // a shortcut.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (!IsOurs(watched)) return false;
            const TDispatch dispatch(dispatching_);
            RouteKey(static_cast<QKeyEvent&>(*event), static_cast<QWidget*>(watched));
            // The key is swallowed whatever the model did with it, so no Qt widget sees it.
            return true;
        }
        case QEvent::InputMethod: {
            if (!IsOurs(watched)) return false;
            const TDispatch dispatch(dispatching_);
            // Only committed text is routed; pre-edit text is not.
            RouteText(static_cast<QInputMethodEvent&>(*event).commitString(), static_cast<QWidget*>(watched));
            event->accept();
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Widgets marked by SetOwnInput, and events for non-widgets, are left to Qt.
            if (!widget || widget->property(kOwnInput).toBool()) return false;
            TPeer* peer = PeerOfWidget(widget);
            if (!peer) return false;
            const TDispatch dispatch(dispatching_);
            RouteMouse(static_cast<QMouseEvent&>(*event), *peer);
            return true;
        }
        case QEvent::Wheel: {
            auto* widget = qobject_cast<QWidget*>(watched);
            TPeer* peer = widget ? PeerOfWidget(widget) : nullptr;
            if (!peer) return false;
            // 120 angle units make one step: a delta of 240 gives 2, -120 gives -1, and 60 gives
            // 0, which goes to Qt.
            const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
            const TDispatch dispatch(dispatching_);
            // A wheel event the peer does not take goes on to Qt.
            if (steps == 0 || !peer->Wheel(steps)) return false;
            Sync();
            return true;
        }
        case QEvent::ToolTip: {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (!widget || !PeerOfWidget(widget)) return false;
            ShowHint(widget, event);
            return true;
        }
        case QEvent::ContextMenu:
            // The right button's release opens the model's popup menu (ContextClick).
            return qobject_cast<QWidget*>(watched) && PeerOfWidget(static_cast<QWidget*>(watched));
        default: return false;
    }
}

void TScreenCore::RouteKey(QKeyEvent& event, QWidget* receiver) {
    TCustomForm* form = FormOfWindow(receiver->window());
    if (!form) return;
    // alive tracks the form through handlers that may free it.
    const TComponentRef alive(form);
    const uint16_t key = ToVirtualKey(event.key(), event.modifiers());
    TShiftState shift = ToShiftState(event.modifiers());
    // Qt reports Shift+Tab as Backtab, so Shift is added for the model to see.
    if (event.key() == Qt::Key_Backtab) shift.Include(TShiftStateItem::ssShift);
    if (event.type() == QEvent::KeyPress) {
        // A key with no virtual key code (0) skips KeyDown and counts as not consumed.
        const bool consumed = key != 0 && KeyDown(*form, key, shift);
        QString text = event.text();
        if (event.key() == Qt::Key_Backtab && text.isEmpty()) text = QStringLiteral("\t");
        // As on the toolkit's home system: a consumed shortcut or dialog key types
        // nothing, and neither does a key with Ctrl or Alt.
        if (!consumed && !shift.Contains(TShiftStateItem::ssCtrl) && !shift.Contains(TShiftStateItem::ssAlt))
            for (char32_t c : text.toUcs4()) {
                // Typing stops once an earlier character has freed or hidden the form.
                if (!alive || !form->Showing()) break;
                if (Typed(c)) KeyPress(*form, c);
            }
    } else if (!event.isAutoRepeat() && key != 0 && alive && form->Showing()) {
        KeyUp(*form, key, shift);
    }
    // The Sync runs even when the form is gone, so its peers follow the model.
    Sync();
}

void TScreenCore::RouteText(const QString& text, QWidget* receiver) {
    TCustomForm* form = FormOfWindow(receiver->window());
    if (!form) return;
    const TComponentRef alive(form);
    for (char32_t c : text.toUcs4()) {
        if (!alive || !form->Showing()) break;
        if (Typed(c)) KeyPress(*form, c);
    }
    Sync();
}

void TScreenCore::RouteMouse(QMouseEvent& event, TPeer& peer) {
    TControl& control = peer.Control();
    const TComponentRef alive(&control);
    // The position is mapped through screen coordinates into the peer's own widget, which may be
    // an ancestor of the widget that received the event.
    const QPoint at = peer.Widget()->mapFromGlobal(event.globalPosition().toPoint());
    const TShiftState shift = ToShiftState(event.buttons(), event.modifiers());
    // The model's handlers may free the control, and with it the peer.
    auto stillThere = [&] { return alive && PeerOf(&control) == &peer; };
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            if (event.button() == Qt::LeftButton) {
                pressed_.Reset(&control);
                pressIsDouble_ = false;
                MouseDown(control, TMouseButton::mbLeft, at.x(), at.y(), shift);
                if (stillThere()) peer.AfterLeftPress(at, event.modifiers());
            } else if (event.button() == Qt::MiddleButton) {
                MouseDown(control, TMouseButton::mbMiddle, at.x(), at.y(), shift);
            }
            break;
        case QEvent::MouseButtonDblClick:
            if (event.button() == Qt::LeftButton) {
                pressed_.Reset(&control);
                pressIsDouble_ = true;
                DoubleClick(control, at.x(), at.y());
            }
            break;
        case QEvent::MouseMove:
            MouseMove(control, at.x(), at.y(), shift);
            // Dragging applies only to a single (not double) left press that went down on this
            // same control.
            if (event.buttons().testFlag(Qt::LeftButton) && pressed_.Get() == &control && !pressIsDouble_ &&
                stillThere())
                peer.AfterLeftDrag(at);
            // Moves that changed nothing return without a Sync.
            if (!changed_) return;
            break;
        case QEvent::MouseButtonRelease:
            if (event.button() == Qt::LeftButton) {
                // It counts as a click only if the press went down on this control and was not a
                // double click.
                const bool clicked = pressed_.Get() == &control && !pressIsDouble_;
                const bool wasDouble = pressIsDouble_;
                pressed_.Reset(nullptr);
                pressIsDouble_ = false;
                // A double click already ended with its own button-up.
                if (wasDouble) break;
                // The bounds are half-open: with Width 80, x = 79 is inside and x = 80 is outside.
                const bool inside = at.x() >= 0 && at.y() >= 0 && at.x() < control.Width() && at.y() < control.Height();
                if (clicked && inside && peer.ClicksOnRelease())
                    ReleaseClick(control, at.x(), at.y(), shift);
                else
                    MouseUp(control, TMouseButton::mbLeft, at.x(), at.y(), shift);
            } else if (event.button() == Qt::RightButton) {
                // A right button release gives only a ContextClick, with no MouseUp.
                ContextClick(control, at.x(), at.y());
            } else {
                MouseUp(control, ToMouseButton(event.button()), at.x(), at.y(), shift);
            }
            break;
        default: break;
    }
    Sync();
}

void TScreenCore::ShowHint(QWidget* receiver, QEvent* event) {
    // eventFilter calls this only after PeerOfWidget found a peer.
    const TControl& control = PeerOfWidget(receiver)->Control();
    const std::string& hint = control.Hint();
    if (!Application()->ShowHint() || !control.ShowHint() || hint.empty()) {
        QToolTip::hideText();
        event->ignore();
        return;
    }
    // The short hint: the part before "|".
    const std::string shortHint = hint.substr(0, hint.find('|'));
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, ToQColor(Application()->HintColor()));
    palette.setColor(QPalette::ToolTipText, ToQColor(clInfoText));
    // The palette and font are global to QToolTip and are set again before each hint.
    QToolTip::setPalette(palette);
    QToolTip::setFont(ToQFont(*::Screen()->HintFont()));
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), ToQString(shortHint), receiver);
}
