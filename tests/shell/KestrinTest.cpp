// The kestrin executable as users run it: its command line, and scripts run
// headless against the test module TSTX01 over the in-process server (and once
// over the daemon), with their exit status and reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

#include "platform/core/ScopeGuard.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/PgStorage.h"
#include "tests/shell/KestrinProcess.h"
#include "tests/support/TempDir.h"

namespace {

// Exit status and captured output of one run; Status stays -1 only if no child reported.
struct TResult {
    int Status = -1;
    std::string Out, Err;
};

// An empty part always matches, which lets table cases give "" when they expect nothing in
// particular.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Kestrin : public ::testing::Test {
protected:
    // Each test starts from a default installation; tests that need a server rewrite it with
    // WriteClientConfig before running.
    Kestrin() { WriteClientConfig(""); }

    // The client installation: a Chinese interface, and the lines given.
    void WriteClientConfig(const std::string& extra) { registry = WriteClientInstallation(dir, extra); }

    // Runs kestrin with the arguments in an environment of this test's own:
    // its registry file and folders, none of the VELMORA_ settings of the
    // caller, and the `NAME=value` entries given.
    TResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        // The registry entry is passed as an extra to IsolatedEnvironment and the caller's entries
        // come after it, so a test can add VELMORA_USER or VELMORA_PASSWORD on top of a clean
        // environment.
        std::vector<std::string> environment = IsolatedEnvironment(dir, {registry});
        environment.insert(environment.end(), env.begin(), env.end());
        std::vector<std::string> argv{KESTRIN_EXE};
        argv.insert(argv.end(), args.begin(), args.end());
        // Every run of a test reuses the same two files; TChild truncates them on each start, so
        // only the latest run's output is read.
        const std::string out = dir.File("stdout"), err = dir.File("stderr");
        TResult result;
        // The child is a temporary: Wait allows it 120 s, and its destructor has run before the
        // files are read.
        result.Status = TChild(argv, environment, out, err).Wait(120);
        result.Out = ReadBytes(out);
        result.Err = ReadBytes(err);
        return result;
    }

    // Runs a script headless against the test module over this test's data folder.
    TResult Script(const std::string& text, std::vector<std::string> args = {},
                   const std::vector<std::string>& env = {}) {
        // The script always lives at test.ks, the path that failure reports name and ReportOf
        // rebuilds.
        WriteBytes(dir.File("test.ks"), text);
        // The caller's arguments come last: an option given twice takes its last value.
        std::vector<std::string> all{"--headless", "--module", TSTX01_MODULE, "--data", dir.File("data"),
                                     "--script", dir.File("test.ks")};
        all.insert(all.end(), args.begin(), args.end());
        return Run(all, env);
    }

    // The report line of a failure at that line of the script.
    std::string ReportOf(int line, const std::string& rest) {
        // For example ReportOf(31, "x") gives "<dir>/test.ks:31: x"; with an empty rest it matches
        // any report about that line.
        return dir.File("test.ks") + ":" + std::to_string(line) + ": " + rest;
    }

    TempDir dir;
    std::string registry;   // the environment entry naming the test's registry file
};

// The do/while(0) wrapper makes the macro a single statement; stderr and stdout are printed only
// when the status differs.
#define EXPECT_RUN(result, status)                                                            \
    do {                                                                                      \
        const TResult& r_ = (result);                                                         \
        EXPECT_EQ(r_.Status, status) << "stderr:\n" << r_.Err << "stdout:\n" << r_.Out;       \
    } while (0)

