#include "shell/kestrin/Screen.h"

#include "shell/kestrin/HeadlessScreen.h"

std::unique_ptr<IShellScreen> CreateScreen(bool headless, std::string& error) {
    if (headless) return std::make_unique<THeadlessScreen>();
    error = "this build has no screen (it was built without the Qt screen); run with --headless --script FILE";
    return nullptr;
}
