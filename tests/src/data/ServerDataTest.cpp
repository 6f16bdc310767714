// The data module against the real application server over each storage
// backend: in-process for the loopback address, and through the daemon over
// TCP with the work center's login for any other address.
#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/db/Fields.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/LookupServer.h"
#include "services/workcenter/Counter.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/Validator.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/data/BaseCD.h"
#include "src/lib/LibRTTI.h"
#include "src/server/Brokers.h"
#include "tests/services/appserver/TestBackends.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"

namespace {

class ServerDataTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        // Skipped when the backend is unavailable. The registry file points ClientPath at the
        // temporary client folder, and the default address is loopback.
        SKIP_WITHOUT_BACKEND(db);
        settings.Kind = GetParam() == TestBackend::SQLite ? TStorageKind::SQLite : TStorageKind::PostgreSQL;
        settings.DataFolder = db.Folder();
        settings.ConnInfo = db.ConnInfo();
        OpenCompanyDatabase(settings, db.Name());
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        Config("127.0.0.1", 211);
        // The settings are copied so each server the opener makes has its own copy, independent of
        // the fixture member.
        const TServerSettings s = settings;
        link.SetOpener([s](const TWorkCenterLogin&, const std::string&) {
            return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(s)));
        });
        // This login is used by the Counter and Validator, which are both built on the same link.
        link.SetLogin({"DS", "DEMO", db.Name(), "demo"});
        brokers->UserID = "DS";
        brokers->CompanyID = "DEMO";
        brokers->DatabaseName = db.Name();
        brokers->ProgramID = "TOVI58";
        brokers->Counter = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TCounter>(link)));
        brokers->Validator = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TValidator>(link)));
        dm = NewDataModule<TdmBase>(window.get());
        dm->Brokers = brokers;
        dm->cdsMain->SetProviderName("pvdMain");
    }
    // Unregisters the classes that InProcess may have registered, so a later test cannot find
    // them.
    void TearDown() override {
        UnregisterOleClass("TessmarS.Class1");
        UnregisterOleClass("PikvaloS.Class1");
    }
    void Config(const std::string& host, int port) {
        WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n[Server Information]\nComputerName=" +
                                                        host + "\nServerPort=" + std::to_string(port) + "\n");
    }
    void InProcess() {
        const TServerSettings s = settings;
        // Registering both class names lets a loopback connect create the servers in-process,
        // sharing the same settings.
        RegisterOleClass("TessmarS.Class1", [s] { return std::make_shared<TAppServer>(s); });
        RegisterOleClass("PikvaloS.Class1", [] { return std::make_shared<TLookupServer>(); });
    }
    TField* Main(const char* name) { return dm->cdsMain->FieldByName(name); }
    // A column of a row of AJSMB as the server holds it.
    std::string Stored(const char* column, const char* mb002) {
        // The column name is pasted into the SQL, while the MB002 value travels as a bound
        // parameter. A non-array result means no row.
        const Variant rows = link.Query(db.Name(), std::string("SELECT ") + column + " FROM AJSMB WHERE MB002 = ?",
                                        column, Variant::ArrayOf({mb002}));
        return rows.IsArray() ? rows[0][0].AsString() : "<none>";
    }
    // Adds a record, edits it twice and checks the counter the server keeps.
    void CountChanges() {
        // The clock is fixed, and the test expects the server's today to equal it, so CREATE_DATE
        // and MODI_DATE can be compared as "20240305".
        FixedClock clock(EncodeDate(2024, 3, 5));
        dm->RefreshToday();
        EXPECT_EQ(dm->Today, "20240305");
        TClientDataSet* main = dm->cdsMain;
        main->Append();
        SetFieldValue(Main("MB001"), "K5", false);
        SetFieldValue(Main("MB002"), "T901", false);
        EXPECT_EQ(Main("CREATE_DATE")->AsString(), "20240305");
        main->Post();
        ASSERT_TRUE(dm->SaveData(main));
        EXPECT_EQ(Stored("FLAG", "T901"), "1");
        EXPECT_EQ(Stored("CREATOR", "T901"), "DS");
        // Each pass edits the record in the window's edit state and saves it. FLAG counts up from
        // 1 to 2 and then 3, and MODI_DATE is stamped each time.
        for (const char* expected : {"2", "3"}) {
            window->Edit = 1;
            main->Edit();
            SetFieldValue(Main("MB019"), std::string("edit ") + expected, false);
            ASSERT_TRUE(dm->SaveData(main));
            EXPECT_EQ(Stored("FLAG", "T901"), expected);
            EXPECT_EQ(Stored("MODI_DATE", "T901"), "20240305");
        }
    }

    // A window whose required check always passes and whose rights hook does nothing. EditState
    // reports whatever the test puts in Edit.
    class TWindow : public TTestWindow, public IDataModuleWindow {
    public:
        using TTestWindow::TTestWindow;
        bool CheckRequired(TDataSet*) override { return true; }
        void UpdateRecordRights(TDataSet*) override {}
        uint8_t EditState() const override { return Edit; }
        uint8_t Edit = 0;
    };

    TTestDatabase db{GetParam()};
    TServerSettings settings;
    TempDir dir;
    // Members are built in declaration order, so dir exists before the environment variable is set
    // to point at its registry file.
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    TServerLink link;
    TFormPtr<TWindow> window = MakeForm<TWindow>("frmTOVI58");
    // Created with the window as its owner.
    TBrokers* brokers = new TBrokers(window.get());
    TdmBase* dm = nullptr;
};