// Status 2 marks a command line that was refused; each case checks that a fragment appears in
// stdout and in stderr.
TEST_F(Kestrin, CommandLine) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: kestrin [OPTION]...", ""},
        {{"--version"}, 0, "kestrin (Velmora)", ""},
        {{"--bogus"}, 2, "", "kestrin: unrecognized option '--bogus'\nTry 'kestrin --help' for more information."},
        {{"--user"}, 2, "", "option '--user' requires an argument"},
        {{"--flags", "512"}, 2, "", "invalid flags '512' for --flags"},
        {{"--mode=x"}, 2, "", "invalid host code 'x' for --mode"},
        {{"--headless", "stray"}, 2, "", "unexpected argument 'stray'"},
        {{"--headless"}, 2, "", "--headless needs --script or --screenshot"},
        {{"--headless", "--script", "/nonexistent/script.ks"}, 2, "", "cannot read the script /nonexistent/script.ks"},
        {{"--company", "", "--headless", "--script", "x"}, 2, "", "must not be empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const TResult r = Run(c.args);
        EXPECT_RUN(r, c.status);
        EXPECT_TRUE(Contains(r.Out, c.out)) << r.Out;
        EXPECT_TRUE(Contains(r.Err, c.err)) << r.Err;
    }
    // Every option the help names is one the command line takes.
    const std::string help = Run({"--help"}).Out;
    for (const char* option : {"--module PATH", "--user ID", "--company ID", "--database NAME", "--mode HOSTCODE",
                               "--condition TEXT", "--flags N", "--modal", "--data DIR", "--script FILE",
                               "--headless", "--screenshot FILE.png", "--password-file FILE"})
        EXPECT_TRUE(Contains(help, option)) << option;
}

TEST_F(Kestrin, StartsThatFailEndWithStatusTwo) {
    // A script line the language does not know: nothing starts.
    TResult r = Script("expect rows 3\nclik btnOK\n");
    EXPECT_RUN(r, 2);
    EXPECT_TRUE(Contains(r.Err, "test.ks: line 2: unknown action \"clik\"")) << r.Err;
    // No window event is logged, so the script was rejected before the module was started.
    EXPECT_FALSE(Contains(r.Err, "event 256"));

    r = Script("expect rows 3\n", {"--module", dir.File("none.so")});
    EXPECT_RUN(r, 2);
    EXPECT_TRUE(Contains(r.Err, "cannot load the module " + dir.File("none.so"))) << r.Err;

    // The entry-property module beside the shell opens its window.
    WriteBytes(dir.File("test.ks"), "expect rows 3\n");
    // Without --module the run uses the default module, and the script still passes on it.
    r = Run({"--headless", "--data", dir.File("data"), "--script", dir.File("test.ks")});
    EXPECT_RUN(r, 0);

    // An unusable database name ends as a refused login, also with status 2.
    r = Script("expect rows 3\n", {"--database", "no/such"});
    EXPECT_RUN(r, 2);
    EXPECT_TRUE(Contains(r.Err, "kestrin: the login was refused")) << r.Err;
}

TEST_F(Kestrin, BrowsingChecksWhatTheUserSees) {
    // Every check holds up to the last line, which is chosen to fail so that the reported line
    // number can be asserted.
    const TResult r = Script(R"ks(# the window as it opens
expect events "256,272"
expect frmTSTX01.Caption = "设置分录性质-费用调整单(测试)"
expect state "浏览"
expect panel 1 = "共 3 笔"
expect panel 1 = sql "SELECT '共 ' || COUNT(*) || ' 笔' FROM AJSMB"
expect page "浏览"
expect focus gdHead
expect rows 3
expect field MB002 = "K501"
expect gdHead row 2 field MB002 = "K502"
expect gdHead row 3 field MB003 = sql "SELECT MB003 FROM AJSMB WHERE MB002 = 'K503'"
expect gdHead row 2 field MB021 = "N"
expect gdHead column MB002.Title = "单别"
expect gdHead column MB002.Visible = "True"
expect gdHead column COMPANY.Visible = "False"
expect gdHead column MB002.Width = "4"
expect gdHead.Visible = "True"
expect gdHead.Font.Name = "宋体"
expect gdHead.Color = "-2147483643"
expect gdHead.Align = "alNone"
expect miAdd.Enabled = "True"
expect lbOrder.ItemIndex = "-1"
expect menu miRecord = "新增(A)|更改(E)|删除(D)|-|保存(S)|取消(C)"
expect menu miView = "*显示表格(G)"
expect menu btnPrint = "打印清单|-打印明细"
expect menu gdHead = "重新整理|末笔"
expect message none
expect dialog none
expect sql "SELECT MB002 FROM AJSMB WHERE MB002 = 'none'" = "<none>"
expect closed   # not yet: the failure report would say so
)ks");
    // Status 1 marks a script that ran but had a check that failed.
    EXPECT_RUN(r, 1);
    // The first failure ends the script: every line before this one held.
    EXPECT_TRUE(Contains(r.Err, ReportOf(31, "expect closed: the window is still open"))) << r.Err;
}

