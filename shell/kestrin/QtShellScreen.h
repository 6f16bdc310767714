#pragma once
// The shell's screen on Qt (platform/qt): the window shows on the display, or
// on Qt's offscreen platform where there is none to show it on (screenshots of
// a headless run). The screen serves the user's input and the model's messages
// and timers (on real time); the driver (a script) acts whenever the events
// that are pending have run.
//
// Modal runs wait for input here too: the driver comes first; once it has
// nothing left to do, the screen's own input source (the user at the display)
// answers. Offscreen nobody could answer, so a modal window waiting there ends
// its run for lack of input, as on the headless screen.
#include "platform/qt/QtScreen.h"
#include "platform/vcl/Application.h"
#include "shell/kestrin/Screen.h"

class TQtShellScreen : public IShellScreen {
public:
    // Starts Qt; raises EScreenError when the display cannot be reached (the
    // message says why and what to do).
    explicit TQtShellScreen(TQtScreen::TMode mode);
    ~TQtShellScreen() override;
    TQtShellScreen(const TQtShellScreen&) = delete;
    TQtShellScreen& operator=(const TQtShellScreen&) = delete;

    void SetDriver(TDriver driver) override { driver_ = std::move(driver); }
    // Without a driver it serves the user's input until `done`.
    void Serve(const std::function<bool()>& done) override;
    void Pause(int milliseconds) override { screen_.ProcessEvents(milliseconds); }
    // Raises EScreenError when the window is not showing or the file cannot be written.
    void Screenshot(TCustomForm& window, const std::string& pngFile) override;

private:
    bool Input(TCustomForm* waiting);

    TQtScreen::TMode mode_;
    TQtScreen screen_;
    TDriver driver_;
    TApplication::TInputSource screenInput_;
};
