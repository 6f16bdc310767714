/*
 * Runs the shell's event loop without a display: a driver supplies input and answers modal
 * windows, and time advances only on request.
 */
#include "shell/kestrin/HeadlessScreen.h"

THeadlessScreen::THeadlessScreen() {
    // The driver first; what it leaves goes to the input source there was (a test's answerer).
    previous_ = Application()->SetInputSource([this](TCustomForm* waiting) {
        return (driver_ && driver_(waiting)) || (previous_ && previous_(waiting));
    });
}

THeadlessScreen::~THeadlessScreen() { Application()->SetInputSource(std::move(previous_)); }

void THeadlessScreen::Serve(const std::function<bool()>& done) {
    while (!done()) {
        if (Application()->HandleMessage()) continue;
        // With no message pending, the driver gets a turn with no window. When there is no driver
        // or it declines, Serve returns even though done is still false.
        if (!driver_ || !driver_(nullptr)) return;
    }
}

void THeadlessScreen::Pause(int milliseconds) {
    Application()->ProcessMessages();
    Application()->AdvanceTime(milliseconds);
}

void THeadlessScreen::Screenshot(TCustomForm&, const std::string& pngFile) {
    throw Exception("Cannot write " + pngFile + ": the headless screen has no pixels");
}
