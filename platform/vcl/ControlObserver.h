#pragma once
// `TControlObserver`: how a screen keeps the windows that show the model (its
// peers) in step with the model, without the model knowing any toolkit.
//
// The model stays the source of truth. The observer is only told *that* something
// changed; it reads what it needs from the model later, once the current event is
// over (a screen reconciles its peers with the model after each event). So the
// calls carry no values, and the same change may be reported more than once.
//
// Rules for an observer:
//   - At most one is installed (the screen); without one nothing is reported.
//   - Calls arrive synchronously from inside model code, possibly in the middle of
//     a change or of a destructor: an observer records and schedules, and never
//     calls back into the model from inside a call.
//   - ControlDestroying arrives while the control's derived parts are already gone:
//     only its address may be used (to forget what belongs to it). Children are
//     reported before their parent.
#include "platform/classes/IntegerConsts.h"

class TControl;
class TCustomForm;
class TMenu;

class TControlObserver {
public:
    virtual ~TControlObserver() = default;
    // Something a control shows changed: it was invalidated (text, bounds,
    // visibility, enabling, colour, font or any state its painting depends on), or
    // a child control was added to it or removed from it.
    virtual void ControlChanged(TControl& control) = 0;
    // The control is being destroyed (see above).
    virtual void ControlDestroying(TControl& control) = 0;
    // A form was shown or hidden.
    virtual void FormVisibilityChanged(TCustomForm& form) = 0;
    // The focused control of a form changed (ActiveControl).
    virtual void FocusChanged(TCustomForm& form) = 0;
    // A menu opened, closed, or moved its selection (see TMenu::OpenMenu). Also
    // reported while a menu that is open is being destroyed.
    virtual void MenuChanged(TMenu& menu) = 0;
    // The screen's cursor (TScreen::Cursor) changed. A screen shows it at once:
    // the program sets the hourglass before work that runs without events.
    virtual void ScreenCursorChanged(TCursor cursor) = 0;
};

// Installs the observer (nullptr removes it) and returns the one installed before.
TControlObserver* SetControlObserver(TControlObserver* observer) noexcept;
// The installed observer, or nullptr.
TControlObserver* ControlObserver() noexcept;