TEST_F(Kestrin, AddEditAndDeleteARecord) {
    const TResult r = Script(R"ks(key F5
expect state "新增"
expect page "资料"
expect focus edMB002
type K509
key Tab
expect focus edMB003
type 9102
key F12
expect state "浏览"
expect rows 4
expect panel 1 = "共 4 笔"
expect sql "SELECT MB003 || '/' || MB048 || '/' || CREATOR FROM AJSMB WHERE MB002 = 'K509'" = "9102/1/DS"

click gdHead row 2 field MB003
expect field MB002 = "K502"
key F7
expect state "更改"
expect focus edMB003
focus edMB019
key End
type " 已调整"
key F12
expect sql "SELECT MB019 FROM AJSMB WHERE MB002 = 'K502'" = "汇总生成 已调整"

click gdHead row 1 field MB002
answer Cancel
key F8
expect message C/000001
expect dialog "确定删除此笔资料吗?"
expect rows 4
answer OK
click btnDelete
expect message C/000001
expect dialog "确定删除此笔资料吗?"
expect rows 3
expect sql "SELECT COUNT(*) FROM AJSMB WHERE MB002 = 'K501'" = "0"
expect message none
expect dialog none
close
expect closed
expect return 2
expect events "256,272,320,288,304"
)ks");
    // Status 0 only when every line held; stdout then carries the window's return code and value.
    EXPECT_RUN(r, 0);
    EXPECT_TRUE(Contains(r.Out, "ReturnCode=2\nReturnValue=\n")) << r.Out;
    // Each window event must appear on stderr with its number and name.
    for (const char* event : {"event 256 created", "event 272 shown", "event 320 closed", "event 288 hidden",
                              "event 304 destroyed"})
        EXPECT_TRUE(Contains(r.Err, event)) << event;
}

TEST_F(Kestrin, LookupAndPickWindows) {
    // Queued picks answer the next lookup window; without one, keys drive the open window
    // directly, as the F3 phrase list shows.
    const TResult r = Script(R"ks(key F5
pick 2
key F2
expect picked "K501|K502|K503|K504|K505"
expect field MB002 = "K502"
pick cancel
key F2
expect field MB002 = "K502"
# Without a queued pick the next lines drive the window.
focus edMB019
key F3
expect focus lbPhrases
key Down
key Enter
expect picked "逐张生成凭证|月底汇总生成"
expect field MB019 = "月底汇总生成"
pick 1 column 3
key F4
expect picked "，|‘|「"
expect field MB019 = "月底汇总生成、"
expect dialog none
answer No
close
expect closed
expect message D/000001
)ks");
    EXPECT_RUN(r, 0);
}

