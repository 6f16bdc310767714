#pragma once
// The screen's internals: the control observer, the peers of the shown forms,
// their reconciliation with the model, and the road from Qt's input to the
// model's. Internal to platform/qt; the public face is QtScreen.h.
//
// Reconciliation (Sync): after every piece of input and whenever the model
// reports a change, every visible top-level form is walked: peers are made for
// controls that have none (by class, see Peer.h), dropped for controls that left
// the form, and brought in line with their controls; then the open menu and drop-
// down lists and the keyboard focus follow the model. Sync reads the model and
// never changes it.
//
// Input: an application-wide event filter takes every key, mouse and close event
// meant for a peer or a form's window before Qt's widgets see it and hands it to
// the model's input road (platform/vcl/Input.h): keys go to the form of the window
// (menu shortcuts, dialog keys, key preview and the focused control decide), so a
// key a handler swallows never reaches a Qt widget. Qt's own shortcuts (button
// mnemonics) are switched off for the same reason.
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "platform/classes/ComponentRef.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ControlObserver.h"

class QKeyEvent;
class QMouseEvent;
class QWidget;
class TPeer;
class TPopupList;
class TCustomComboBox;

class TScreenCore final : public QObject, public TControlObserver {
public:
    TScreenCore();
    ~TScreenCore() override;

    // --- TControlObserver ---
    void ControlChanged(TControl& control) override;
    void ControlDestroying(TControl& control) override;
    void FormVisibilityChanged(TCustomForm& form) override;
    void FocusChanged(TCustomForm& form) override;
    void MenuChanged(TMenu& menu) override;
    void ScreenCursorChanged(TCursor cursor) override;

    // The peer of a control, or nullptr (not shown, or gone).
    TPeer* PeerOf(const TControl* control) const;
    // The peer a widget belongs to (the widget itself or the nearest parent that
    // is a peer's), or nullptr.
    TPeer* PeerOfWidget(const QWidget* widget) const;
    // Makes the widget known as part of a peer (a form's window and client).
    void RegisterWidget(QWidget* widget, TPeer* peer);
    // Marks a widget that takes its own mouse input (a menu bar): the filter leaves it alone.
    void SetOwnInput(QWidget* widget);

    // Reconciles the peers with the model now (see above).
    void Sync();
    // Asks for a Sync once the current event is over.
    void ScheduleSync();
    // Runs a user's action on the model (DeliverInput), then Sync. An action asked
    // for while a Sync runs (a window event Qt sends from inside it) waits until the
    // Sync is over, and is dropped when `subject` is gone by then.
    void Deliver(TComponent* subject, std::function<void()> action);

    // The list that shows an open menu, and the one that shows a dropped-down combo box.
    TPopupList& MenuPopup() const { return *menuPopup_; }
    TPopupList& ComboPopup() const { return *comboPopup_; }

    // Processes Qt's events and the model's messages and timers for `ms`
    // milliseconds (0: what is pending now).
    void ProcessEvents(int ms);
    // One turn of the loop: posted messages, Sync, and widgets of peers that went.
    void Turn();
    // One turn of waiting: the model's modal runs ask for input through this.
    void WaitOnce();

    // Hides the widget of a peer that went and deletes it once no Qt event is being
    // handled: the widget may be the one whose event freed its control (a click on
    // a button that frees its window), with the modal run of a dialog in between.
    void Retire(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SyncForm(TCustomForm& form, bool repaint);
    void SyncFloating(TControl& control, bool repaint);
    void SyncChildren(TPeer& parent, bool repaint);
    void SyncFocus();
    void SyncMenu();
    void Restack(TPeer& parent);
    void DestroyPeer(TPeer* peer);
    bool IsOurs(const QObject* object) const;
    TCustomForm* FormOfWindow(const QWidget* window) const;
    void RouteKey(QKeyEvent& event, QWidget* receiver);
    void RouteText(const QString& text, QWidget* receiver);
    void RouteMouse(QMouseEvent& event, TPeer& peer);
    bool RouteClose(QWidget* receiver);
    void ShowHint(QWidget* receiver, QEvent* event);
    void AdvanceClock();
    void DeleteRetired();
    // Counts the Qt events being handled that went into the model.
    struct TDispatch {
        explicit TDispatch(int& depth) : depth_(depth) { ++depth_; }
        ~TDispatch() { --depth_; }
        int& depth_;
    };
    int dispatching_ = 0;
    std::vector<QPointer<QWidget>> retired_;

    std::unordered_map<const TControl*, std::unique_ptr<TPeer>> peers_;
    // Hint windows without a parent: they show on their own, at screen coordinates.
    std::unordered_set<TControl*> floating_;
    QHash<const QWidget*, TPeer*> widgets_;
    std::unique_ptr<TPopupList> menuPopup_;
    std::unique_ptr<TPopupList> comboPopup_;
    TControlObserver* previousObserver_ = nullptr;
    TApplication::TInputSource previousSource_;
    bool syncing_ = false;
    bool syncAgain_ = false;
    bool syncScheduled_ = false;
    bool changed_ = true;
    TCustomForm* lastActiveForm_ = nullptr;
    // The press of the left button: the control it went down on, until release.
    TComponentRef pressed_;
    bool pressIsDouble_ = false;
    QTimer clockTimer_;
    QElapsedTimer clock_;
    qint64 clockShown_ = 0;
};
