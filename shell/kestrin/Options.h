#pragma once
// The shell's command line, GNU style:
//
//   kestrin [--module PATH] [--user ID] [--company ID] [--database NAME]
//           [--mode HOSTCODE] [--condition TEXT] [--flags N] [--modal]
//           [--data DIR] [--script FILE] [--headless] [--screenshot FILE.png]
//           [--password-file FILE] [--help] [--version]
//
// Defaults: the module TOVI58.so beside the executable, user DS, company and
// database DEMO, host code 0, no condition, flags 511, modeless. Environment
// forms (the command line wins): VELMORA_USER, VELMORA_COMPANY,
// VELMORA_DATABASE. The password for a remote
// server comes from --password-file or VELMORA_PASSWORD, never from the
// command line.
#include <optional>
#include <string>

struct TShellOptions {
    std::string Module;                    // empty: TOVI58.so beside the executable
    std::string User = "DS";
    std::string Company = "DEMO";
    std::string Database = "DEMO";
    int Mode = 0;                          // the host's open-mode code
    std::optional<std::string> Condition;  // set only when given
    int Flags = 511;                       // the host's command flags
    bool Modal = false;
    std::string DataDir;                   // empty: the server's own default folder
    std::string Script;
    bool Headless = false;
    std::string Screenshot;
    std::string PasswordFile;
};

enum class TCommandLineOutcome { Run, Help, Version, Error };

struct TCommandLine {
    TCommandLineOutcome Outcome = TCommandLineOutcome::Run;
    TShellOptions Options;
    std::string Error;   // for Error: what was wrong, without the program name
};

// Parses the arguments (argv[0] is the program). Reads the environment forms.
TCommandLine ParseCommandLine(int argc, char** argv);

// What --help and --version print.
std::string UsageText();
std::string VersionText();