TEST_F(Kestrin, SelectionsMenusAndClicks) {
    // A leading "-" in an expected menu marks a disabled item, as the flags test shows with
    // btnAdd. That is why clicking the second print item leaves panel 2 unchanged.
    const TResult r = Script(R"ks(click gdHead "末笔"
expect field MB002 = "K503"
click btnPrint "打印清单"
expect panel 2 = "打印清单"
click btnPrint "打印明细"
expect panel 2 = "打印清单"
click miView "显示表格(&G)"
expect gdHead.Visible = "False"
expect menu miView = "显示表格(G)"
click miShowGrid
expect gdHead.Visible = "True"
select lbOrder "凭证单别"
expect lbOrder.ItemIndex = "1"
expect gdHead row 1 field MB003 = "9101"
expect gdHead row 3 field MB003 = "9102"
dblclick gdHead row 3 field MB003
expect state "更改"
expect field MB002 = "K502"
select cboMB048 "逐张生成"
expect cboMB048.Text = "逐张生成"
select rdgMB021 "汇总(Y)"
expect rdgMB021.ItemIndex = "0"
focus edMB019
expect field MB048 = "1"
expect field MB021 = "Y"
click miRecord "保存(S)"
expect sql "SELECT MB048 || MB021 FROM AJSMB WHERE MB002 = 'K502'" = "1Y"
key Alt+R
key Down
key Enter
expect state "更改"
click miRecord "取消(C)"
expect state "浏览"
key Ctrl+Tab
expect page "浏览"
dblclick gdHead
expect state "更改"
click btnSave
expect state "浏览"
)ks");
    EXPECT_RUN(r, 0);
}

TEST_F(Kestrin, CommandsAndTime) {
    // run executes a shell command with VELMORA_DATA_DIR set and fails on a nonzero status. wait
    // advances the clock, and panel 2 fills only between 400 and 600 ms.
    const TResult r = Script(R"ks(run "test -f \"$VELMORA_DATA_DIR/DEMO.db\" && touch \"$VELMORA_DATA_DIR/ran\""
run "test -f \"$VELMORA_DATA_DIR/ran\""
expect panel 2 = ""
wait 400
expect panel 2 = ""
wait 200
expect panel 2 = "就绪"
)ks");
    EXPECT_RUN(r, 0);
}

TEST_F(Kestrin, SessionConditionOpenModeAndFlags) {
    // --condition selects the record the window starts on.
    TResult r = Script("expect field MB002 = \"K502\"\nexpect state \"浏览\"\n", {"--condition", "K502"});
    EXPECT_RUN(r, 0);
    // --mode 1 opens in the add state; the queued No answers the unsaved-record question asked
    // when the script ends.
    r = Script("expect state \"新增\"\nexpect focus edMB002\nanswer No\n", {"--mode", "1"});
    EXPECT_RUN(r, 0);
    // Host flags 0 clear the add, edit and delete commands.
    r = Script(R"ks(expect menu miRecord = "-新增(A)|-更改(E)|-删除(D)|-|保存(S)|取消(C)"
expect btnAdd.Enabled = "False"
key F5
expect state "浏览"
)ks",
               {"--flags", "0"});
    EXPECT_RUN(r, 0);
    // The session: the defaults, the environment's user, the command line's.
    EXPECT_RUN(Script("expect panel 3 = \"DS@DEMO/DEMO\"\n"), 0);
    r = Script("expect panel 3 = \"U1@DEMO/DEMO\"\nkey F5\ntype K510\nkey F12\n"
               "expect sql \"SELECT CREATOR FROM AJSMB WHERE MB002 = 'K510'\" = \"U1\"\n",
               {}, {"VELMORA_USER=U1"});
    EXPECT_RUN(r, 0);
    // The command line's --user wins over VELMORA_USER, and a new database name gets its own file
    // under data.
    r = Script("expect panel 3 = \"U2@DEMO/ACME\"\nexpect rows 3\n", {"--user", "U2", "--database", "ACME"},
               {"VELMORA_USER=U1"});
    EXPECT_RUN(r, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("data/ACME.db")));
}

TEST_F(Kestrin, ModalRun) {
    // Compared with a normal close, the modal run logs event 320 twice, and the return code is
    // still 2.
    const TResult r = Script(R"ks(expect state "浏览"
close
expect closed
expect return 2
expect events "256,272,320,288,320,304"
)ks",
                             {"--modal"});
    EXPECT_RUN(r, 0);
}

