// kestrin on a screen: screenshots on Qt's offscreen platform, the window on a
// real X display (an Xvfb of each test's own, so that tests running at the same
// time never type into each other's windows) driven by a script or by input
// from outside the program (xdotool), and the README's run command.
//
// The window these tests show is KESTRIN_SHOWN_MODULE's (see CMakeLists.txt);
// they check only what every entry-property window has: its title, and the
// keys F5 (add), F2 (pick the document type) and F12 (save).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include "platform/db/DataSet.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtScreen.h"
#include "platform/vcl/DBGrid.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/ImageList.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/ServerSettings.h"
#include "shell/kestrin/Host.h"
#include "shell/kestrin/Probe.h"
#include "tests/shell/KestrinProcess.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

// The title every entry-property window carries.
const std::string kTitle = "设置分录性质-费用调整单";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A virtual X display of its own (Xvfb picks a free display number); `Skip`
// says why there is none.
class TXvfb {
public:
    TXvfb() {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            Skip = "Xvfb could not start: no pipe";
            return;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, pipeFds[1], 3);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                              "-noreset", nullptr};
        const int spawned = posix_spawnp(&pid_, "Xvfb", &files, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&files);
        close(pipeFds[1]);
        if (spawned != 0) {
            pid_ = 0;
            close(pipeFds[0]);
            Skip = "Xvfb could not start: it is not installed (scripts/setup.sh installs the package xvfb)";
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd readable{pipeFds[0], POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline &&
               poll(&readable, 1, 100) >= 0) {
            char buffer[16];
            const ssize_t n = (readable.revents & (POLLIN | POLLHUP)) ? read(pipeFds[0], buffer, sizeof buffer) : -1;
            if (n == 0) break;
            if (n > 0) number.append(buffer, static_cast<size_t>(n));
        }
        close(pipeFds[0]);
        if (number.find('\n') == std::string::npos) {
            Skip = "Xvfb could not start: it ended, or named no display within 20 s";
            return;
        }
        Display = ":" + number.substr(0, number.find('\n'));
    }
    ~TXvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    TXvfb(const TXvfb&) = delete;
    TXvfb& operator=(const TXvfb&) = delete;

    std::string Display;
    std::string Skip;

private:
    pid_t pid_ = 0;
};

class KestrinOnScreen : public ::testing::Test {
protected:
    KestrinOnScreen() : registry(WriteClientInstallation(dir)) {}

    // The environment of the shell: the test's installation, on the display given (none: no display).
    std::vector<std::string> Environment(const std::string& display = "") {
        std::vector<std::string> extra{registry};
        if (!display.empty()) extra.push_back("DISPLAY=" + display);
        return IsolatedEnvironment(dir, extra);
    }

