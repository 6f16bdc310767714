// The shell's scripts against the two daemons the test script started over one
// PostgreSQL database: the script guide's example behind a round-robin proxy,
// and two users, one on each daemon, working on the same records at the same
// time. Their scripts wait for each other through files in the folder both get
// as --data (a remote server keeps nothing there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/RoundRobinProxy.h"
#include "tests/services/appserver/TestBackends.h"
#include "tests/shell/KestrinProcess.h"
#include "tests/support/TempDir.h"

namespace {

struct TRun {
    int Status = -1;
    std::string Err;
};

// One user at a machine of his own: a client installation whose server is `port`.
class TClientMachine {
public:
    TClientMachine(uint16_t port, std::string syncFolder)
        : registry_(WriteClientInstallation(dir_, "[Server Information]\nComputerName=localhost\nServerPort=" +
                                                      std::to_string(port) + "\n")),
          sync_(std::move(syncFolder)) {}

    // Starts kestrin headless with the script over the company database.
    std::unique_ptr<TChild> Start(const std::string& script, const std::string& database) {
        WriteBytes(dir_.File("test.ks"), script);
        return std::make_unique<TChild>(
            std::vector<std::string>{KESTRIN_EXE, "--headless", "--module", TOVI58_MODULE, "--database",
                                     database, "--data", sync_, "--script", dir_.File("test.ks")},
            IsolatedEnvironment(dir_, {registry_, "VELMORA_PASSWORD=demo"}), dir_.File("stdout"), dir_.File("stderr"));
    }
    TRun Finish(TChild& child) {
        TRun run;
        run.Status = child.Wait(120);
        run.Err = ReadBytes(dir_.File("stderr"));
        return run;
    }

private:
    TempDir dir_;
    std::string registry_, sync_;
};

// A script line that waits (at most a minute) for the other script to leave a file.
std::string AwaitFile(const std::string& name) {
    return "run \"for i in $(seq 1200); do [ -f \\\"$VELMORA_DATA_DIR/" + name +
           "\\\" ] && exit 0; sleep 0.05; done; exit 1\"\n";
}
std::string LeaveFile(const std::string& name) { return "run \"touch \\\"$VELMORA_DATA_DIR/" + name + "\\\"\"\n"; }

// The window just opened: K501 is edited, `text` appended to its remark (not saved yet).
std::string EditK501Remark(const std::string& text) {
    return "expect rows 3\n"
           "expect field MB002 = \"K501\"\n"
           "key F7\n"
           "focus edMB019\n"
           "key End\n"
           "type \"" + text + "\"\n";
}

// A new record K504 with its voucher type, ready to save.
const std::string kNewK504 = "key F5\n"
                             "pick 4\n"
                             "key F2\n"
                             "expect field MB002 = \"K504\"\n"
                             "focus edMB003\n"
                             "type 9102\n";

class TwoDaemonScripts : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(db);
        const char* daemons = std::getenv("VELMORA_TEST_DAEMONS");
        if (!daemons || !*daemons) GTEST_SKIP() << "VELMORA_TEST_DAEMONS is not set: scripts/test.sh starts two daemons";
        targets = ParseProxyTargets(daemons);
        ASSERT_EQ(targets.size(), 2u);
        db.OpenCompany();   // the daemons serve it; a login never makes one
        std::filesystem::create_directories(sync.Path());
    }

    TTestDatabase db{TestBackend::PostgreSQL};
    std::vector<TProxyTarget> targets;
    TempDir sync;
};

#define EXPECT_RUN(run, status) EXPECT_EQ((run).Status, status) << "stderr:\n" << (run).Err

TEST_F(TwoDaemonScripts, TheGuidesExampleRunsBehindTheLoadBalancer) {
    const std::string example = DocumentedScript(KESTRIN_SCRIPT_DOC);
    ASSERT_FALSE(example.empty());
    TRoundRobinProxy proxy(targets);
    TClientMachine machine(proxy.Port(), sync.Path().string());
    auto child = machine.Start(example, db.Name());
    EXPECT_RUN(machine.Finish(*child), 0);
    const std::vector<int> handed = proxy.Handed();
    EXPECT_GT(handed[0], 0);
    EXPECT_GT(handed[1], 0) << "the shell's connections went to both daemons";
}

// Two clients edit K501, each through a daemon of its own: the first save is
// kept; the second is a reconcile error and saves nothing. Then a record the
// second would add is checked against what the first added through the other daemon.
TEST_F(TwoDaemonScripts, TheSecondSaveOfOneRecordIsAReconcileErrorOnTheOtherDaemon) {
    const std::string first = EditK501Remark("甲") + AwaitFile("second-editing") +
                              "key F12\n"
                              "expect state \"浏览\"\n"
                              "expect sql \"SELECT MB019 FROM AJSMB WHERE MB002 = 'K501'\" = \"逐张生成甲\"\n" +
                              // A new record, which the second client then tries to add too.
                              kNewK504 + "key F12\n"
                              "expect sql \"SELECT CREATOR FROM AJSMB WHERE MB002 = 'K504'\" = \"DS\"\n"
                              "key Esc\n" +
                              LeaveFile("first-saved") +
                              "close\n"
                              "expect closed\n"
                              "expect dialog none\n";
    const std::string second = EditK501Remark("乙") + LeaveFile("second-editing") + AwaitFile("first-saved") +
                               "answer OK\n"
                               "answer OK\n"
                               "key F12\n"
                               "expect dialog \"记录已被其他用户更改或删除，请重新查询后再修改\"\n"
                               "expect dialog \"存档失败!\"\n"
                               "expect message E/000008\n"
                               "expect state \"更改\"\n"
                               "expect sql \"SELECT MB019 FROM AJSMB WHERE MB002 = 'K501'\" = \"逐张生成甲\"\n"
                               "expect sql \"SELECT FLAG FROM AJSMB WHERE MB002 = 'K501'\" = \"2\"\n"
                               // The edit is given up, as the message advises.
                               "answer OK\n"
                               "key Esc\n"
                               "expect message C/000002\n"
                               "expect state \"浏览\"\n" +
                               // K504, added a moment ago through the other daemon, is refused here.
                               kNewK504 + "answer OK\n"
                               "key F12\n"
                               "expect message E/000002\n"
                               "expect state \"新增\"\n"
                               "expect sql \"SELECT COUNT(*) FROM AJSMB\" = \"4\"\n"
                               "answer OK\n"
                               "key Esc\n"
                               "close\n"
                               "expect closed\n";
    TClientMachine one(targets[0].Port, sync.Path().string()), other(targets[1].Port, sync.Path().string());
    auto firstChild = one.Start(first, db.Name());
    auto secondChild = other.Start(second, db.Name());
    const TRun firstRun = one.Finish(*firstChild), secondRun = other.Finish(*secondChild);
    EXPECT_RUN(firstRun, 0);
    EXPECT_RUN(secondRun, 0);
}

}  // namespace
