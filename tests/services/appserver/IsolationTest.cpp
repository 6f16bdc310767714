// PostgreSQL serves many companies from one database and many sessions from a
// few connections: what one session's client SQL may reach of the others.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Strings.h"
#include "platform/db/Provider.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/PgStorage.h"
#include "tests/services/appserver/TestBackends.h"

namespace {

// Each test gets two fresh PostgreSQL test databases, first and second, used as two companies;
// tests skip when no PostgreSQL backend is available.
class IsolationTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_BACKEND(first); }

    // Only the storage kind and the connection string are set here; every other setting, including
    // MaxDatabaseConnections, keeps its default.
    static TServerSettings Settings(const TTestDatabase& db) {
        TServerSettings s;
        s.Kind = TStorageKind::PostgreSQL;
        s.ConnInfo = db.ConnInfo();
        return s;
    }
    // Builds a new TAppServer on every call and logs it into the given database through Connect,
    // whose parameters go by reference; a result other than 0 fails the test but the server is
    // still returned.
    static Variant ConnectAs(const TServerSettings& settings, const std::string& database, const char* user = "U3") {
        Variant server(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
        Variant params = Variant::ArrayOf({"TOVI58", user, "DEMO", database, true, true});
        EXPECT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
        return server;
    }
    // Count -1 from position 0 fetches every row of the main provider, so this is the whole row
    // count the session sees.
    static int MainRows(const Variant& server) {
        return DecodeDataPacket(server.Call("GetRecords", "pvdMain", -1, 0, Variant())).RowCount();
    }

    TTestDatabase first{TestBackend::PostgreSQL};
    TTestDatabase second{TestBackend::PostgreSQL};
};

TEST_F(IsolationTest, ClientSqlReachesNeitherAnotherCompanyNorAnotherSession) {
    Variant own = ConnectAs(Settings(first), first.Name());
    Variant other = ConnectAs(Settings(second), second.Name());
    // Runs a statement carrying the marker text through the other company's session, so its text
    // could show in pg_stat_activity; its result is not looked at.
    other.Call("SimpleSQL", "SELECT MB002 FROM AJSMB WHERE MB019 = 'marker-of-the-other-company'", "");
    const std::string otherSchema = LowerCase(second.Name());

    struct Case {
        const char* name;
        std::string sql;
    };
    const Case refused[] = {
        {"another company's table", "SELECT MB002 FROM " + otherSchema + ".ajsmb"},
        {"a setting that outlives the statement", "SELECT set_config('search_path', '" + otherSchema + "', false)"},
        {"another session's backend ended", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
        {"another session's statement cancelled", "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE pid <> pg_backend_pid()"},
        {"a lock held beyond the statement", "SELECT pg_advisory_lock(1)"},
        {"a copy", "COPY (SELECT 1) TO STDOUT"},
        {"a command", "SET search_path TO " + otherSchema},
    };
    // Each refused statement must throw, and the session that sent it must still read its own
    // three main rows afterwards.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(own.Call("SimpleSQL", c.sql, ""));
        EXPECT_EQ(3, MainRows(own)) << "the session serves its own rows";
    }
    // Another company's statements are not even visible.
    const Variant seen = own.Call("SimpleSQL",
                                  "SELECT COUNT(*) FROM pg_stat_activity WHERE query LIKE '%marker-of-the-other-company%' "
                                  "AND pid <> pg_backend_pid()",
                                  "");
    // The count is 0: no backend other than the own one shows the marker query.
    EXPECT_EQ(0, seen[0][0].AsInt());
    // ... and the other company's session goes on undisturbed.
    EXPECT_EQ(3, MainRows(other));
    EXPECT_EQ(4, other.Call("SimpleSQL", "SELECT USER_ID FROM USERS", "").Count());
}

TEST_F(IsolationTest, ManySessionsShareAFewConnections) {
    // Two connections a session would exhaust the test server (200) at 100 sessions.
    TServerSettings settings = Settings(first);
    std::vector<Variant> sessions;
    // 150 sessions, more than the 100 that two connections each would allow on the test server.
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        sessions.push_back(ConnectAs(settings, first.Name()));
        ASSERT_EQ(3, sessions.back().Call("SimpleSQL", "SELECT MB002 FROM AJSMB", "").Count());
    }
    // All 150 sessions are served while the connections open for this connection string stay
    // within the configured limit.
    EXPECT_LE(TPgStorage::OpenConnections(settings.ConnInfo), settings.MaxDatabaseConnections);
}

TEST_F(IsolationTest, AnExhaustedPoolAnswersServerBusy) {
    TServerSettings settings = Settings(first);
    settings.ConnInfo += " application_name=velmora_busy_test";   // a pool of its own
    // Two connections for three sessions, and a session waits 100 milliseconds for one before it
    // is answered busy.
    settings.MaxDatabaseConnections = 2;
    settings.BusyWaitMilliseconds = 100;
    Variant a = ConnectAs(settings, first.Name()), b = ConnectAs(settings, first.Name()), c = ConnectAs(settings, first.Name());
    // An unfinished query keeps its connection until its last row is read.
    EXPECT_FALSE(DecodeDataPacket(a.Call("GetRecords", "pvdMain", 1, 0, Variant())).Eof);
    EXPECT_FALSE(DecodeDataPacket(b.Call("GetRecords", "pvdMain", 1, 0, Variant())).Eof);
    // With both connections held by a and b, c's statement must fail with EServerBusy; returning
    // normally is a failure.
    try {
        c.Call("SimpleSQL", "SELECT MB002 FROM AJSMB", "");
        ADD_FAILURE() << "a third connection was opened";
    } catch (const EServerBusy& e) {
        EXPECT_NE(std::string::npos, e.Message().find("busy")) << e.Message();
    }
    // Reading the rest of a's rows from position 1 reaches Eof and so frees a's connection, which
    // lets c's same statement return its three rows.
    EXPECT_TRUE(DecodeDataPacket(a.Call("GetRecords", "pvdMain", -1, 1, Variant())).Eof);
    EXPECT_EQ(3, c.Call("SimpleSQL", "SELECT MB002 FROM AJSMB", "").Count());
}

}  // namespace
