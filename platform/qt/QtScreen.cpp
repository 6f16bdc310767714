/*
 * Brings up the Qt application under which the model's forms are shown, and drives its event loop.
 * The constructor checks that a display can be reached, gives Qt a private runtime folder when
 * needed, creates the application unless one exists, applies the Fusion style with the classic
 * palette and the model's default font, and only then creates the TScreenCore that maps controls
 * to peers. A file-level pointer allows one screen at a time, and the destructor tears down in
 * reverse, the core before the application. Run and ProcessEvents alternate Qt's event processing
 * with the core's Turn so model changes reach the widgets.
 */
#include "platform/qt/QtScreen.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QStyleFactory>

#include "platform/classes/ComponentRef.h"
#include "platform/qt/FormPeer.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/ScreenCore.h"

namespace {
// The screen now running, or nullptr; set at the end of the constructor, so a construction that
// throws leaves none.
TQtScreen* running = nullptr;

// Connects to a local X server's socket: ":N", ":N.S" or "unix:N".
bool LocalXServerReachable(const std::string& display) {
    // ":1.0" gives an empty host and number "1", so the socket path ends in X1; for ":1" the
    // missing dot makes the length wrap, and substr takes the rest.
    const auto colon = display.find(':');
    const std::string host = display.substr(0, colon);
    if (!host.empty() && host != "unix") return true;   // a remote display: left to Qt
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    // A non-numeric display number names no socket and reports no server.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::string path = "/tmp/.X11-unix/X" + number;
    // Each address form gets its own socket, closed before the next attempt or the return.
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The abstract name (a leading NUL byte) first, as X clients do.
        const size_t offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.c_str(), path.size());
        // The length counts the leading NUL of the abstract name, since an abstract name is not
        // NUL-terminated and its length must be exact.
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0;
        close(fd);
        if (ok) return true;
    }
    return false;
}

bool PrivateDirectory(const char* path) {
    struct stat s {};
    // Null, empty, missing, non-directory, another user's folder, or any mode other than 0700 all
    // fail, and the caller then makes its own folder.
    return path && *path && stat(path, &s) == 0 && S_ISDIR(s.st_mode) && s.st_uid == getuid() &&
           (s.st_mode & 0777) == 0700;
}

QPalette ClassicPalette() {
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        TColor color;
    } roles[] = {
        {QPalette::Window, clBtnFace},     {QPalette::WindowText, clWindowText}, {QPalette::Base, clWindow},
        {QPalette::AlternateBase, clBtnFace}, {QPalette::Text, clWindowText},  {QPalette::Button, clBtnFace},
        {QPalette::ButtonText, clBtnText}, {QPalette::Highlight, clHighlight}, {QPalette::HighlightedText, clHighlightText},
        {QPalette::ToolTipBase, clInfoBk}, {QPalette::ToolTipText, clInfoText}, {QPalette::Light, clBtnHighlight},
        {QPalette::Midlight, cl3DLight},   {QPalette::Mid, clBtnShadow},        {QPalette::Dark, clBtnShadow},
        {QPalette::Shadow, cl3DDkShadow},  {QPalette::PlaceholderText, clGrayText},
    };
    // Each role takes its model system colour through ToQColor, so the palette follows the classic
    // scheme.
    for (const auto& r : roles) p.setColor(r.role, ToQColor(r.color));
    // Disabled text in all three text roles is drawn grey.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, ToQColor(clGrayText));
    return p;
}
}  // namespace

struct TQtScreen::TImpl {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TScreenCore> core;
    std::string runtimeDir;   // made here, removed at the end
    std::function<void()> previousBeep;

    // nullptr when the form has no peer or its peer is not a form peer.
    TFormPeer* FormPeer(const TCustomForm& form) const { return dynamic_cast<TFormPeer*>(core->PeerOf(&form)); }
};

