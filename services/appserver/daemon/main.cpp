// tessmar-server: the application server as a network daemon (usage below).
//
// Without storage options it uses the installation's settings (ReadServerSettings).
// It prints "listening on ADDRESS:PORT" once it accepts connections and stops
// on SIGINT or SIGTERM: running statements are cancelled and connections closed,
// and should that take more than a few seconds the process ends anyway.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "services/appserver/AppServerDaemon.h"

namespace {

// Printed on stdout for --help and on stderr after a command-line error. The defaults it names are
// not set here: options that are not given keep the values that TDaemonOptions and
// ReadServerSettings start with.
constexpr const char* kUsage =
    "usage: tessmar-server [--listen ADDRESS] [--port N] [--sqlite FOLDER | --postgres CONNINFO]\n"
    "                      [--tls-cert FILE --tls-key FILE] [--max-frame BYTES]\n"
    "                      [--login-timeout SECONDS] [--idle-timeout SECONDS] [--statement-timeout SECONDS]\n"
    "                      [--max-db-connections N] [--max-logins N] [--trusted-proxy ADDRESS]...\n"
    "\n"
    "  --listen ADDRESS           address to listen on (127.0.0.1)\n"
    "  --port N                   port to listen on (211; 0 any free port)\n"
    "  --sqlite FOLDER            company databases as SQLite files in FOLDER\n"
    "  --postgres CONNINFO        company databases as schemas of a PostgreSQL database\n"
    "  --tls-cert, --tls-key      serve TLS with this certificate chain and key (PEM)\n"
    "  --max-frame BYTES          largest frame a logged-in client may send (64 MiB)\n"
    "  --login-timeout SECONDS    time from connecting to a completed login (30)\n"
    "  --idle-timeout SECONDS     time a logged-in client may stay silent (3600)\n"
    "  --statement-timeout SECONDS  time limit of one client SQL statement (60)\n"
    "  --max-db-connections N     PostgreSQL connections of this daemon (40)\n"
    "  --max-logins N             password checks at the same time (4)\n"
    "  --trusted-proxy ADDRESS    a load balancer that starts each connection with a PROXY\n"
    "                             protocol line (version 1) naming the client's address;\n"
    "                             may be given several times\n"
    "  -h, --help                 this text\n";

// Command-line errors end the process with status 2, failures while serving with status 1.
int Usage(const std::string& message) {
    std::fprintf(stderr, "tessmar-server: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A whole number of at least `least`, or -1.
long Number(const std::string& text, long least) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be read: "12x", "" and, for least 0, "-5" all give -1. No caller's least
    // allows -1, so -1 can only mean failure.
    return !text.empty() && end && *end == '\0' && value >= least ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    TDaemonOptions options;
    // Read before the options, so that --sqlite, --postgres, --statement-timeout and
    // --max-db-connections override the installation's settings.
    options.Settings = ReadServerSettings();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Honoured wherever it appears, so options after it are never checked; options before it
        // already were.
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // Every other argument takes a value. An unknown option given as the last argument
        // therefore reports a missing value, and an unknown option in between swallows the
        // argument after it.
        if (i + 1 >= argc) return Usage("missing value of " + arg);
        const std::string value = argv[++i];
        // What this throws reaches the catch below and becomes a usage error.
        auto number = [&](long least) {
            const long n = Number(value, least);
            if (n < 0) throw std::invalid_argument("invalid value of " + arg + ": " + value);
            return n;
        };
        try {
            if (arg == "--listen") {
                options.Address = value;
            } else if (arg == "--port") {
                const long port = number(0);
                // Checked before narrowing to 16 bits; 0 lets the daemon choose the port, which
                // Port() reports below.
                if (port > 65535) throw std::invalid_argument("invalid value of --port: " + value);
                options.Port = static_cast<uint16_t>(port);
            } else if (arg == "--sqlite") {
                // The later of --sqlite and --postgres sets the kind; the folder or connection
                // text of the other one stays in the settings.
                options.Settings.Kind = TStorageKind::SQLite;
                options.Settings.DataFolder = value;
            } else if (arg == "--postgres") {
                options.Settings.Kind = TStorageKind::PostgreSQL;
                options.Settings.ConnInfo = value;
            } else if (arg == "--tls-cert") {
                options.TlsCertificateFile = value;
            } else if (arg == "--tls-key") {
                options.TlsPrivateKeyFile = value;
            } else if (arg == "--max-frame") {
                // At least kLoginMaxFrame, so a logged-in client never gets a smaller limit than a
                // login has; larger values are clamped to what a uint32_t holds.
                options.MaxFrame = static_cast<uint32_t>(std::min<long>(number(kLoginMaxFrame), UINT32_MAX));
            } else if (arg == "--login-timeout") {
                options.LoginTimeout = std::chrono::seconds(number(1));
            } else if (arg == "--idle-timeout") {
                options.IdleTimeout = std::chrono::seconds(number(1));
            } else if (arg == "--statement-timeout") {
                // Given in seconds, stored in milliseconds.
                options.Settings.ClientTimeLimitMilliseconds = static_cast<int>(number(1) * 1000);
            } else if (arg == "--max-db-connections") {
                options.Settings.MaxDatabaseConnections = static_cast<int>(number(1));
            } else if (arg == "--max-logins") {
                options.MaxConcurrentLogins = static_cast<int>(number(1));
            } else if (arg == "--trusted-proxy") {
                // Each repetition adds one more address.
                options.TrustedProxies.push_back(value);
            } else {
                return Usage("unknown option " + arg);
            }
        } catch (const std::invalid_argument& e) {
            return Usage(e.what());
        }
    }
    // Signals are taken by this thread alone (sigwait), never by a connection's.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the daemon starts any thread: new threads inherit the signal mask, so the
    // signals stay pending for the sigwait below.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writing to a socket the peer has closed then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        // A failure to construct or start the daemon reaches the catch below and ends with status
        // 1.
        TAppServerDaemon daemon(options);
        daemon.Start();
        // Port() is the port actually bound, which differs from options.Port when 0 was given. The
        // flush lets a reader on a pipe see the line at once.
        std::printf("listening on %s:%u\n", options.Address.c_str(), static_cast<unsigned>(daemon.Port()));
        std::fflush(stdout);
        int received = 0;
        // It makes no difference which of the two signals arrived.
        sigwait(&signals, &received);
        // Stopping cancels what runs; whatever still holds on after that does not
        // keep the process alive.
        std::thread([] {
            // Started before Stop, so a Stop that hangs cannot keep the process alive. When Stop
            // returns in time, main returns and the detached thread ends with the process. _Exit
            // skips destructors and exit handlers.
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::fprintf(stderr, "tessmar-server: connections did not end in time; exiting\n");
            std::_Exit(1);
        }).detach();
        daemon.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessmar-server: %s\n", e.what());
        return 1;
    }
    return 0;
}
