/*
 * Picks and builds the shell's screen. The run's flags choose a kind, and the kind chooses between
 * the headless model screen and, in builds with the Qt screen, a Qt screen on the display or
 * offscreen. A screen that cannot be made comes back as nullptr, with a message in `error` that
 * tells the user how to run instead.
 */
#include "shell/kestrin/Screen.h"

#include "shell/kestrin/HeadlessScreen.h"
#ifdef KESTRIN_QT_SCREEN
#include "shell/kestrin/QtShellScreen.h"
#endif

// Only a headless run splits further: a screenshot needs Qt's pixels, while a plain headless run
// needs the model alone.
TScreenKind ScreenKindFor(bool headless, bool screenshot) {
    if (!headless) return TScreenKind::Display;
    return screenshot ? TScreenKind::Offscreen : TScreenKind::Model;
}

std::unique_ptr<IShellScreen> CreateScreen(TScreenKind kind, std::string& error) {
    if (kind == TScreenKind::Model) return std::make_unique<THeadlessScreen>();
#ifdef KESTRIN_QT_SCREEN
    try {
        return std::make_unique<TQtShellScreen>(kind == TScreenKind::Offscreen ? TQtScreen::TMode::Offscreen
                                                                                 : TQtScreen::TMode::Display);
    } catch (const EScreenError& e) {
        // The Qt screen's own reason comes first, then the two ways to run without a display.
        error = e.Message() + " Without a display: kestrin --headless --script FILE (or --screenshot FILE.png); on a "
                              "virtual one: xvfb-run -a kestrin ...";
        return nullptr;
    }
#else
    error = kind == TScreenKind::Offscreen
                ? "this build takes no screenshots (it was built without the Qt screen: configure with -DVELMORA_QT=ON)"
                : "this build has no screen (it was built without the Qt screen: configure with -DVELMORA_QT=ON); "
                  "run with --headless --script FILE";
    return nullptr;
#endif
}