TQtScreen::TQtScreen(TMode mode) : impl_(std::make_unique<TImpl>()) {
    // Checked first, before any environment change.
    if (running) throw EScreenError("A screen is already running");
    // When the program already made a QApplication, its platform and environment are used as they
    // are, and only the style settings below are applied.
    if (!QApplication::instance()) {
        if (mode == TMode::Offscreen) {
            // Set before the QApplication is made, as Qt reads the platform at that point.
            qputenv("QT_QPA_PLATFORM", "offscreen");
        } else if (std::string reason; !DisplayAvailable(&reason)) {
            throw EScreenError(reason);
        }
        // Qt wants a private runtime folder; tests and services often have none.
        if (!PrivateDirectory(std::getenv("XDG_RUNTIME_DIR"))) {
            char dir[] = "/tmp/velmora-runtime-XXXXXX";
            // If the folder cannot be made, XDG_RUNTIME_DIR is left as it was.
            if (mkdtemp(dir)) {
                impl_->runtimeDir = dir;
                setenv("XDG_RUNTIME_DIR", dir, 1);
            }
        }
        // Static because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "velmora";
        static char* argv[] = {name, nullptr};
        impl_->app = std::make_unique<QApplication>(argc, argv);
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(ClassicPalette());
    QApplication::setFont(ToQFont(TFont()));
    QApplication::setQuitOnLastWindowClosed(false);
    // The model's screen size follows the primary screen when there is one.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ::Screen()->SetSize(screen->geometry().width(), screen->geometry().height());
    impl_->previousBeep = Application()->OnBeep;
    // A beep handler the program already set is kept; the previous one is restored on destruction.
    if (!Application()->OnBeep) Application()->OnBeep = [] { QApplication::beep(); };
    // Made last, once the application and its settings exist.
    impl_->core = std::make_unique<TScreenCore>();
    running = this;
}

TQtScreen::~TQtScreen() {
    // The core and its widgets go before the application they belong to.
    impl_->core.reset();
    Application()->OnBeep = impl_->previousBeep;
    impl_->app.reset();
    // rmdir removes the folder only when empty; app is null when the program made its own
    // QApplication, so that one stays.
    if (!impl_->runtimeDir.empty()) rmdir(impl_->runtimeDir.c_str());
    running = nullptr;
}

bool TQtScreen::DisplayAvailable(std::string* reason) {
    auto fail = [reason](const std::string& why) {
        if (reason) *reason = why;
        return false;
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // Any platform other than xcb is left to Qt and counted as available.
    if (platform && *platform && std::strcmp(platform, "xcb") != 0) return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return fail("No display: the environment variable DISPLAY is not set. Start the program in a desktop "
                    "session, or on a virtual display (for example: Xvfb :99 & export DISPLAY=:99).");
    if (!LocalXServerReachable(display))
        return fail(std::string("No display: no X server answers on DISPLAY=") + display +
                    ". Start one (for example: Xvfb " + display + " &) or set DISPLAY to a running one.");
    return true;
}

void TQtScreen::Show(TCustomForm& form) {
    form.Show();
    ProcessEvents();
}

bool TQtScreen::Run(TCustomForm& form, const std::function<bool()>& step) {
    const TComponentRef alive(&form);
    // A freed form (the reference cleared) or a hidden one counts as closed.
    auto closed = [&] { return !alive || !form.Visible(); };
    for (;;) {
        // Turn runs before each check, so the model's changes reach the screen before the loop may
        // end.
        impl_->core->Turn();
        if (closed()) return true;
        if (step) {
            // With a step, pending events run without waiting, so step() runs as soon as the queue
            // is empty.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            impl_->core->Turn();
            if (closed()) return true;
            // Returns true only when step() ended the loop after the form had closed.
            if (!step()) return closed();
            continue;
        }
        // Without a step the loop blocks until Qt has an event.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TQtScreen::ProcessEvents(int ms) { impl_->core->ProcessEvents(ms); }

void TQtScreen::GrabPng(TCustomForm& form, const std::string& path) {
    // Events run first so the window is shown and painted before it is grabbed.
    ProcessEvents();
    TFormPeer* peer = impl_->FormPeer(form);
    if (!peer || !form.Visible()) throw EScreenError("Window " + form.Name() + " is not showing");
    if (!peer->Window()->grab().save(ToQString(path), "PNG")) throw EScreenError("Cannot write " + path);
}

QWidget* TQtScreen::WidgetOf(const TControl& control) const {
    TPeer* peer = impl_->core->PeerOf(&control);
    return peer ? peer->Widget() : nullptr;
}

QWidget* TQtScreen::WindowOf(const TCustomForm& form) const {
    TFormPeer* peer = impl_->FormPeer(form);
    return peer ? peer->Window() : nullptr;
}
