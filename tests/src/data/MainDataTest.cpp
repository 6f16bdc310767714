// TdmBase's main dataset life cycle against a recording application server:
// connecting and opening in order, packets, new records, the FLAG counter and
// the audit stamp, saving, and the window's hooks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/DateTime.h"
#include "platform/db/Fields.h"
#include "src/data/KnlBase.h"
#include "src/lib/LibRTTI.h"
#include "tests/src/data/DataFixture.h"
#include "tests/support/vcl/DialogAnswerer.h"

namespace {

class MainDataTest : public DataModuleTest {
protected:
    // Each row has MB001 "K5", an MB002 key zero-padded to four digits, the text "row" and 1.0.
    // For a count of 3 the keys are "0001", "0002" and "0003". Zero-padding keeps text order the
    // same as numeric order, so the packet test can expect "0041" to open the second packet.
    std::vector<std::vector<Variant>> Rows(int count) {
        std::vector<std::vector<Variant>> rows;
        for (int i = 1; i <= count; ++i) {
            char key[8];
            // The eight-byte buffer holds four digits plus the terminator. It is enough for any
            // count up to 9999; snprintf truncates anything longer instead of overrunning the
            // buffer.
            std::snprintf(key, sizeof key, "%04d", i);
            rows.push_back({"K5", key, "row", 1.0});
        }
        return rows;
    }
    // RefreshToday runs right after connecting so that dm->Today holds the server's date before
    // any record is stamped. ASSERT_TRUE in this void helper only leaves the helper, so the
    // calling test keeps running after a failed connect.
    void Connect(int rows = 3) {
        ServeMain(Rows(rows));
        ASSERT_TRUE(dm->ConnectServer());
        dm->RefreshToday();
    }
    TField* Main(const char* name) { return dm->cdsMain->FieldByName(name); }
    // FLAG as the provider holds it for the row of MB002.
    Variant StoredFlag(const char* mb002) {
        // Searches the provider's rows in order and returns FLAG from the first row whose MB002
        // matches. If no row matches, it returns the marker text instead.
        TMemoryProvider& main = server->Provider("pvdMain");
        for (int r = 0; r < main.RowCount(); ++r)
            if (main.Value(r, "MB002").AsString() == mb002) return main.Value(r, "FLAG");
        return "<none>";
    }
};

// The whole call log is compared as one vector. An extra, missing or reordered server call fails
// the test, so the order itself is the contract: connect, server data, lookup server, main rows,
// record count, then colour and saved-condition providers.
TEST_F(MainDataTest, ConnectOpensEverythingInTheServersOrder) {
    // The record count is set to the number of served rows, so the RecCount check shows the value
    // is taken from the server's answer.
    server->RecCount = 3;
    ServeMain(Rows(3));
    EXPECT_TRUE(dm->ConnectServer());
    const std::vector<std::string> expected{"Connect",         "SvrData",           "PikvaloS.Class1",
                                            "GetRecords pvdMain", "GetRecCount",     "GetRecords pvdColor",
                                            "GetRecords pvdConSave"};
    EXPECT_EQ(server->Log, expected);
    // The connect arguments are compared as a single array, so both their values and their
    // positions are checked.
    EXPECT_EQ(server->ConnectArgs, Variant::ArrayOf({"TOVI58", "DS", "DEMO", "DEMO", "True", "False"}));
    EXPECT_EQ(brokers->ServerData.Values("M11_TABLE"), "AJSMB");
    EXPECT_EQ(dm->MainTable, "AJSMB");
    EXPECT_EQ(dm->KeyFields(), "MB001,MB002");
    EXPECT_EQ(dm->cdsMain->PacketRecords(), 40) << "MAX_RECORD 100 is capped at 40";
    EXPECT_EQ(dm->RecCount, 3);
    EXPECT_TRUE(dm->AppServer.IsDispatch());
    EXPECT_TRUE(dm->MIDAS->Connected());
    EXPECT_TRUE(dm->scLookUpData->Connected());
    EXPECT_EQ(dm->scLookUpData->Address(), "127.0.0.1");
    // The fixture's configured address is the loopback one, as the lookup connection's address
    // shows. That is why the server counts as local here.
    EXPECT_TRUE(dm->IsLocalServer());
    EXPECT_TRUE(dm->cdsMainColor->Active());
    EXPECT_TRUE(dm->cdsSaveCondition->Active());
    EXPECT_EQ(Main("COMPANY")->DisplayLabel(), "公司编号");
    EXPECT_EQ(Main("FLAG")->DisplayLabel(), "标识");
}

// Covers two separate failures: a non-zero Connect result, and a configuration with no usable
// address.
TEST_F(MainDataTest, ConnectAnswersFalseWhenTheServerRefusesOrIsNotConfigured) {
    server->ConnectResult = 1;
    ServeMain(Rows(1));
    EXPECT_FALSE(dm->ConnectServer()) << "a refused Connect";
    EXPECT_EQ(server->Log.front(), "Connect");

    // The log is cleared and the main dataset closed so that the emptiness check sees only the
    // second attempt's calls, starting from a closed dataset.
    server->Log.clear();
    dm->cdsMain->Close();
    // ComputerName holds only a blank before the semicolon. The test expects ConnectServer to give
    // up before any server call and to leave MIDAS disconnected.
    ServerConfig("ComputerName= ; \n");
    EXPECT_FALSE(dm->ConnectServer()) << "no server address";
    EXPECT_TRUE(server->Log.empty());
    EXPECT_FALSE(dm->MIDAS->Connected());
}

TEST_F(MainDataTest, AServerWithoutColourRulesIsNoError) {
    ServeMain(Rows(2));
    // Only the colour provider fails. Connect still succeeds, the colour dataset stays closed and
    // the log shows a single attempt, so there is no retry.
    server->FailingProvider = "pvdColor";
    EXPECT_TRUE(dm->ConnectServer());
    EXPECT_FALSE(dm->cdsMainColor->Active());
    EXPECT_TRUE(dm->cdsSaveCondition->Active()) << "the other datasets open all the same";
    EXPECT_EQ(std::count(server->Log.begin(), server->Log.end(), "GetRecords pvdColor"), 1) << "tried once";
}

// A non-loopback address goes through the connector registered under kSocketConnectorProgId. The
// fake answers "Open" with a fresh fake for the lookup class and with the recording server for any
// other class, so main-server calls are still logged.
TEST_F(MainDataTest, OtherAddressesConnectThroughTheWorkCentersConnector) {
    ServeMain(Rows(1));
    auto connector = std::make_shared<TFakeService>("KestrinWorkCenter.Connector");
    // Copying the shared pointer gives the lambda its own ownership of the recording server,
    // rather than going through the fixture's member.
    std::shared_ptr<TRecordingServer> recording = server;
    connector->On("Open", [recording](OleArgs& a) -> Variant {
        if (a[0].AsString() == "PikvaloS.Class1") return std::make_shared<TFakeService>("PikvaloS.Class1")->AsVariant();
        return recording->AsVariant();
    });
    RegisterOleClass(kSocketConnectorProgId, [connector] { return connector; });
    // Two hosts are listed and a port is given. The expected Open arguments show that only the
    // first host is used, with port 8211, for both servers.
    ServerConfig("ComputerName=db.example;db2.example\nServerPort=8211\n");
    EXPECT_TRUE(dm->ConnectServer());
    // Unregistered right after the connect, so the reconnect at the end of the test finds no
    // connector and must throw.
    UnregisterOleClass(kSocketConnectorProgId);
    // ASSERT_EQ stops the test before Calls[1] is read if there were fewer than two Open calls.
    ASSERT_EQ(connector->Count("Open"), 2);
    EXPECT_EQ(connector->Calls[0].Args, (OleArgs{"TessmarS.Class1", "db.example", 8211}));
    EXPECT_EQ(connector->Calls[1].Args, (OleArgs{"PikvaloS.Class1", "db.example", 8211}));
    EXPECT_FALSE(dm->IsLocalServer());

    dm->MIDAS->Close();
    EXPECT_FALSE(dm->cdsMain->RemoteServer().IsDispatch()) << "closing lets the datasets' server go";
    EXPECT_THROW(dm->ConnectServer(), EOleSysError) << "without a connector the error reaches the caller";
}

TEST_F(MainDataTest, PacketsFollowTheScrollPastTheEnd) {
    // With 100 served rows and the 40-record packet seen in the connect test, the first load holds
    // records 1 to 40.
    Connect(100);
    TClientDataSet* main = dm->cdsMain;
    EXPECT_EQ(main->RecordCount(), 40);
    main->Last();   // at the end of what is loaded
    EXPECT_TRUE(main->Eof());
    // Moving next at Eof fetches the next packet, records 41 to 80. The cursor lands on the first
    // new record, "0041".
    main->Next();   // the scroll past the end fetches
    EXPECT_EQ(main->RecordCount(), 80);
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "0041");
    EXPECT_FALSE(main->Eof());
    main->Next();
    EXPECT_EQ(main->RecordCount(), 80) << "away from the end nothing is fetched";

