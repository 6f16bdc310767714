/*
 * Parses the shell's arguments with getopt_long into TShellOptions. The environment values are
 * read first, so options given on the command line override them. Each long option returns an id
 * of 1000 or more, which keeps it apart from getopt's '?' and ':' returns. Parsing stops at the
 * first error, --help or --version and returns that outcome without printing anything. After the
 * loop, leftover arguments, empty session fields and --headless without an ending are rejected.
 * UsageText and VersionText supply the printed texts.
 */
#include "shell/kestrin/Options.h"

#include <getopt.h>

#include <charconv>
#include <cstdlib>
#include <vector>

namespace {

enum OptionId {
    // Ids start at 1000 so that no option id can equal a character code that getopt_long returns.
    kModule = 1000, kUser, kCompany, kDatabase, kMode, kCondition, kFlags, kModal, kData, kScript, kHeadless,
    kScreenshot, kPasswordFile, kHelp, kVersion
};

// There are only long options, and the all-zero entry ends the table as getopt_long requires.
const option kOptions[] = {
    {"module", required_argument, nullptr, kModule},
    {"user", required_argument, nullptr, kUser},
    {"company", required_argument, nullptr, kCompany},
    {"database", required_argument, nullptr, kDatabase},
    {"mode", required_argument, nullptr, kMode},
    {"condition", required_argument, nullptr, kCondition},
    {"flags", required_argument, nullptr, kFlags},
    {"modal", no_argument, nullptr, kModal},
    {"data", required_argument, nullptr, kData},
    {"script", required_argument, nullptr, kScript},
    {"headless", no_argument, nullptr, kHeadless},
    {"screenshot", required_argument, nullptr, kScreenshot},
    {"password-file", required_argument, nullptr, kPasswordFile},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

void FromEnvironment(std::string& value, const char* name) {
    // An unset or empty variable leaves the default in place.
    if (const char* env = std::getenv(name); env && *env) value = env;
}

bool ReadInteger(const char* text, int minimum, int maximum, int& value) {
    const std::string s = text;
    // The whole text must be a decimal integer within the range. "12a", "" and "+5" fail, and so
    // does a value out of int range, which from_chars reports as an error.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return !s.empty() && error == std::errc() && end == s.data() + s.size() && value >= minimum && value <= maximum;
}

TCommandLine Failed(std::string error) {
    TCommandLine result;
    result.Outcome = TCommandLineOutcome::Error;
    result.Error = std::move(error);
    return result;
}

}  // namespace

TCommandLine ParseCommandLine(int argc, char** argv) {
    TCommandLine result;
    TShellOptions& o = result.Options;
    FromEnvironment(o.User, "VELMORA_USER");
    FromEnvironment(o.Company, "VELMORA_COMPANY");
    FromEnvironment(o.Database, "VELMORA_DATABASE");

    // getopt_long keeps its place in globals: start afresh, report errors here.
    optind = 0;
    // Setting optind to 0 makes GNU getopt reinitialize, and opterr = 0 silences its messages. In
    // "+:", '+' stops at the first non-option, and ':' makes a missing argument return ':' instead
    // of '?'.
    opterr = 0;
    for (;;) {
        // Records the argv index of the option about to be read, for error messages. Before the
        // first call optind is 0, which means argv[1].
        const int previous = optind == 0 ? 1 : optind;
        const int c = getopt_long(argc, argv, "+:", kOptions, nullptr);
        if (c == -1) break;
        const std::string given = previous < argc ? argv[previous] : "";
        switch (c) {
            case kModule: o.Module = optarg; break;
            case kUser: o.User = optarg; break;
            case kCompany: o.Company = optarg; break;
            case kDatabase: o.Database = optarg; break;
            case kMode:
                // The lower bound is -2147483647, so INT_MIN is refused as well.
                if (!ReadInteger(optarg, -2147483647, 2147483647, o.Mode))
                    return Failed("invalid host code '" + std::string(optarg) + "' for --mode (a whole number)");
                break;
            case kCondition: o.Condition = optarg; break;
            case kFlags:
                if (!ReadInteger(optarg, 0, 511, o.Flags))
                    return Failed("invalid flags '" + std::string(optarg) + "' for --flags (0 to 511)");
                break;
            case kModal: o.Modal = true; break;
            case kData: o.DataDir = optarg; break;
            case kScript: o.Script = optarg; break;
            case kHeadless: o.Headless = true; break;
            case kScreenshot: o.Screenshot = optarg; break;
            case kPasswordFile: o.PasswordFile = optarg; break;
            case kHelp: result.Outcome = TCommandLineOutcome::Help; return result;
            case kVersion: result.Outcome = TCommandLineOutcome::Version; return result;
            // "--user" at the end reports "--user". Any "=value" part is cut off the name.
            case ':': return Failed("option '" + given.substr(0, given.find('=')) + "' requires an argument");
            // Covers '?', which is returned for unknown options and for a value given to a
            // no-argument option such as "--modal=1". The full argument text is shown.
            default: return Failed("unrecognized option '" + given + "'");
        }
    }
    // Because of '+', "kestrin foo --modal" stops at "foo" and is reported here.
    if (optind < argc) return Failed("unexpected argument '" + std::string(argv[optind]) + "'");
    // "--user=" or an empty option value can still empty a field, so this check runs after both
    // sources have been read.
    for (const std::string* value : {&o.User, &o.Company, &o.Database})
        if (value->empty()) return Failed("user, company and database must not be empty");
    // Without a display, only a script or a screenshot can end the run.
    if (o.Headless && o.Script.empty() && o.Screenshot.empty())
        return Failed("--headless needs --script or --screenshot: nothing else could end the window");
    return result;
}

std::string UsageText() {
    return "Usage: kestrin [OPTION]...\n"
           "Runs a program module's window: loads the module, opens its window with the\n"
           "session below, shows it and reports how it ended.\n"
           "\n"
           "  --module PATH         the program module (default: TOVI58.so beside kestrin)\n"
           "  --user ID             the user (default DS; env VELMORA_USER)\n"
           "  --company ID          the company (default DEMO; env VELMORA_COMPANY)\n"
           "  --database NAME       the company database (default DEMO; env VELMORA_DATABASE)\n"
           "  --mode HOSTCODE       the host's open-mode code (default 0)\n"
           "  --condition TEXT      the record filter the window opens with\n"
           "  --flags N             the host's command flags, 0 to 511 (default 511)\n"
           "  --modal               runs the window modally\n"
           "  --data DIR            the folder of the embedded server's SQLite databases,\n"
           "                        DIR/<DATABASE>.db, made with demonstration data when\n"
           "                        missing (default: the server's configured folder,\n"
           "                        else VELMORA_DATA_DIR, else the user's data folder)\n"
           "  --script FILE         runs the user actions and checks of FILE\n"
           "                        (see docs/kestrin-script.md)\n"
           "  --headless            runs without a display (needs --script or --screenshot)\n"
           "  --screenshot FILE.png writes the window once it is shown and the script has\n"
           "                        ended, then ends\n"
           "  --password-file FILE  the password for a remote server (else VELMORA_PASSWORD;\n"
           "                        on a screen a login dialog asks)\n"
           "  --help                shows this help and ends\n"
           "  --version             shows the version and ends\n"
           "\n"
           "Exit status: 0 when the window closed normally and every check held, 1 when a\n"
           "script check failed, 2 for bad usage or a start that failed.\n";
}

std::string VersionText() { return "kestrin (Velmora) 1.0\n"; }
