#include "shell/kestrin/QtShellScreen.h"

namespace {
// How long one turn of serving the user waits for events (the model's clock
// wakes the loop more often than that anyway).
constexpr int kServeTurn = 50;
}  // namespace

TQtShellScreen::TQtShellScreen(TQtScreen::TMode mode) : mode_(mode), screen_(mode) {
    screenInput_ = Application()->SetInputSource([this](TCustomForm* waiting) { return Input(waiting); });
}

TQtShellScreen::~TQtShellScreen() { Application()->SetInputSource(std::move(screenInput_)); }

bool TQtShellScreen::Input(TCustomForm* waiting) {
    if (driver_) {
        // What the last action changed shows before the next one runs.
        screen_.ProcessEvents();
        if (driver_(waiting)) return true;
    }
    return mode_ == TQtScreen::TMode::Display && screenInput_ && screenInput_(waiting);
}

void TQtShellScreen::Serve(const std::function<bool()>& done) {
    for (;;) {
        screen_.ProcessEvents(driver_ ? 0 : kServeTurn);
        if (done()) return;
        if (driver_ && !driver_(nullptr)) return;
    }
}

void TQtShellScreen::Screenshot(TCustomForm& window, const std::string& pngFile) { screen_.GrabPng(window, pngFile); }