    // With ScrollFetch off, reaching the end and moving on twice leaves the loaded count at 80.
    dm->ScrollFetch = false;
    main->Last();
    main->Next();
    main->Next();
    EXPECT_EQ(main->RecordCount(), 80) << "without ScrollFetch nothing more is fetched";

    // The "last" command: to the last loaded record, then one packet more.
    main->First();
    // From the first record, GoLastOrFetch stops on the last loaded record, "0080", without
    // fetching. Called again at the end, it fetches one more packet; only 20 rows remain, so the
    // count becomes 100 rather than 120.
    GoLastOrFetch(main);
    EXPECT_EQ(main->FieldByName("MB002")->AsString(), "0080");
    main->Next();
    GoLastOrFetch(main);
    EXPECT_EQ(main->RecordCount(), 100);
}

TEST_F(MainDataTest, PacketSizesFromTheServerData) {
    const struct {
        const char* line;   // MAX_RECORD line of the server data
        int packet;
    } cases[] = {{"MAX_RECORD=25", 25}, {"MAX_RECORD=-1", -1}, {"MAX_RECORD=0", 20}, {"", 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The server data is rebuilt on each pass so that an earlier case's MAX_RECORD line cannot
        // linger.
        server->ServerData = std::string("M11_TABLE=AJSMB\r\n") + c.line + "\r\n";
        dm->cdsMain->Close();
        dm->cdsMain->SetPacketRecords(20);
        ServeMain(Rows(60));
        ASSERT_TRUE(dm->ConnectServer());
        EXPECT_EQ(dm->cdsMain->PacketRecords(), c.packet);
        // A negative packet size loads all 60 rows; any other size loads exactly one packet.
        EXPECT_EQ(dm->cdsMain->RecordCount(), c.packet < 0 ? 60 : c.packet);
    }
}

TEST_F(MainDataTest, NewRecordsAreStampedAndGetEmptyTextsAndZeros) {
    Connect();
    FixedClock clock(EncodeDate(2030, 1, 1));   // the stamp takes the server's date, not this one
    int validations = 0;
    // If defaults were written with validation on, this handler would throw out of Append and the
    // counter would no longer be zero.
    Main("QTY")->OnValidate = [&validations](TField*) {
        ++validations;
        throw Exception("no validation while defaults are filled");
    };
    dm->cdsMain->Append();
    EXPECT_EQ(validations, 0);
    // A new, unsaved record starts with FLAG at -1. The next test shows it becomes 1 on the first
    // save.
    EXPECT_EQ(Main("FLAG")->AsString(), "-1");
    EXPECT_EQ(Main("COMPANY")->AsString(), "DEMO");
    EXPECT_EQ(Main("CREATOR")->AsString(), "DS");
    EXPECT_EQ(Main("USR_GROUP")->AsString(), "G1");
    EXPECT_EQ(Main("CREATE_DATE")->AsString(), "20240305");
    EXPECT_EQ(Main("MODIFIER")->Value(), Variant("")) << "a text field without a value becomes empty";
    const struct {
        const char* field;
        Variant value;
    } defaults[] = {{"MB019", ""}, {"CUR", ""}, {"QTY", 0.0}, {"CNT", 0}, {"DOC_DATE", Variant::Null()}};
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.field);
        EXPECT_EQ(Main(d.field)->Value().Type(), d.value.Type());
        EXPECT_EQ(Main(d.field)->Value(), d.value);
    }
    EXPECT_TRUE(static_cast<bool>(Main("QTY")->OnValidate)) << "the validation handler comes back";
}

