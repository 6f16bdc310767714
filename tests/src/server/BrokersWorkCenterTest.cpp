// The broker against the work center stand-in and its services, over an
// in-process application server with the demonstration data, logged in as user
// DS of company DEMO.
#include <gtest/gtest.h>

#include "tests/src/server/DemoBrokers.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

// Fixture over the demonstration broker. Its working locale is Chinese UTF-8, and its client
// settings use UI code page 936 with a module folder in the test's temporary directory.
class BrokersWorkCenterTest : public DemoBrokersTest {
protected:
    // Declared as a member, so the locale is set for the whole life of each test in this fixture,
    // setup included.
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};

    void SetUp() override {
        // TOVI77 is installed, but the rights table gives it to nobody.
        Install("[CodePage]\nUICodePage=936\n[WorkDLLPath]\nPath1=" + dir.File("modules") + "\n");
        WriteBytes(dir.File("modules/TOVI77.so"), "");
    }
};

// ConnectServices is called twice. The second call must hand back the very same dispatch objects,
// so services already connected are kept rather than made again.
TEST_F(BrokersWorkCenterTest, ConnectsOnceAndReadsTheProgramAndTheSystemValues) {
    ASSERT_TRUE(brokers->ConnectServices());
    const auto validator = brokers->Validator.AsDispatch();
    const auto counter = brokers->Counter.AsDispatch();
    ASSERT_TRUE(brokers->ConnectServices());
    EXPECT_EQ(brokers->Validator.AsDispatch(), validator);
    EXPECT_EQ(brokers->Counter.AsDispatch(), counter);
    EXPECT_TRUE(brokers->Pikvalo.IsDispatch());

    EXPECT_EQ(brokers->ProgramName, "设置分录性质-费用调整单");
    EXPECT_EQ(brokers->PrintProgram, "TOVI58");
    EXPECT_TRUE(brokers->ProgramFlag);
    // Setting the window's UI code to 437 and loading the program information again turns the same
    // program into its English name. The name follows the code in force at load time.
    window->UICode = "437";
    brokers->LoadProgramInfo();
    EXPECT_EQ(brokers->ProgramName, "Entry Properties - Expense Adjustment");

    ASSERT_TRUE(brokers->LoadSysParams());
    EXPECT_EQ(brokers->GetSysParam("qvn002"), "维尔摩拉演示公司");
    EXPECT_EQ(brokers->GetSysParam("SYS002"), "/");
}

TEST_F(BrokersWorkCenterTest, ProgramTitles) {
    ASSERT_TRUE(brokers->ConnectServices());
    EXPECT_EQ(brokers->GetProgramTitle("TOVI58"), "设置分录性质-费用调整单");
    EXPECT_EQ(brokers->GetProgramTitle("AJSI99"), "AJSI99");
    EXPECT_EQ(brokers->GetProgramTitle("X' OR '1'='1"), "X' OR '1'='1") << "the id stays one quoted value";
}

TEST_F(BrokersWorkCenterTest, ExecWorkWithoutRightsShowsItsMessage) {
    ASSERT_TRUE(brokers->ConnectServices());
    Variant result;
    {
        TDialogAnswerer answerer;
        answerer.Click("OK");
        // The same result, -5, comes back with the message shown (third argument true) and without
        // it (false). That argument only decides whether the dialog appears.
        EXPECT_EQ(brokers->ExecWork("TOVI77", "", true, result), -5);
        ASSERT_EQ(answerer.Shown().size(), 1u);
        EXPECT_EQ(answerer.Shown()[0].Text, "[TOVI77]作业程序无运行作业权限! ");
    }
    // The first answerer ended with its block. This one has no clicks queued and only records, so
    // an empty list proves no dialog came up at all.
    TDialogAnswerer silent;
    EXPECT_EQ(brokers->ExecWork("TOVI77", "", false, result), -5);
    EXPECT_TRUE(silent.Shown().empty());
}

TEST_F(BrokersWorkCenterTest, MessagesComeFromTheWorkCenterTable) {
    TDialogAnswerer answerer;
    answerer.Click("OK");
    // This runs without ConnectServices: a message of kind E with code 100007 is still read from
    // the work center's table.
    brokers->ShowMessageByCode("E", "100007");
    ASSERT_EQ(answerer.Shown().size(), 1u);
    EXPECT_EQ(answerer.Shown()[0].Text, "单别不存在或不符合条件! ");
}

}  // namespace
