#pragma once
// Programs the shell's tests start (kestrin, scripts/run.sh, xdotool): children
// with an environment of the test's own, their output in files, and a deadline,
// so that a child that hangs fails the test instead of stopping the run; and the
// client installation kestrin runs with.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "services/appserver/ServerSettings.h"

class TempDir;
class TAppServerDaemon;

class TChild {
public:
    // Starts argv[0] (a path, or a name looked up in PATH) with the environment
    // (NAME=value entries). Standard input is /dev/null; standard output and
    // error go to the files. A child that cannot start fails the test and is
    // not running.
    TChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
           const std::string& err);
    // A child still running is killed.
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    pid_t Pid() const noexcept { return pid_; }
    bool Running();
    // Waits for the end, at most `seconds`; a child still running then is killed
    // and the test fails. The exit status, 128 + the signal for a child killed
    // by a signal, -1 for one that never started.
    int Wait(int seconds);
    void Signal(int signal);

private:
    pid_t pid_ = 0;
    int status_ = -1;
};

// The caller's environment without its VELMORA_ and XDG_ settings and without a
// display (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM: the test chooses), with
// HOME and the XDG folders below `dir`, and the entries given (NAME=value).
std::vector<std::string> IsolatedEnvironment(const TempDir& dir, const std::vector<std::string>& extra = {});

// Writes the client installation of a test below `dir`: the registry file
// "registry.ini" naming the folder "client", whose "VelmoraC.ini" asks for a
// Chinese interface and holds the lines of `clientConfig` too (the embedded
// server unless they name another). Returns the environment entry that points
// kestrin at the registry file.
std::string WriteClientInstallation(const TempDir& dir, const std::string& clientConfig = "");

// Server settings for SQLite files in `folder`.
TServerSettings SqliteSettings(const std::string& folder);
// Starts the application server as a daemon on a free port of this machine over
// `settings`, with the company database `database` made first (a login never
// makes one).
std::unique_ptr<TAppServerDaemon> StartDaemon(const TServerSettings& settings, const std::string& database);
// The client configuration lines that point at a daemon of this machine.
std::string DaemonClientConfig(const TAppServerDaemon& daemon);

// The example script of the script guide `doc` (its block marked ```kestrin);
// "" when the guide has none.
std::string DocumentedScript(const std::string& doc);