// Traces the counter: new record -1, saved as 1; an edit in the window's edit state shows -2 and
// saves as 2; a FLAG of 999 edited and saved wraps to 0, not 1000.
TEST_F(MainDataTest, FlagCountsSavedChangesOnceEachAndWrapsAfter999) {
    Connect();
    TClientDataSet* main = dm->cdsMain;
    main->Append();
    SetFieldValue(Main("MB001"), "K5", false);
    SetFieldValue(Main("MB002"), "9001", false);
    main->Post();
    EXPECT_EQ(Main("FLAG")->AsString(), "-1");
    ASSERT_TRUE(dm->SaveData(main));
    EXPECT_EQ(Main("FLAG")->AsInteger(), 1);
    EXPECT_EQ(StoredFlag("9001").AsInteger(), 1);

    window->Edit = 1;
    main->Edit();
    EXPECT_EQ(Main("FLAG")->AsInteger(), -2);
    EXPECT_EQ(Main("MODIFIER")->AsString(), "DS");
    EXPECT_EQ(Main("MODI_DATE")->AsString(), "20240305");
    main->Post();
    // The server date moves to the next day before the second edit. MODI_DATE keeping the first
    // date proves the second edit was not stamped again.
    server->Today = "20240306";
    dm->RefreshToday();
    main->Edit();   // edited again before saving: stamped once only
    main->Post();
    EXPECT_EQ(Main("FLAG")->AsInteger(), -2);
    EXPECT_EQ(Main("MODI_DATE")->AsString(), "20240305");
    ASSERT_TRUE(dm->SaveData(main));
    EXPECT_EQ(StoredFlag("9001").AsInteger(), 2);

    window->Edit = 0;   // an edit outside the window's edit state is not stamped
    main->Edit();
    // FLAG is written directly while the window is not editing, so no stamp overwrites the 999
    // before it is saved.
    SetFieldValue(Main("FLAG"), "999", false);
    ASSERT_TRUE(dm->SaveData(main));
    EXPECT_EQ(StoredFlag("9001").AsInteger(), 999);
    window->Edit = 1;
    main->Edit();
    ASSERT_TRUE(dm->SaveData(main)) << "SaveData posts the pending edit itself";
    EXPECT_EQ(Main("FLAG")->AsInteger(), 0);
    EXPECT_EQ(StoredFlag("9001").AsInteger(), 0);
}