TEST_F(Kestrin, AModalWindowThatRefusesToCloseEndsItsRun) {
    // The window asks whether to save; nobody answers, so it stays open.
    const TResult r = Script("key F5\ntype K513\n", {"--modal"});
    EXPECT_RUN(r, 1);
    EXPECT_TRUE(Contains(r.Err, "test.ks: after line 2: a message dialog without a queued answer")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "kestrin: Modal window frmTSTX01 waits for input that no one can give")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "event 304 destroyed")) << r.Err;
}

TEST_F(Kestrin, AScriptEndingWithTheWindowOpenFreesItAndAnswersWhatItAsks) {
    // The queued Yes answers the save question when the script ends, so the record is stored; the
    // next run over the same data folder counts it.
    TResult r = Script("key F5\ntype K511\nanswer Yes\n");
    EXPECT_RUN(r, 0);
    EXPECT_TRUE(Contains(r.Err, "event 320 closed")) << r.Err;
    EXPECT_TRUE(Contains(r.Err, "event 304 destroyed")) << r.Err;
    r = Script("expect sql \"SELECT COUNT(*) FROM AJSMB WHERE MB002 = 'K511'\" = \"1\"\n");
    EXPECT_RUN(r, 0);
    // Asked with nothing queued: the script fails after its last line.
    r = Script("key F5\ntype K512\n");
    EXPECT_RUN(r, 1);
    EXPECT_TRUE(Contains(r.Err, "test.ks: after line 2: a message dialog without a queued answer: "
                                "\"新增的资料尚未保存, 是否保存?\""))
        << r.Err;
    // An answer that no dialog took is worth a warning, not a failure.
    r = Script("answer OK\nexpect message none\n");
    EXPECT_RUN(r, 0);
    EXPECT_TRUE(Contains(r.Err, "1 queued answer(s) found no message dialog")) << r.Err;
}

