// kestrin: the client shell. Loads a program module, opens its window with the
// session of the command line, runs it on a screen or from a script, and
// reports how it ended (see Options.h for the command line, Script.h and
// docs/kestrin-script.md for scripts).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/vcl/Application.h"
#include "shell/kestrin/Host.h"
#include "shell/kestrin/Options.h"
#include "shell/kestrin/Screen.h"
#include "shell/kestrin/Script.h"
#include "shell/kestrin/ScriptRunner.h"

namespace {

constexpr int kNormal = 0, kCheckFailed = 1, kBadStart = 2;

// Reports a message on standard error; its carriage returns (the framework's
// messages break lines with them) become line ends.
void Report(const std::string& message) {
    std::string text = message;
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at)) {
        if (at + 1 < text.size() && text[at + 1] == '\n') text.erase(at, 1);
        else text[at] = '\n';
    }
    std::fprintf(stderr, "kestrin: %s\n", text.c_str());
}

std::string VariantText(const Variant& value) {
    if (value.IsArray()) {
        std::string text = "[";
        for (size_t i = 0; i < value.Elements().size(); ++i) text += (i ? ", " : "") + VariantText(value.Elements()[i]);
        return text + "]";
    }
    if (value.IsDispatch()) return "(object)";
    return value.AsString();
}

int Run(const TShellOptions& options, std::vector<TScriptAction> actions, IShellScreen& screen) {
    TShellHost host(options);
    std::unique_ptr<TScriptRunner> runner;
    if (!options.Script.empty()) {
        runner = std::make_unique<TScriptRunner>(options.Script, std::move(actions), host, screen);
        screen.SetDriver([&runner](TCustomForm* waiting) { return runner->Step(waiting); });
    }
    int status = kNormal;
    try {
        host.Load();
        if (runner) runner->QueueLeadingAnswers();
        host.Open(!runner && !options.Headless);
        if (options.Modal) host.RunModal();
        else host.Show();
        // A screenshot without a script is taken as soon as the window shows. A
        // window the user can no longer see (freed, or closed by hiding) has ended.
        if (runner) screen.Serve([] { return false; });
        else if (!options.Modal && options.Screenshot.empty())
            screen.Serve([&host] { return host.WindowFree() || !host.Window()->Visible(); });
        if (!options.Screenshot.empty()) {
            if (!host.Window()) throw Exception("no window is left to take a screenshot of");
            screen.Screenshot(*host.Window(), options.Screenshot);
        }
    } catch (const EShellStart& e) {
        Report(e.what());
        status = kBadStart;
    } catch (const std::exception& e) {
        Report(e.what());
        status = kCheckFailed;
    }
    // The window goes while the script still watches it: what its closing shows is answered too.
    try {
        host.FreeWindow();
        Application()->ProcessMessages();
    } catch (const std::exception& e) {
        Report(e.what());
        if (status == kNormal) status = kCheckFailed;
    }
    if (runner) {
        runner->Finish();
        if (runner->Failed() && status == kNormal) status = kCheckFailed;
        screen.SetDriver(nullptr);
        runner.reset();
    }
    std::printf("ReturnCode=%d\nReturnValue=%s\n", host.ReturnCode(), VariantText(host.ReturnValue()).c_str());
    std::fflush(stdout);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    TCommandLine commandLine = ParseCommandLine(argc, argv);
    switch (commandLine.Outcome) {
        case TCommandLineOutcome::Help: std::fputs(UsageText().c_str(), stdout); return kNormal;
        case TCommandLineOutcome::Version: std::fputs(VersionText().c_str(), stdout); return kNormal;
        case TCommandLineOutcome::Error:
            Report(commandLine.Error);
            std::fputs("Try 'kestrin --help' for more information.\n", stderr);
            return kBadStart;
        case TCommandLineOutcome::Run: break;
    }
    const TShellOptions& options = commandLine.Options;

    // The script is read whole before anything starts: a bad line is bad usage.
    std::vector<TScriptAction> actions;
    if (!options.Script.empty()) {
        std::ifstream in(options.Script, std::ios::binary);
        if (!in) {
            Report("cannot read the script " + options.Script);
            return kBadStart;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        try {
            actions = ParseScript(text);
        } catch (const EScriptSyntax& e) {
            Report(options.Script + ": " + e.what());
            return kBadStart;
        }
    }

    std::string screenError;
    std::unique_ptr<IShellScreen> screen =
        CreateScreen(ScreenKindFor(options.Headless, !options.Screenshot.empty()), screenError);
    if (!screen) {
        Report(screenError);
        return kBadStart;
    }
    return Run(options, std::move(actions), *screen);
}