TEST_F(MainDataTest, StampAndSaveRefuseADatasetWithoutFlag) {
    Connect();
    // This dataset has only the field A and no FLAG. Both calls are expected to throw, and the
    // dataset must stay in insert state, showing nothing was posted.
    TClientDataSet loose(nullptr);
    loose.SetName("cdsLoose");
    loose.FieldDefs().Add("A", TFieldType::ftString, 4);
    loose.CreateDataSet();
    loose.Append();
    EXPECT_THROW(dm->StampAudit(&loose), EDatabaseError);
    EXPECT_THROW(dm->SaveData(&loose), EDatabaseError);
    EXPECT_EQ(loose.State(), TDataSetState::dsInsert) << "nothing was posted";
}

TEST_F(MainDataTest, RejectedChangesAnswerFalseAndApplyErrorsAreLoggedAndRaised) {
    Connect();
    TClientDataSet* main = dm->cdsMain;
    main->Append();
    SetFieldValue(Main("MB001"), "K5", false);
    SetFieldValue(Main("MB002"), "0001", false);   // the key exists
    // MB002 "0001" already exists among the served rows. The server rejects the insert and
    // SaveData answers false instead of throwing.
    EXPECT_FALSE(dm->SaveData(main));

    // CancelUpdates drops the rejected insert, so the next save carries only the edit of the first
    // record.
    main->CancelUpdates();
    main->First();
    window->Edit = 1;
    main->Edit();
    server->FailApply = true;
    EXPECT_ANY_THROW(dm->SaveData(main));
    bool logged = false;
    // Scans the client log folder. Only the file-name prefix is matched because the rest of the
    // name varies; starts_with needs C++20.
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("client/Log")))
        logged |= entry.path().filename().string().starts_with("Alert_Class knlRadical-311_");
    EXPECT_TRUE(logged);
}