TEST_F(Kestrin, FailuresNameTheLineTheCheckAndTheActualValue) {
    const struct {
        const char* script;
        int line;
        const char* report;
    } cases[] = {
        {"expect rows 4\n", 1, "expect rows 4: actual 3"},
        {"expect state \"新增\"\n", 1, "expect state \"新增\": actual \"浏览\""},
        {"key F5\nexpect field MB001 = \"K6\"\n", 2, "expect field MB001 = \"K6\": actual \"K5\""},
        {"expect gdHead row 2 field MB003 = sql \"SELECT '9101'\"\n", 1,
         "expect gdHead row 2 field MB003 = sql \"SELECT '9101'\": actual \"9102\""},
        {"expect gdHead row 9 field MB003 = \"\"\n", 1, "row 9 is not loaded (3 rows)"},
        {"expect sql \"SELECT COUNT(*) FROM AJSMB\" = \"2\"\n", 1, "actual \"3\""},
        {"expect menu btnPrint = \"打印清单|打印明细\"\n", 1, "actual \"打印清单|-打印明细\""},
        {"expect focus edMB002\n", 1, "expect focus edMB002: actual gdHead"},
        {"expect page \"资料\"\n", 1, "actual \"浏览\""},
        {"expect message E/000003\n", 1, "expect message E/000003: actual none"},
        {"answer OK\nkey F5\nkey F12\nexpect message E/000032\n", 4, "expect message E/000032: actual E/000003"},
        {"answer OK\nkey F5\nkey F12\nexpect dialog none\n", 4, "expect dialog none: actual \"单别 不可空白!\""},
        {"expect picked \"K501\"\n", 1, "no lookup or pick window was shown"},
        {"expect closed\n", 1, "expect closed: the window is still open"},
        {"expect return 1\n", 1, "actual 0"},
        {"expect events \"256\"\n", 1, "actual \"256,272\""},
        {"expect gdHead.Colour = \"1\"\n", 1, "no property Colour"},
        {"click btnNothing\n", 1, "click btnNothing: no component named btnNothing"},
        {"focus edMB002\n", 1, "edMB002 is not showing"},
        {"select cboMB048 \"x\"\n", 1, "cboMB048 has no item \"x\" (items: 逐张生成|汇总生成)"},
        {"select cboMB048 \"逐张生成\"\n", 1, "cboMB048 is not showing (hidden, or on a page that is not active)"},
        {"select lbOrder \"x\"\n", 1, "lbOrder has no item \"x\" (items: 单别|凭证单别)"},
        {"click btnPrint \"打印\"\n", 1, "btnPrint's menu has no item \"打印\" (items: 打印清单|打印明细)"},
        {"click gdHead row 1 field COMPANY\n", 1, "the grid gdHead shows no column COMPANY"},
        {"key F5\nkey F12\n", 2, "key F12: a message dialog without a queued answer: \"单别 不可空白!\""},
        {"answer Retry\nkey F5\nkey F12\n", 3, "the answer Retry finds no such button on the dialog \"单别 不可空白!\""},
        {"pick 7\nkey F5\nkey F2\n", 1, "pick 7: Row 7 is not listed (5 rows)"},
        {"pick 1 column 2\nkey F5\nkey F2\n", 1, "The pick list answers rows, not cells"},
        {"run \"exit 3\"\n", 1, "run \"exit 3\": the command ended with status 3"},
        {"expect sql \"DELETE FROM AJSMB\" = \"\"\n", 1, "expect sql \"DELETE FROM AJSMB\" = \"\": Only reading is allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Each case starts from a fresh data folder, so changes made by an earlier case cannot
        // shift counts or rows.
        std::filesystem::remove_all(dir.File("data"));
        const TResult r = Script(c.script);
        EXPECT_RUN(r, 1);
        // Both the test.ks:line prefix and the case's report text must appear on stderr.
        EXPECT_TRUE(Contains(r.Err, ReportOf(c.line, "")) && Contains(r.Err, c.report)) << r.Err;
    }
}

TEST_F(Kestrin, TheFirstFailureEndsTheScript) {
    // The first check fails, so the run line after it never executes and the file is not created.
    const TResult r = Script("expect rows 4\nrun \"touch \\\"$VELMORA_DATA_DIR/ran\\\"\"\n");
    EXPECT_RUN(r, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/ran")));
    // A refused write changed nothing.
    EXPECT_RUN(Script("expect sql \"DELETE FROM AJSMB\" = \"\"\n"), 1);
    // Rows are still 3 after the refused DELETE, so that check had no side effect.
    EXPECT_RUN(Script("expect rows 3\n"), 0);
}

TEST_F(Kestrin, ARemoteServerWantsAPasswordFromAFileOrTheEnvironment) {
    // The daemon over this test's data folder, with its demonstration users.
    const TServerSettings settings = SqliteSettings(dir.File("server"));
    const auto daemon = StartDaemon(settings, "DEMO");
    WriteClientConfig(DaemonClientConfig(*daemon));
    const std::string script = R"ks(expect rows 3
key F5
type K520
key F12
expect sql "SELECT CREATOR FROM AJSMB WHERE MB002 = 'K520'" = "DS"
close
expect closed
)ks";
    TResult r = Script(script);
    // With no password at all, the start stops with status 2.
    EXPECT_RUN(r, 2);
    EXPECT_TRUE(Contains(r.Err, "needs a password: set VELMORA_PASSWORD or give --password-file FILE")) << r.Err;

    r = Script(script, {}, {"VELMORA_PASSWORD=wrong"});
    EXPECT_RUN(r, 2);
    EXPECT_TRUE(Contains(r.Err, "kestrin: the login was refused")) << r.Err;

    WriteBytes(dir.File("password"), "demo\n");
    // The password file wins over the wrong value in the environment.
    r = Script(script, {"--password-file", dir.File("password")}, {"VELMORA_PASSWORD=wrong"});
    EXPECT_RUN(r, 0);
    // The record went to the daemon's database, not to a local one.
    EXPECT_FALSE(std::filesystem::exists(dir.File("data/DEMO.db")));
}

// The daemon over a company database of its own (a schema of a unique name,
// dropped once the daemon has stopped) on the PostgreSQL the test script started.
class TPgCompany {
public:
    // The name joins the process id and a per-process counter, so parallel test processes, and
    // several companies in one process, get distinct schemas.
    explicit TPgCompany(const std::string& conninfo)
        : Database("KST" + std::to_string(getpid()) + "_" + std::to_string(++made_)),
          drop_([conninfo, database = Database] { TPgStorage(conninfo, database).DropSchema(); }) {
        TServerSettings settings;
        settings.Kind = TStorageKind::PostgreSQL;
        settings.ConnInfo = conninfo;
        Daemon = StartDaemon(settings, Database);
    }

    const std::string Database;

private:
    // One counter is shared by every instance in the process.
    static inline int made_ = 0;
    TScopeGuard<std::function<void()>> drop_;

public:
    // Last: the daemon stops before the schema is dropped.
    std::unique_ptr<TAppServerDaemon> Daemon;
};

// Skips the test unless VELMORA_TEST_PG is set and non-empty; the variable named by pg is declared
// in the caller's scope.
#define PG_OR_SKIP(pg)                                                                              \
    const char* pg = std::getenv("VELMORA_TEST_PG");                                                \
    if (!pg || !*pg) GTEST_SKIP() << "VELMORA_TEST_PG is not set: scripts/test.sh starts PostgreSQL"

TEST_F(Kestrin, AScriptRunsAgainstTheDaemonOverPostgreSQL) {
    PG_OR_SKIP(pg);
    const TPgCompany company(pg);
    const std::string& database = company.Database;
    WriteClientConfig(DaemonClientConfig(*company.Daemon));
    // The expected panel text splices the generated database name between two raw strings.
    const TResult r = Script(R"ks(expect rows 3
expect panel 3 = "DS@DEMO/)ks" + database + R"ks("
key F5
type K530
key Tab
type 9102
key F12
expect sql "SELECT MB003 || '/' || CREATOR FROM AJSMB WHERE MB002 = 'K530'" = "9102/DS"
click gdHead row 1 field MB002
key F7
focus edMB019
key End
type "月结"
key F12
expect sql "SELECT MB019 FROM AJSMB WHERE MB002 = 'K501'" = "逐张生成月结"
click gdHead row 2 field MB002
answer OK
key F8
expect message C/000001
expect sql "SELECT COUNT(*) FROM AJSMB" = "3"
close
expect closed
)ks",
                             {"--database", database}, {"VELMORA_PASSWORD=demo"});
    EXPECT_RUN(r, 0);
    // Nothing went to a local database.
    EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
}

