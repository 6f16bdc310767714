#pragma once
// What the shell needs from a screen: serving input until the shell is done,
// a driver that acts between events (the script), pauses, and screenshots.
//
// The model stays the source of truth: a screen hands its input to the model's
// input road (platform/vcl/Input.h) and runs modal windows by serving input
// while they wait (TApplication's input source). The headless screen has no
// input of its own: its only input is the driver. The Qt screen
// (QtShellScreen.h) has the user's too.
#include <functional>
#include <memory>
#include <string>

class TCustomForm;

class IShellScreen {
public:
    virtual ~IShellScreen() = default;

    // Acts between events: `waiting` is the modal window that waits for input,
    // or nullptr outside modal runs. Returns false when it has nothing left to
    // do. The screen calls it whenever it has no event of its own to serve.
    using TDriver = std::function<bool(TCustomForm* waiting)>;
    virtual void SetDriver(TDriver driver) = 0;

    // Serves input (and the driver) until `done` returns true, or until there is
    // nothing left to serve: no event and a driver that has nothing left to do.
    virtual void Serve(const std::function<bool()>& done) = 0;

    // Lets the event loop run for `milliseconds` (timers fire).
    virtual void Pause(int milliseconds) = 0;

    // Writes a PNG image of the window as it shows now. Raises Exception when it cannot.
    virtual void Screenshot(TCustomForm& window, const std::string& pngFile) = 0;
};

enum class TScreenKind {
    Model,       // the component model alone: no display, no pixels, time passes only when asked
    Offscreen,   // Qt without a display: pixels for screenshots
    Display,     // Qt on the display: the user's input
};

// The screen to run with: the model alone for a headless run, Qt's offscreen
// platform for a headless run that takes a screenshot, else the display.
TScreenKind ScreenKindFor(bool headless, bool screenshot);

// A screen of that kind. Returns nullptr with `error` set when this build has
// none of that kind (built without the Qt screen) or the display cannot be
// reached (the error says why and how to get one).
std::unique_ptr<IShellScreen> CreateScreen(TScreenKind kind, std::string& error);