    // Starts kestrin with the arguments; its output goes to the test's files "stdout" and "stderr".
    std::unique_ptr<TChild> Start(const std::vector<std::string>& args, const std::string& display = "") {
        std::vector<std::string> argv{KESTRIN_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        return std::make_unique<TChild>(argv, Environment(display), dir.File("stdout"), dir.File("stderr"));
    }

    std::string Err() const { return ReadBytes(dir.File("stderr")); }

    // Runs xdotool on the display; its output, "" when it failed (a search that found nothing).
    std::string Xdotool(const std::string& display, std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        TChild xdotool(args, Environment(display), dir.File("xdotool.out"), dir.File("xdotool.err"));
        return xdotool.Wait(30) == 0 ? ReadBytes(dir.File("xdotool.out")) : "";
    }

    // The visible windows of a process on the display, by id and title.
    std::vector<std::pair<std::string, std::string>> Windows(const std::string& display, pid_t pid) {
        std::vector<std::pair<std::string, std::string>> windows;
        std::istringstream ids(Xdotool(display, {"search", "--onlyvisible", "--pid", std::to_string(pid)}));
        for (std::string id; ids >> id;) {
            std::string title = Xdotool(display, {"getwindowname", id});
            while (!title.empty() && title.back() == '\n') title.pop_back();
            windows.emplace_back(id, title);
        }
        return windows;
    }

    // Waits until the process shows `count` windows, one of them with `title` in its title; returns its id
    // ("" after `seconds`, with the windows seen in the failure).
    std::string WaitForWindows(const std::string& display, TChild& child, size_t count, int seconds,
                               const std::string& title = kTitle) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        std::vector<std::pair<std::string, std::string>> windows;
        while (std::chrono::steady_clock::now() < deadline && child.Running()) {
            windows = Windows(display, child.Pid());
            if (windows.size() == count)
                for (const auto& [id, shown] : windows)
                    if (Contains(shown, title)) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::string seen;
        for (const auto& [id, shown] : windows) seen += " " + id + " \"" + shown + "\"";
        ADD_FAILURE() << "expected " << count << " window(s), one titled " << title << "; seen:" << seen
                      << "\nstderr:\n" << Err();
        return "";
    }

    TempDir dir;
    std::string registry;
};

TEST_F(KestrinOnScreen, WithoutADisplayItSaysHowToGetOne) {
    const struct {
        const char* display;
        const char* says;
    } cases[] = {
        {"", "No display: the environment variable DISPLAY is not set"},
        {":59999", "no X server answers on DISPLAY=:59999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(Start({"--module", KESTRIN_SHOWN_MODULE, "--data", dir.File("data")}, c.display)->Wait(60), 2);
        EXPECT_TRUE(Contains(Err(), c.says)) << Err();
        EXPECT_TRUE(Contains(Err(), "xvfb-run")) << Err();
        EXPECT_FALSE(Contains(Err(), "event 256")) << Err();
    }
}

TEST_F(KestrinOnScreen, HeadlessScreenshots) {
    const struct {
        const char* name;
        const char* script;   // nullptr: none
        int status;
        const char* says;
    } cases[] = {
        // The picture of the README.
        {"kestrin-window.png", nullptr, 0, "event 304 destroyed"},
        // Taken once the script has ended, with the new record typed; freeing the window asks nothing, so
        // the answer is left over.
        {"after-script.png", "key F5\ntype K512\nanswer No\n", 0, "found no message dialog"},
        // Nobody can answer a window that asks on the offscreen screen: the run ends, it does not hang.
        {"unanswered.png", "key F5\ntype K512\nclose\n", 1, "a message dialog without a queued answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(c.name);
        std::vector<std::string> args{"--headless", "--module", KESTRIN_SHOWN_MODULE, "--data", dir.File("data"),
                                      "--screenshot", c.name};
        if (c.script) {
            WriteBytes(dir.File("test.ks"), c.script);
            args.insert(args.end(), {"--script", dir.File("test.ks")});
        }
        EXPECT_EQ(Start(args)->Wait(120), c.status) << Err();
        EXPECT_TRUE(Contains(Err(), c.says)) << Err();
        // A picture of a whole window: wide and tall, text and lines in many shades.
        const QImage image(QString::fromStdString(c.name));
        ASSERT_FALSE(image.isNull()) << c.name << " is no PNG";
        EXPECT_GE(image.width(), 400);
        EXPECT_GE(image.height(), 300);
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20u);
    }
    // A screenshot that cannot be written is an error, not a silent success.
    EXPECT_EQ(Start({"--headless", "--module", KESTRIN_SHOWN_MODULE, "--data", dir.File("data"), "--screenshot",
                     dir.File("no/such/folder/x.png")})
                  ->Wait(120),
              1);
    EXPECT_TRUE(Contains(Err(), "Cannot write " + dir.File("no/such/folder/x.png"))) << Err();
}

// The window opened through the controller as kestrin opens it, on the offscreen screen.
TEST_F(KestrinOnScreen, TheWindowShowsEveryCaptionTheRowsAndTheToolBarImages) {
    const ScopedEnv registryFile("VELMORA_REGISTRY", dir.File("registry.ini").c_str());
    TShellOptions options;
    options.Module = KESTRIN_SHOWN_MODULE;
    options.DataDir = dir.File("data");
    TQtScreen screen(TQtScreen::TMode::Offscreen);
    TShellHost host(options);
    host.Load();
    host.Open(false);
    host.Show();
    screen.ProcessEvents(100);
    ASSERT_NE(host.Window(), nullptr);
    TCustomForm& window = *host.Window();

    // Every text in a font that has its glyphs (no caption as boxes).
    std::vector<std::string> missing;
    int texts = 0;
    auto check = [&](const std::string& where, const std::string& text, const TFont& font) {
        const QFontMetrics metrics(ToQFont(font));
        for (char32_t c : QString::fromStdString(text).toUcs4())
            if (!QChar::isSpace(c) && !metrics.inFontUcs4(c)) missing.push_back(where + ": U+" + QString::number(c, 16).toStdString());
        texts += text.empty() ? 0 : 1;
    };
    TwwDBGrid* grid = nullptr;
    std::vector<TToolButton*> imageButtons;
    for (int i = 0; i < window.ComponentCount(); ++i) {
        TComponent* component = window.Components(i);
        if (auto* item = dynamic_cast<TMenuItem*>(component)) check(item->Name(), StripHotkey(item->Caption()), *window.Font());
        auto* control = dynamic_cast<TControl*>(component);
        if (!control) continue;
        check(control->Name(), StripHotkey(control->Caption()), *control->Font());
        if (auto* bar = dynamic_cast<TStatusBar*>(control))
            for (int p = 0; p < bar->Panels()->Count(); ++p) check(bar->Name(), bar->Panels()->Items(p)->Text(), *bar->Font());
        if (auto* g = dynamic_cast<TwwDBGrid*>(control); g && !grid) grid = g;
        if (auto* button = dynamic_cast<TToolButton*>(control); button && button->Visible() && button->ToolBar() &&
                                                                 button->ToolBar()->Images() && button->ImageIndex() >= 0)
            imageButtons.push_back(button);
    }
    EXPECT_GT(texts, 10);
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    // The grid paints the company's rows: every loaded row has text in its first column.
    ASSERT_NE(grid, nullptr);
    for (TWinControl* parent = grid->Parent(); parent; parent = parent->Parent())
        if (auto* page = dynamic_cast<TTabSheet*>(parent)) page->PageControl()->SetActivePage(page);
    screen.ProcessEvents();
    TDataSet& rows = *grid->DataSet();
    EXPECT_EQ(std::to_string(rows.RecordCount()), host.QueryFirstValue("SELECT COUNT(*) FROM AJSMB").value_or(""));
    ASSERT_GE(rows.RecordCount(), 1);
    const QImage gridPicture = screen.WidgetOf(*grid)->grab().toImage();
    for (int row = 0; row < rows.RecordCount() && row < grid->RowCount() - grid->FixedRows(); ++row) {
        SCOPED_TRACE(row);
        // The row's text, wherever its columns put it (the first may be a check box).
        const TRect first = grid->CellRect(grid->IndicatorOffset(), grid->FixedRows() + row);
        EXPECT_FALSE(GridCellText(*grid, row + 1, grid->Fields(0)->FieldName()).empty());
        int ink = 0;
        for (int y = first.Top; y < first.Bottom; ++y)
            for (int x = first.Left; x < gridPicture.width(); ++x) ink += qGray(gridPicture.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(ink, 10);
    }

    // The tool bar shows its images: the button's face has the image's pixels (wherever it puts them; a
    // disabled button's image in greys).
    EXPECT_FALSE(imageButtons.empty());
    for (TToolButton* button : imageButtons) {
        SCOPED_TRACE(button->Name());
        const QImage picture = screen.WidgetOf(*button)->grab().toImage();
        const QRgb face = picture.pixel(1, 1);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor pixel = picture.pixelColor(x, y);
                // Neither the face nor the caption's dark ink.
                const int lighter = pixel.lightness() - QColor(face).lightness();
                drawn += pixel.saturation() > 40 || lighter > 8 || (lighter < -24 && pixel.lightness() > 80) ? 1 : 0;
            }
        EXPECT_GT(drawn, 20);
    }

    // A picture of each page of the head, in the build folder.
    auto* pages = dynamic_cast<TPageControl*>(window.FindComponent("pgHead"));
    ASSERT_NE(pages, nullptr);
    std::string shown;
    for (int i = 0; i < pages->PageCount(); ++i) {
        TTabSheet* page = pages->Pages(i);
        if (!page->TabVisible()) continue;
        shown += (shown.empty() ? "" : "|") + page->Caption();
        pages->SetActivePage(page);
        screen.ProcessEvents();
        const std::string file = "window-" + page->Name() + ".png";
        std::filesystem::remove(file);
        screen.GrabPng(window, file);
        EXPECT_FALSE(QImage(QString::fromStdString(file)).isNull()) << file;
    }
    // The user-defined fields' page keeps its tab hidden until such fields are shown.
    EXPECT_EQ(shown, "详细字段|科目信息|信息浏览");
    host.FreeWindow();
}

TEST_F(KestrinOnScreen, KeysFromTheDisplayAddARecord) {
    TXvfb xvfb;
    if (!xvfb.Skip.empty()) GTEST_SKIP() << xvfb.Skip;
    // The demonstration company without the entry properties of K503, so that the user can add them.
    const TServerSettings settings = SqliteSettings(dir.File("data"));
    OpenCompanyDatabase(settings, "DEMO")->Execute("DELETE FROM AJSMB WHERE MB002 = 'K503'");

    auto kestrin = Start({"--module", KESTRIN_SHOWN_MODULE, "--data", dir.File("data")}, xvfb.Display);
    const std::string window = WaitForWindows(xvfb.Display, *kestrin, 1, 60);
    ASSERT_FALSE(window.empty());
    Xdotool(xvfb.Display, {"windowfocus", "--sync", window});
    Xdotool(xvfb.Display, {"key", "--delay", "100", "F5"});
    Xdotool(xvfb.Display, {"type", "--delay", "50", "K503"});
    Xdotool(xvfb.Display, {"key", "F2"});
    // The pick window lists the document types; Enter takes the one typed.
    ASSERT_FALSE(WaitForWindows(xvfb.Display, *kestrin, 2, 30).empty());
    Xdotool(xvfb.Display, {"key", "Return"});
    ASSERT_FALSE(WaitForWindows(xvfb.Display, *kestrin, 1, 30).empty());
    // The voucher's document type is required too: Tab goes on to it.
    Xdotool(xvfb.Display, {"key", "Tab"});
    Xdotool(xvfb.Display, {"type", "--delay", "50", "9101"});
    Xdotool(xvfb.Display, {"key", "F12"});

    const auto database = OpenCompanyDatabase(settings, "DEMO", false);
    std::string creator;
    for (int i = 0; i < 200 && creator.empty(); ++i) {
        creator = database->QueryValue("SELECT CREATOR FROM AJSMB WHERE MB002 = 'K503'").AsString();
        if (creator.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(creator, "DS") << Err();
    EXPECT_TRUE(kestrin->Running()) << Err();
}

TEST_F(KestrinOnScreen, AWindowThatHidesHasEnded) {
    TXvfb xvfb;
    if (!xvfb.Skip.empty()) GTEST_SKIP() << xvfb.Skip;
    // The shell's test window hides itself on F9 in its grid.
    auto kestrin = Start({"--module", TSTX01_MODULE, "--data", dir.File("data")}, xvfb.Display);
    const std::string window = WaitForWindows(xvfb.Display, *kestrin, 1, 60);
    ASSERT_FALSE(window.empty());
    Xdotool(xvfb.Display, {"windowfocus", "--sync", window});
    Xdotool(xvfb.Display, {"key", "F9"});
    EXPECT_EQ(kestrin->Wait(30), 0) << Err();
    EXPECT_TRUE(Contains(Err(), "event 304 destroyed")) << Err();
}

TEST_F(KestrinOnScreen, ScriptsRunOnTheDisplay) {
    TXvfb xvfb;
    if (!xvfb.Skip.empty()) GTEST_SKIP() << xvfb.Skip;
    // The shell's own test window: its lookups and questions are modal windows on the display.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* script;
    } cases[] = {
        {"modeless", {}, R"ks(expect events "256,272"
key F5
type K509
key F12
expect sql "SELECT COUNT(*) FROM AJSMB WHERE MB002 = 'K509'" = "1"
key F5
pick 2
key F2
expect picked "K501|K502|K503|K504|K505"
expect field MB002 = "K502"
wait 100
answer No
close
expect closed
expect message D/000001
expect dialog "新增的资料尚未保存, 是否保存?"
expect events "256,272,320,288,304"
)ks"},
        {"modal", {"--modal"}, "expect state \"浏览\"\nclose\nexpect closed\nexpect return 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.File("data"));
        WriteBytes(dir.File("test.ks"), c.script);
        std::vector<std::string> args{"--module", TSTX01_MODULE, "--data", dir.File("data"), "--script",
                                      dir.File("test.ks")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(Start(args, xvfb.Display)->Wait(120), 0) << Err();
    }
}

TEST_F(KestrinOnScreen, ALoginDialogAsksForTheRemoteServersPassword) {
    TXvfb xvfb;
    if (!xvfb.Skip.empty()) GTEST_SKIP() << xvfb.Skip;
    const TServerSettings settings = SqliteSettings(dir.File("server"));
    const auto daemon = StartDaemon(settings, "DEMO");
    const std::string server = "localhost:" + std::to_string(daemon->Port());
    registry = WriteClientInstallation(dir, DaemonClientConfig(*daemon));

    auto kestrin = Start({"--module", KESTRIN_SHOWN_MODULE}, xvfb.Display);
    // The user is given; a wrong password is refused and asked again, the right one opens the window.
    std::string previous;
    for (const char* password : {"wrong", "demo"}) {
        SCOPED_TRACE(password);
        // The dialog that asks again is a new window.
        std::string login;
        for (int i = 0; i < 100 && (login.empty() || login == previous); ++i) {
            if (i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            login = WaitForWindows(xvfb.Display, *kestrin, 1, 60, "登录 " + server);
        }
        ASSERT_FALSE(login.empty());
        ASSERT_NE(login, previous);
        previous = login;
        Xdotool(xvfb.Display, {"windowfocus", "--sync", login});
        Xdotool(xvfb.Display, {"type", "--delay", "30", password});
        Xdotool(xvfb.Display, {"key", "Return"});
    }
    EXPECT_FALSE(WaitForWindows(xvfb.Display, *kestrin, 1, 60).empty());
    EXPECT_TRUE(Contains(Err(), "event 272 shown")) << Err();
    // Nothing went to a database of the shell's own.
    EXPECT_FALSE(std::filesystem::exists(dir.File("xdg-DATA/velmora/DEMO.db")));
}

TEST_F(KestrinOnScreen, TheRunCommandSaysWhenThereIsNoDisplay) {
    TChild run({"bash", VELMORA_SOURCE_DIR "/scripts/run.sh"}, IsolatedEnvironment(dir), dir.File("stdout"),
               dir.File("stderr"));
    EXPECT_EQ(run.Wait(60), 2);
    EXPECT_TRUE(Contains(Err(), "run.sh: no display")) << Err();
    EXPECT_TRUE(Contains(Err(), "xvfb-run -a bash scripts/run.sh")) << Err();
    // Nothing was made before it said so.
    EXPECT_FALSE(std::filesystem::exists(dir.File("xdg-CONFIG/velmora/registry.ini")));
}

TEST_F(KestrinOnScreen, TheRunCommandShowsTheWindow) {
    TXvfb xvfb;
    if (!xvfb.Skip.empty()) GTEST_SKIP() << xvfb.Skip;
    // A user without an installation: the run command makes it, and the database, in the user's folders.
    TChild run({"bash", VELMORA_SOURCE_DIR "/scripts/run.sh"},
               IsolatedEnvironment(dir, {"DISPLAY=" + xvfb.Display, "VELMORA_BUILD_DIR=" VELMORA_BINARY_DIR}),
               dir.File("stdout"), dir.File("stderr"));
    EXPECT_FALSE(WaitForWindows(xvfb.Display, run, 1, 600).empty()) << ReadBytes(dir.File("stdout"));
    EXPECT_TRUE(std::filesystem::exists(dir.File("xdg-CONFIG/velmora/registry.ini")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("xdg-DATA/velmora/client/VelmoraC.ini")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("xdg-DATA/velmora/DEMO.db")));
}

}  // namespace
