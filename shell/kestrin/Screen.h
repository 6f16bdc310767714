#pragma once
// What the shell needs from a screen: serving input until the shell is done,
// a driver that acts between events (the script), pauses, and screenshots.
//
// The model stays the source of truth: a screen hands its input to the model's
// input road (platform/vcl/Input.h) and runs modal windows by serving input
// while they wait (TApplication's input source). The headless screen has no
// input of its own: its only input is the driver.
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

    // Whether the screen has pixels to take screenshots of.
    virtual bool CanScreenshot() const = 0;
    // Writes a PNG image of the window as it shows now. Raises Exception when it cannot.
    virtual void Screenshot(TCustomForm& window, const std::string& pngFile) = 0;
};

// The screen this build offers: headless (the model alone) when `headless`,
// else a real screen. Returns nullptr with `error` set when this build has none
// of that kind.
std::unique_ptr<IShellScreen> CreateScreen(bool headless, std::string& error);
