/*
 * Helpers the shell tests use to run child programs and to prepare what those children run
 * against. TChild starts a process with posix_spawnp, with stdin from /dev/null and stdout and
 * stderr sent to files, and tracks it by pid_. Running reaps it without blocking and records
 * status_, Wait polls Running until a deadline, and the destructor kills whatever is still alive.
 * IsolatedEnvironment, WriteClientInstallation and the daemon helpers build the environment, the
 * client configuration and an application server for a child to connect to. DocumentedScript
 * extracts a guide's example script.
 */
#include "tests/shell/KestrinProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "services/appserver/AppServerDaemon.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {
// The returned pointers refer into `strings`, so that vector must outlive the result; the trailing
// nullptr ends the list as posix_spawn expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// A normal exit gives its exit code; a death by signal gives 128 plus the signal number, so
// SIGKILL (9) reads as 137.
int StatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }
}  // namespace

TChild::TChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& out,
               const std::string& err) {
    // The copies supply the mutable strings Pointers needs and keep the pointers valid until
    // posix_spawnp returns.
    std::vector<std::string> args = argv, environment = env;
    std::vector<char*> argp = Pointers(args), envp = Pointers(environment);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // posix_spawnp returns an error number instead of setting errno, hence strerror(spawned)
    // below; a name without a slash is searched for in PATH.
    const int spawned = posix_spawnp(&pid_, argv.front().c_str(), &files, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        // pid_ 0 marks a child that never started, so Running and the destructor leave it alone
        // and Wait returns the initial -1.
        pid_ = 0;
        ADD_FAILURE() << "cannot start " << argv.front() << ": " << std::strerror(spawned);
    }
}

TChild::~TChild() {
    // Running reaps an already finished child first, so kill goes only to a live child, and the
    // blocking waitpid then collects it.
    if (Running()) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool TChild::Running() {
    if (pid_ == 0) return false;
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs; otherwise the status is kept and
    // pid_ cleared so the pid is never waited on twice.
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    status_ = StatusOf(status);
    pid_ = 0;
    return false;
}

int TChild::Wait(int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Running()) {
        // Past the deadline the child is killed and reaped here, so status_ becomes 137 and Wait
        // returns that instead of -1.
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the child " << pid_ << " did not end within " << seconds << " s";
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            status_ = StatusOf(status);
            pid_ = 0;
            break;
        }
        // Polling every 5 ms keeps the wait for a quick child short without spinning.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

void TChild::Signal(int signal) {
    if (Running()) kill(pid_, signal);
}

std::vector<std::string> IsolatedEnvironment(const TempDir& dir, const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // rfind(prefix, 0) tests for a prefix; dropping the caller's own settings and display
        // variables keeps the child away from the developer's configuration and screen.
        if (name.rfind("VELMORA_", 0) == 0 || name.rfind("XDG_", 0) == 0 || name == "HOME" || name == "DISPLAY" ||
            name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM")
            continue;
        environment.push_back(entry);
    }
    // HOME and each XDG_*_HOME point at separate folders under dir; for example XDG_CACHE_HOME
    // becomes <dir>/xdg-CACHE.
    environment.push_back("HOME=" + dir.File("home"));
    for (const char* folder : {"CONFIG", "CACHE", "DATA"})
        environment.push_back(std::string("XDG_") + folder + "_HOME=" + dir.File(std::string("xdg-") + folder));
    // The extra entries come after the filtered and redirected ones.
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

std::string WriteClientInstallation(const TempDir& dir, const std::string& clientConfig) {
    WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
    // The UICodePage line asks for the Chinese interface, and the caller's lines follow it in the
    // same file.
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n" + clientConfig);
    return "VELMORA_REGISTRY=" + dir.File("registry.ini");
}

TServerSettings SqliteSettings(const std::string& folder) {
    TServerSettings settings;
    settings.Kind = TStorageKind::SQLite;
    settings.DataFolder = folder;
    return settings;
}

std::unique_ptr<TAppServerDaemon> StartDaemon(const TServerSettings& settings, const std::string& database) {
    // The company database is made before the daemon starts, because a login does not create one.
    OpenCompanyDatabase(settings, database);
    TDaemonOptions options;
    // Port 0 lets the daemon take a free port, which DaemonClientConfig reads back through Port().
    options.Port = 0;
    options.Settings = settings;
    auto daemon = std::make_unique<TAppServerDaemon>(options);
    daemon->Start();
    return daemon;
}

std::string DaemonClientConfig(const TAppServerDaemon& daemon) {
    return "[Server Information]\nComputerName=localhost\nServerPort=" + std::to_string(daemon.Port()) + "\n";
}

std::string DocumentedScript(const std::string& doc) {
    const std::string text = ReadBytes(doc), opening = "```kestrin\n";
    const size_t start = text.find(opening);
    if (start == std::string::npos) return "";
    const size_t end = text.find("```", start + opening.size());
    // Returns the text between the opening fence line and the next ```; a guide lacking either
    // fence gives "". For example "```kestrin\nkey F5\n```" yields "key F5\n".
    return end == std::string::npos ? "" : text.substr(start + opening.size(), end - start - opening.size());
}
