#pragma once
// The desktop's "open": a file or an address handed to the program the user's
// desktop chooses for it (xdg-open), as a shell "open" action does.
#include <functional>
#include <string>

// Opens a file or an address with the desktop's default application.
using TDocumentOpener = std::function<void(const std::string& pathOrUrl)>;

// Runs xdg-open detached, without waiting for it or for the application it
// starts; nothing is reported when it cannot be started.
void OpenWithDesktop(const std::string& pathOrUrl);

// True when a graphical session can show a window: $DISPLAY or
// $WAYLAND_DISPLAY is set and not empty.
bool HasDesktopDisplay() noexcept;
