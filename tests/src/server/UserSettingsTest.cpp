// The user-settings store through the broker's counter: the work center's
// counter over the in-process application server, so that what one call
// writes the next one reads.
#include <gtest/gtest.h>

#include "services/appserver/AppServer.h"
#include "services/workcenter/Counter.h"
#include "services/workcenter/ServerLink.h"
#include "src/server/Brokers.h"
#include "src/server/UserSettings.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"

namespace {

// Fixture whose broker counter talks through a link to an in-process application server with its
// data in a temporary folder. Values written by one call are therefore read back by the next,
// logged in as DS of DEMO for TOVI58.
class UserSettingsTest : public ::testing::Test {
protected:
    UserSettingsTest() {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        link.SetLogin({"DS", "DEMO", "DEMO", ""});
        brokers->UserID = "DS";
        brokers->CompanyID = "DEMO";
        brokers->DatabaseName = "DEMO";
        brokers->ProgramID = "TOVI58";
        brokers->Counter = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TCounter>(link)));
    }

    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    TServerLink link{[this](const TWorkCenterLogin&, const std::string&) {
        TServerSettings settings;
        settings.DataFolder = dir.File("data");
        return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
    }};
    TFormPtr<TTestWindow> window = MakeForm<TTestWindow>("frmTest");
    TBrokers* brokers = new TBrokers(window.get());
};

TEST_F(UserSettingsTest, FlagsHaveTheirDefaultsUntilWritten) {
    const struct {
        const TUserSettingFlag& flag;
        bool written;
    } cases[] = {{kFocusPageOne, false}, {kKeepOnAdd, false}, {kColorManage, true}, {kFastInputEnabled, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag.Key);
        EXPECT_EQ(ReadUserSettingFlag(*brokers, c.flag), c.flag.Default);
        // An empty string from a write means it succeeded; a failure gives its message instead.
        EXPECT_EQ(WriteUserSettingFlag(*brokers, c.flag, c.written), "");
        EXPECT_EQ(ReadUserSettingFlag(*brokers, c.flag), c.written);
    }
    // Switching the program shows each flag's scope. A flag stored for all programs reads back its
    // written false, while a per-program flag falls back to its default.
    brokers->ProgramID = "TOVI59";
    EXPECT_FALSE(ReadUserSettingFlag(*brokers, kFocusPageOne)) << "written for all programs";
    EXPECT_FALSE(ReadUserSettingFlag(*brokers, kColorManage)) << "written for TOVI58 only: the default";
}

TEST_F(UserSettingsTest, NumberSettingsAreOneGroupDocument) {
    TNumberFieldsSetting setting;
    EXPECT_FALSE(ReadNumberFieldsSetting(*brokers, setting)) << "nothing stored yet";
    EXPECT_EQ(setting, TNumberFieldsSetting{});
    // The constructor order here is QuantityFieldAutoZero, QuantityFieldThousand,
    // MoneyFieldAutoZero, MoneyFieldThousand, as the expected text lays them out. Enabled is
    // written "True" regardless of the four values.
    const TNumberFieldsSetting written{false, true, true, false};
    EXPECT_EQ(written.Text(),
              "<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>False</QuantityFieldAutoZero>  "
              "<QuantityFieldThousand>True</QuantityFieldThousand>  <MoneyFieldAutoZero>True</MoneyFieldAutoZero>  "
              "<MoneyFieldThousand>False</MoneyFieldThousand></NumberFieldsSetting>");
    EXPECT_EQ(WriteNumberFieldsSetting(*brokers, written), "");
    // Read under another program, the setting still comes back as written, so the group document
    // is stored for every program.
    brokers->ProgramID = "TOVI59";
    ASSERT_TRUE(ReadNumberFieldsSetting(*brokers, setting));
    EXPECT_EQ(setting, written);
}

TEST_F(UserSettingsTest, AFailingStoreGivesDefaultsAndTheReason) {
    auto failing = std::make_shared<TFakeService>("Counter");
    // A counter whose GETCOUNTER throws: reads give the flag's default (true for kKeepOnAdd), and
    // writes return the exception's text.
    failing->On("GETCOUNTER", [](OleArgs&) -> Variant { throw EOleError("the counter is gone"); });
    brokers->Counter = failing->AsVariant();
    EXPECT_TRUE(ReadUserSettingFlag(*brokers, kKeepOnAdd));
    EXPECT_EQ(WriteUserSettingFlag(*brokers, kKeepOnAdd, false), "the counter is gone");
    // The stored text is unclosed XML, so parsing fails and the default is used.
    failing->On("GETCOUNTER", [](OleArgs&) { return Variant("<InputSettings002><IsKeepOnAdd>true"); });
    EXPECT_TRUE(ReadUserSettingFlag(*brokers, kKeepOnAdd)) << "not XML: the default";
    failing->On("GETCOUNTER", [](OleArgs&) { return Variant("<InputSettings002><IsKeepOnAdd>true</IsKeepOnAdd></InputSettings002>"); });
    // Well-formed text whose value is "true" reads as false, because only the exact "True" counts.
    EXPECT_FALSE(ReadUserSettingFlag(*brokers, kKeepOnAdd)) << "\"true\" is not \"True\"";
    EXPECT_TRUE(ReadUserSettingFlag(*brokers, "InputSettings002", "IsKeepOnAdd", false, true));
}

}  // namespace
