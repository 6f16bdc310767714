#include "platform/core/Desktop.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

void OpenWithDesktop(const std::string& pathOrUrl) {
    // Run the opener in a grandchild so that it never stays behind as a zombie
    // of this process and the caller never waits for the application.
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
        setsid();
        pid_t grandchild = 0;
        char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(pathOrUrl.c_str()), nullptr};
        posix_spawnp(&grandchild, "xdg-open", nullptr, nullptr, argv, environ);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
}

bool HasDesktopDisplay() noexcept {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}