TEST_P(ServerDataTest, InProcessServerForTheLoopbackAddress) {
    InProcess();
    ASSERT_TRUE(dm->ConnectServer());
    EXPECT_EQ(brokers->ServerData.Values("USER_GROUP"), "ADMIN");
    EXPECT_EQ(dm->MainTable, "AJSMB");
    EXPECT_EQ(dm->KeyFields(), "MB001,MB002");
    EXPECT_GT(dm->cdsMain->RecordCount(), 0);
    EXPECT_EQ(dm->RecCount, dm->cdsMain->RecordCount());
    EXPECT_EQ(dm->AppServer.Call("WhatIs", "SQLTYPE").AsInt(), 1);

    dm->LoadNumberPrecision("AJSMB");
    EXPECT_EQ(dm->NumberPrecision.Values("UDF51"), "16.4");
    EXPECT_EQ(dm->CurrencyDigits("RMB", TCurrencyDigitType::cdtMoney), 2);
    EXPECT_EQ(dm->CurrencyDigits("JPY", TCurrencyDigitType::cdtMoney), 0);
    EXPECT_EQ(dm->CurrencyDigits("RMB' OR 'A'='A", TCurrencyDigitType::cdtPrice), 0) << "a quote is just part of the code";
    CountChanges();
}

TEST_P(ServerDataTest, DaemonForAnyOtherAddressWithTheWorkCentersLogin) {
    TDaemonOptions options;
    // Port 0 lets the daemon choose a free port, which is read back with Port() when the
    // configuration file is written.
    options.Port = 0;
    options.Settings = settings;
    TAppServerDaemon daemon(options);
    daemon.Start();
    RegisterWorkCenterServices();
    WorkCenterLink().SetLogin({"DS", "DEMO", db.Name(), "demo"});
    // "localhost" is not the loopback address text, so the connect goes through the daemon and the
    // test expects a non-local server.
    Config("localhost", daemon.Port());
    ASSERT_TRUE(dm->ConnectServer());
    EXPECT_FALSE(dm->IsLocalServer());
    EXPECT_TRUE(dm->scLookUpData->Connected());
    EXPECT_GT(dm->cdsMain->RecordCount(), 0);
    CountChanges();

    // Both connections are closed so the next ConnectServer logs in again. A wrong password must
    // raise EOleError, and the login is cleared afterwards.
    dm->MIDAS->Close();
    dm->scLookUpData->Close();
    WorkCenterLink().SetLogin({"DS", "DEMO", db.Name(), "wrong"});
    EXPECT_THROW(dm->ConnectServer(), EOleError) << "a refused login reaches the caller";
    WorkCenterLink().SetLogin({});
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerDataTest, ::testing::ValuesIn(AllBackends()), BackendName);

}  // namespace