TEST_F(MainDataTest, TheWindowDecidesPostsAndHearsOfScrolls) {
    Connect();
    TClientDataSet* main = dm->cdsMain;
    // The window's required-field check answers false, so Post is expected to abort with EAbort
    // after exactly one check.
    window->RequiredAnswer = false;
    main->Edit();
    EXPECT_THROW(main->Post(), EAbort);
    EXPECT_EQ(window->RequiredChecks, 1);
    main->Cancel();

    const int before = window->RightsUpdates;
    // The rights hook is set to fail, yet the scroll must not throw. The hook is still counted
    // once for the move.
    window->RightsFail = true;
    EXPECT_NO_THROW(main->Next());
    EXPECT_EQ(window->RightsUpdates, before + 1);
}

TEST_F(MainDataTest, AuditDatesShowWithTheirTimeOfDay) {
    Connect();
    // Format type 1 with "/" as the separator is expected to show the audit date as year/month/day
    // followed by a zero time with milliseconds.
    dm->DateFormatType = 1;
    dm->DateSeparator = "/";
    dm->cdsMain->Edit();
    SetFieldValue(Main("MODI_DATE"), "20240305", false);
    EXPECT_EQ(Main("MODI_DATE")->DisplayText(), "2024/03/05 00:00:00:000");
    EXPECT_EQ(Main("MODI_DATE")->DisplayLabel(), "更改日期");
    dm->cdsMain->Cancel();

    dm->Free();
    // dm is cleared right after Free, so no later code uses the freed module. The window then no
    // longer finds it by name.
    dm = nullptr;
    EXPECT_EQ(window->FindComponent("dmTest"), nullptr) << "the window no longer owns it";
}

TEST_F(MainDataTest, DestroyClosesTheDatasetsAndTheConnection) {
    Connect();
    dm->CurrencyFieldMap.Add("CUR||cdtMoney=cdsMain:AMT");
    // The destroy handler is called directly while the object still exists, so its datasets,
    // connection and currency map can be checked afterwards.
    dm->DataModuleDestroy(dm);
    EXPECT_FALSE(dm->cdsMain->Active());
    EXPECT_FALSE(dm->cdsSaveCondition->Active());
    EXPECT_FALSE(dm->MIDAS->Connected());
    EXPECT_EQ(dm->CurrencyFieldMap.Count(), 0);
}

TEST_F(MainDataTest, TodayFallsBackToTheLocalDate) {
    Connect();
    // An empty Variant from the server makes RefreshToday use the local clock. 24 December 2031
    // becomes "20311224", in year-month-day form.
    server->Today = Variant();
    FixedClock clock(EncodeDate(2031, 12, 24));
    dm->RefreshToday();
    EXPECT_EQ(dm->Today, "20311224");
}