// The script guide's example (add, edit and delete an entry property) on the
// entry-property window: in-process over SQLite, and through the daemon over PostgreSQL.
TEST_F(Kestrin, TheGuidesExampleRunsOnTheEntryPropertyWindow) {
    // The example is read from the guide file named by KESTRIN_SCRIPT_DOC when the test runs, so
    // the guide's own text is what gets run.
    const std::string example = DocumentedScript(KESTRIN_SCRIPT_DOC);
    ASSERT_FALSE(example.empty());
    {
        SCOPED_TRACE("in-process");
        EXPECT_RUN(Script(example, {"--module", TOVI58_MODULE}), 0);
        EXPECT_TRUE(std::filesystem::exists(dir.File("data/DEMO.db")));
    }
    SCOPED_TRACE("daemon over PostgreSQL");
    // The in-process half has already run and been checked when the PostgreSQL half is skipped.
    PG_OR_SKIP(pg);
    const TPgCompany company(pg);
    WriteClientConfig(DaemonClientConfig(*company.Daemon));
    // Removing data/ first lets the final check prove that the daemon run made no local database.
    std::filesystem::remove_all(dir.File("data"));
    EXPECT_RUN(Script(example, {"--module", TOVI58_MODULE, "--database", company.Database}, {"VELMORA_PASSWORD=demo"}),
               0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
}

}  // namespace
