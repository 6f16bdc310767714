#pragma once
// `TQtScreen`: the component model on a real screen, with Qt6 Widgets. While a
// screen runs, every form that is shown gets a window, and every control on it a
// Qt widget (its peer) that shows it: edits, buttons, check boxes and combo boxes
// with Qt's look, and everything that paints itself (grids, panels, tabs, status
// bars, tool and speed buttons, owner-drawn items) through its own paint routine
// on a QPainter. Keys, clicks, focus and close requests on those windows go to the
// model's input road (platform/vcl/Input.h); the model stays the source of truth.
// The model's modal runs wait for input in Qt's event loop, and its timers run on
// real time.
//
// This header needs no Qt: the shell can drive a screen without Qt's headers.
// One screen at a time; it starts Qt unless the program already did.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Exception.h"

class QWidget;
class TControl;
class TCustomForm;

VELMORA_DECLARE_EXCEPTION(EScreenError, Exception);

class TQtScreen {
public:
    enum class TMode {
        Display,     // the real display ($DISPLAY, or the platform QT_QPA_PLATFORM names)
        Offscreen,   // Qt's offscreen platform: no display needed (tests, screenshots)
    };

    // Starts Qt on the display (or offscreen) with the CJK font, the classic grey
    // colour scheme and a private 0700 XDG_RUNTIME_DIR when the environment has
    // none. Raises EScreenError when no display can be reached (the message says
    // why and what to do) or when a screen is already running.
    explicit TQtScreen(TMode mode);
    // Closes every window; the forms themselves stay (they belong to the model).
    ~TQtScreen();
    TQtScreen(const TQtScreen&) = delete;
    TQtScreen& operator=(const TQtScreen&) = delete;

    // Whether a display can be reached; when not, `reason` tells why.
    static bool DisplayAvailable(std::string* reason = nullptr);

    // Shows a form (the model's Show) and brings its window up.
    void Show(TCustomForm& form);
    // Runs the event loop until the form closes (is hidden or freed; a form that
    // is not showing has closed). With `step`, step() runs whenever the events that
    // are pending have run (one action of a script at a time); the loop also ends
    // when it returns false. Returns true when the form closed. An error that
    // escapes step() ends the loop and reaches the caller.
    bool Run(TCustomForm& form, const std::function<bool()>& step = {});
    // Lets the event loop run for `ms` milliseconds (0: what is pending now),
    // posted messages and due timers included, and brings the windows up to date.
    void ProcessEvents(int ms = 0);
    // Writes a PNG of the form's window (menu bar and client area, without the
    // window manager's frame). Raises EScreenError when the form is not showing or
    // the file cannot be written.
    void GrabPng(TCustomForm& form, const std::string& path);

    // The Qt widget that shows a control (a form's client area), and a form's
    // window; nullptr when there is none (not shown, or gone). For tests and tools.
    QWidget* WidgetOf(const TControl& control) const;
    QWidget* WindowOf(const TCustomForm& form) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};