TEST_F(MainDataTest, AuditFieldsShowOnDemand) {
    Connect();
    // Hiding the audit fields hides MODIFIER but leaves the ordinary MB019 visible.
    dm->ShowAuditFields(false);
    EXPECT_FALSE(Main("MODIFIER")->Visible());
    EXPECT_TRUE(Main("MB019")->Visible());
    dm->ShowAuditFields(true);
    for (const char* name : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE", "FLAG"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Main(name)->Visible());
        EXPECT_TRUE(Main(name)->ReadOnly());
        // AuditFieldName is given lower-case names here, so the expected match ignores case.
        EXPECT_TRUE(TdmRadical::AuditFieldName(LowerCase(name)));
    }
    EXPECT_FALSE(Main("MB019")->ReadOnly());
    EXPECT_FALSE(TdmRadical::AuditFieldName("MB019"));
}

TEST_F(MainDataTest, SelectTextsGiveExtraColumnsAndDetailJoins) {
    // Only the columns after "AJSMB.*" are kept, with "AS" dropped so each reads as expression
    // then alias. A1 is never joined, yet its column is still kept.
    dm->SetExtraColumns(
        "SELECT AJSMB.*, Q1.MQ002 AS MB002C, A1.MA002 as MB006C FROM AJSMB AJSMB LEFT JOIN CMSMQ Q1 ON Q1.MQ001 = "
        "AJSMB.MB002");
    EXPECT_EQ(dm->ExtraColumns(), "Q1.MQ002 MB002C, A1.MA002 MB006C");

    const struct {
        const char* select;
        const char* columns;
        const char* joins;
    } cases[] = {
        {"select D.*, (select max(X.A) from X where X.K = D.K) as MX, D.B from Body D left join Foo F on F.A=D.A "
         "where D.B=1",
         "(SELECT MAX(X.A) FROM X WHERE X.K = D.K) MX, D.B", " left join Foo F on F.A=D.A "},
        {"SELECT D.*, E.N AS EN FROM Body D Inner Join Eks E ON E.K=D.K", "E.N EN", " Inner Join Eks E ON E.K=D.K"},
        {"SELECT D.* FROM Body D WHERE D.A=1", "", ""},
        {"SELECT D.*, E.N FROM Body D RIGHT JOIN E ON 1=1 LEFT JOIN F ON 1=1", "E.N",
         " RIGHT JOIN E ON 1=1 LEFT JOIN F ON 1=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        dm->SetDetailSelect(c.select);
        EXPECT_EQ(dm->DetailColumns(), c.columns);
        EXPECT_EQ(dm->DetailJoins(), c.joins);
    }
    dm->SetKeyFields("mb001,mb002");
    // The second call differs only in letter case, so the key list keeps its first spelling.
    dm->SetKeyFields("MB001,MB002");
    EXPECT_EQ(dm->KeyFields(), "mb001,mb002") << "a change of case only is no change";
}

TEST_F(MainDataTest, ExtraColumnsAreReadOnlyWithSys150) {
    server->ServerData += "M11_SELECT=SELECT A.*, B.X AS BX FROM A A\r\nD11_SELECT=SELECT D.*, E.Y FROM D LEFT JOIN E ON 1=1\r\n";
    // With SYS150 set to "N", the M11_SELECT and D11_SELECT lines give no extra columns or joins.
    // After reconnecting with "Yes", both are read.
    brokers->SetSysParam("SYS150", "N");
    Connect();
    EXPECT_EQ(dm->ExtraColumns(), "");
    EXPECT_EQ(dm->DetailJoins(), "");
    dm->cdsMain->Close();
    brokers->SetSysParam("SYS150", "Yes");
    ASSERT_TRUE(dm->ConnectServer());
    EXPECT_EQ(dm->ExtraColumns(), "B.X BX");
    EXPECT_EQ(dm->DetailColumns(), "E.Y");
    EXPECT_EQ(dm->DetailJoins(), " LEFT JOIN E ON 1=1");
}

}  // namespace
