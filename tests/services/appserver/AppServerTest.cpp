/*
 * Parameterized GoogleTest suite that drives TAppServer through its dispatch interface against
 * each test backend (SQLite and PostgreSQL). The fixture builds server settings from the test
 * database, and ConnectAs creates and connects a fresh server object per call, so one test can
 * hold several independent sessions on one database. The tests cover connecting, packet fetches
 * from the providers, record counts, delta application with reconcile errors and rights, the
 * filtering of client SQL, scheme storage, audit stamping, time limits and cancellation. A last
 * test registers the COM-style program ids and creates in-process objects from them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/core/DateTime.h"
#include "platform/db/Provider.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "tests/services/appserver/Packets.h"
#include "tests/services/appserver/TestBackends.h"

namespace {

// Each test gets a new fixture instance from GoogleTest, and with it its own TTestDatabase for the
// backend in GetParam().
class AppServerTest : public ::testing::TestWithParam<TestBackend> {
protected:
    // SetUp runs after the member initializers, so db already exists for the backend when the skip
    // check looks at it.
    void SetUp() override { SKIP_WITHOUT_BACKEND(db); }

    // Every backend other than SQLite maps to PostgreSQL. timeLimit is read on each call, so a
    // test that lowers it before ConnectAs gets a server with the shorter limit.
    TServerSettings Settings() const {
        TServerSettings s;
        s.Kind = GetParam() == TestBackend::SQLite ? TStorageKind::SQLite : TStorageKind::PostgreSQL;
        s.DataFolder = db.Folder();
        s.ConnInfo = db.ConnInfo();
        s.ClientTimeLimitMilliseconds = timeLimit;
        return s;
    }
    // A server object connected as the user ("TOVI58" in the test's database).
    Variant ConnectAs(const std::string& user, int* result = nullptr, const char* company = "DEMO") {
        // Each call builds a separate TAppServer, so two ConnectAs calls give two sessions that
        // share only the database.
        Variant server(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(Settings())));
        // The parameter order is program id, user, company, database name, then two flags that
        // every test in this suite passes as true.
        Variant params = Variant::ArrayOf({"TOVI58", user, company, db.Name(), true, true});
        // The parameters go by reference, so Connect may write back into the array.
        const int rc = server.Call("Connect", ByRef(params)).AsInt();
        // With a result pointer the code goes back unchecked, so a test can expect a refusal;
        // otherwise a nonzero code fails the test with the user name, but the server is still
        // returned.
        if (result) *result = rc;
        else EXPECT_EQ(0, rc) << user;
        return server;
    }
    // A data request is a two-element array: condition text, then order text (empty by default).
    static Variant Request(const char* condition, const char* order = "") { return Variant::ArrayOf({condition, order}); }
    // Reads MB019 of one record through the server's own SimpleSQL call, with the $$ table prefix
    // the server resolves.
    static std::string Remark(const Variant& server, const char* mb002) {
        Variant rows = server.Call("SimpleSQL", std::string("SELECT MB019 FROM $$AJSMB WHERE MB002 = '") + mb002 + "'", "MB019");
        return rows.IsArray() ? rows[0][0].AsString() : "<none>";
    }

    // Constructed from GetParam() in the initializer, before SetUp, which depends on it.
    TTestDatabase db{GetParam()};
    // Ten times longer than the 300 ms that RunawayClientSqlStopsAtItsTimeLimit sets, so ordinary
    // statements never reach it.
    int timeLimit = 60000;   // milliseconds
};

// The call names vary in case ("svrdata", "SvrData", "WHATIS", "WhatIs") and all succeed, so
// dispatch matches method names regardless of case.
TEST_P(AppServerTest, ConnectAnswersWhoTheUserIsAndWhatTheProgramIs) {
    Variant server = ConnectAs("U1");
    const std::string data = server.Call("svrdata").AsString();
    // Each expected line carries its CRLF ending, so the check also pins the line separator of the
    // server data text.
    for (const char* line : {"USER_GROUP=G1\r\n", "GROUP_LIST='G1'\r\n", "POWER_DATA=TOVI58,N,Y,-YYYYYYYYYNN,YYYYYYY,NNNNNNN\r\n",
                             "MAX_RECORD=100\r\n", "M11_TABLE=AJSMB\r\n", "M11_KEY=MB001,MB002\r\n", "BaseLimited=N\r\n"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::string::npos, data.find(line));
    }
    // Only the start of the main select is checked; the rest of the text may change without
    // failing the test.
    EXPECT_NE(std::string::npos, data.find("M11_SELECT=SELECT AJSMB.*, Q1.MQ002 AS MB002C"));
    EXPECT_EQ(1, server.Call("WHATIS", "SQLTYPE").AsInt());
    // The fixed clock holds for the rest of the test body, so TODAY answers the pinned date,
    // 2024-03-09, as "20240309".
    FixedClock clock(EncodeDate(2024, 3, 9));
    EXPECT_EQ("20240309", server.Call("WhatIs", "TODAY").AsString());
    EXPECT_EQ("", server.Call("GetFormat", "DEMO", "TOVI58").AsString());
    EXPECT_EQ(-1, server.Call("GetBaseLimitedRecs", "M11", "AJSMB.MB001='K5'", 3)[0].AsInt());
}

// A refused connect gives a code instead of an exception: 1 for an unknown user, 2 for a database
// name with path parts. The object is still created, but any later call on it throws EOleError.
TEST_P(AppServerTest, ConnectRefusesUnknownUsersAndDatabases) {
    int rc = 0;
    ConnectAs("NOBODY", &rc);
    EXPECT_EQ(1, rc);
    Variant server(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(Settings())));
    Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", "../etc/passwd", true, true});
    EXPECT_EQ(2, server.Call("Connect", ByRef(params)).AsInt());
    EXPECT_THROW(server.Call("SvrData"), EOleError);
    EXPECT_THROW(server.Call("GetRecords", "pvdMain", 10, 0, Variant()), EOleError);
}

// Fetch(server, provider, count, position) asks for up to count rows starting at position. Reading
// 2 of the 3 rows leaves the query open, with Eof false, and GetRecCount still reports all 3.
TEST_P(AppServerTest, MainProviderServesPacketsInKeyOrderWithComputedNames) {
    Variant server = ConnectAs("DS");
    TDataPacket first = Fetch(server, "pvdMain", 2, 0);
    EXPECT_EQ(3, server.Call("GetRecCount").AsInt());
    ASSERT_EQ(2, first.RowCount());
    EXPECT_FALSE(first.Eof);
    EXPECT_EQ("K501", Value(first, 0, "MB002").AsString());
    EXPECT_EQ("费用调整单", Value(first, 0, "MB002C").AsString());
    EXPECT_EQ("转账凭证", Value(first, 0, "MB003C").AsString());
    EXPECT_EQ("办公费", Value(first, 1, "MB006C").AsString());
    // MB002C is a computed name column: it arrives read-only with size 10, while MB002 is flagged
    // as a key field.
    const TFieldDef* mb002c = first.Fields.Find("MB002C");
    ASSERT_NE(nullptr, mb002c);
    EXPECT_TRUE(mb002c->ReadOnly);
    EXPECT_EQ(10, mb002c->Size);
    EXPECT_TRUE(first.Fields.Find("MB002")->Key);
    EXPECT_EQ(TFieldType::ftFloat, first.Fields.Find("FLAG")->DataType);

    // Continuing at position 2 returns the single remaining row, and Eof is set because the end
    // was reached.
    TDataPacket rest = Fetch(server, "pvdMain", 2, 2);
    ASSERT_EQ(1, rest.RowCount());
    EXPECT_TRUE(rest.Eof);
    EXPECT_EQ("K503", Value(rest, 0, "MB002").AsString());

    // A position the provider did not expect reopens the query there.
    TDataPacket again = Fetch(server, "pvdMain", -1, 1);
    // With count -1 from position 1 the whole remainder comes back: K502 and K503, 2 rows.
    ASSERT_EQ(2, again.RowCount());
    EXPECT_EQ("K502", Value(again, 0, "MB002").AsString());
    // A count of 0 returns no rows, only the field definitions of the select (more than 40 of
    // them).
    TDataPacket definitions = Fetch(server, "pvdMain", 0, 0);
    EXPECT_EQ(0, definitions.RowCount());
    EXPECT_GT(definitions.Fields.Count(), 40);
}

// The count of a query read only in part comes from a counting statement, which
// may leave out the name lookups of the select but never a join that can drop or
// repeat rows, nor one the condition looks into.
TEST_P(AppServerTest, RecordCountOfAPartlyReadQuery) {
    // select, when set, replaces the program's main select in PROGDEF before the server connects.
    struct Case {
        const char* name;
        const char* select;   // the program's select; nullptr: as delivered
        const char* condition;
        int count;
    };
    // Order matters: the update at the top of the loop persists in the database, so every case
    // with a null select must come before the first case that sets one.
    const Case cases[] = {
        {"no condition", nullptr, "", 3},
        {"condition on the main table", nullptr, "AJSMB.MB048 = '2'", 1},
        {"condition on a joined name", nullptr, "Q2.MQ002 = '转账凭证'", 2},
        {"condition on a joined name, no match", nullptr, "Q1.MQ002 = '费用调整单' AND AJSMB.MB048 = '2'", 0},
        {"join that repeats rows (every document type of the kind)",
         "SELECT AJSMB.*, Q.MQ002 AS MB002C FROM AJSMB AJSMB LEFT JOIN CMSMQ Q ON Q.MQ003 = AJSMB.MB001", "", 15},
        {"join that drops rows", "SELECT AJSMB.* FROM AJSMB AJSMB JOIN ACTMA A ON A.MA001 = AJSMB.MB006 AND A.MA004 = 'Y'", "",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server reads PROGDEF while connecting, so the update must happen before ConnectAs
        // for the new select to take effect.
        if (c.select)
            db.Connect()->Execute("UPDATE PROGDEF SET MAIN_SELECT = ? WHERE PROGRAM_ID = 'TOVI58'", {c.select});
        Variant server = ConnectAs("DS");
        const TDataPacket first = Fetch(server, "pvdMain", 1, 0, Request(c.condition));
        // Fetching one row leaves the query partly read, so GetRecCount cannot count rows already
        // delivered and has to use the counting statement; with 15 expected and 1 fetched, the
        // count must come from that statement.
        EXPECT_EQ(c.count > 0 ? 1 : 0, first.RowCount());
        EXPECT_EQ(c.count, server.Call("GetRecCount").AsInt());
    }
}

TEST_P(AppServerTest, DataRequestsCarryConditionAndOrder) {
    Variant server = ConnectAs("DS");
    // codes is the expected sequence of MB002 values, in order, for a full read of the request.
    struct Case {
        const char* name;
        Variant request;
        std::vector<std::string> codes;
    };
    // "all" as a condition returns every record, and the $$ prefix is resolved inside a sub-select
    // of the condition as well.
    const Case cases[] = {
        {"condition", Request("AJSMB.MB048 = '2'"), {"K502"}},
        {"condition on a joined name", Request("Q2.MQ002 = '转账凭证'", "AJSMB.MB002 DESC"), {"K503", "K501"}},
        {"all", Request("all", "AJSMB.MB002 DESC"), {"K503", "K502", "K501"}},
        {"placeholder prefix", Request("AJSMB.MB006 IN (SELECT MA001 FROM $$ACTMA WHERE MA004 = 'Y')"), {"K502", "K503"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Count -1 from position 0 reads the full result, so GetRecCount must equal the number of
        // rows delivered.
        TDataPacket p = Fetch(server, "pvdMain", -1, 0, c.request);
        std::vector<std::string> codes;
        for (int r = 0; r < p.RowCount(); ++r) codes.push_back(Value(p, r, "MB002").AsString());
        EXPECT_EQ(c.codes, codes);
        EXPECT_EQ(static_cast<int>(c.codes.size()), server.Call("GetRecCount").AsInt());
    }
    // SetTopRow caps only the next query: the capped fetch gets 2 rows and Eof, and the next
    // request with an empty condition gets all 3 again.
    server.Call("SetTopRow", 2);
    TDataPacket limited = Fetch(server, "pvdMain", 40, 0);
    EXPECT_EQ(2, limited.RowCount());
    EXPECT_TRUE(limited.Eof);
    // The explicit empty request replaces the condition and order left over from the last case.
    EXPECT_EQ(3, Fetch(server, "pvdMain", 40, 0, Request("")).RowCount()) << "the limit holds for one query only";

    // A limit with an order text that ends in a comment, read packet by packet.
    server.Call("SetTopRow", 2);
    // The same request is passed with every packet, so positions 1 and 2 continue the capped,
    // ordered query; the rows still come newest first, so the order text takes effect despite its
    // trailing comment.
    const Variant newest = Request("", "AJSMB.MB002 DESC -- newest first");
    TDataPacket one = Fetch(server, "pvdMain", 1, 0, newest);
    TDataPacket two = Fetch(server, "pvdMain", 1, 1, newest);
    ASSERT_EQ(1, one.RowCount());
    ASSERT_EQ(1, two.RowCount());
    EXPECT_EQ("K503", Value(one, 0, "MB002").AsString());
    EXPECT_EQ("K502", Value(two, 0, "MB002").AsString());
    // Position 2 is past the cap of 2, so nothing comes back even though a third record matches.
    EXPECT_EQ(0, Fetch(server, "pvdMain", 1, 2, newest).RowCount());
    EXPECT_EQ(3, server.Call("GetRecCount").AsInt()) << "the count is of every record the condition finds";
}

// Each condition text tries to end the statement or add another one, and each must raise an error;
// the final full read still returns 3 rows, which shows nothing was deleted or changed.
TEST_P(AppServerTest, ConditionTextsCanNeverWrite) {
    Variant server = ConnectAs("DS");
    const char* attacks[] = {
        "1=1; DELETE FROM AJSMB",
        "1=1) ; UPDATE AJSMB SET MB019 = 'x' --",
        "1=1) UNION SELECT * FROM AJSMB; DROP TABLE AJSMB; --",
    };
    for (const char* attack : attacks) {
        SCOPED_TRACE(attack);
        EXPECT_ANY_THROW(Fetch(server, "pvdMain", -1, 0, Request(attack)));
    }
    // SimpleSQL refuses a plain DELETE and also a harmless SELECT followed by a second statement.
    EXPECT_ANY_THROW(server.Call("SimpleSQL", "DELETE FROM AJSMB", ""));
    EXPECT_ANY_THROW(server.Call("SimpleSQL", "SELECT 1 FROM AJSMB; DELETE FROM AJSMB", ""));
    EXPECT_EQ(3, Fetch(server, "pvdMain", -1, 0).RowCount());
}

// Each case spells the read of PASSWORD_HASH differently (alias, prefix, lower case, quotes, only
// in WHERE, sub-select, CTE), and each must be refused.
TEST_P(AppServerTest, ClientSqlNeverReadsPasswordHashes) {
    Variant server = ConnectAs("U3");
    struct Case {
        const char* name;
        std::string sql;
    };
    std::vector<Case> cases = {
        {"the column", "SELECT PASSWORD_HASH FROM USERS"},
        {"every column", "SELECT * FROM USERS"},
        {"alias, prefix and lower case", "select u.password_hash from $$users u"},
        {"quoted names", "SELECT \"PASSWORD_HASH\" FROM \"USERS\""},
        {"only in the condition", "SELECT USER_ID FROM USERS WHERE PASSWORD_HASH LIKE '$argon2%'"},
        {"sub-select", "SELECT (SELECT MAX(PASSWORD_HASH) FROM USERS) AS H FROM AJSMB"},
        {"common table expression", "WITH X AS (SELECT * FROM USERS) SELECT USER_ID FROM X"},
    };
    // This case runs only on PostgreSQL, since it uses that server's set_config and query_to_xml
    // functions and needs the current role name.
    if (GetParam() == TestBackend::PostgreSQL) {
        // A statement that switches to the owner's role and then runs text of its own.
        const std::string owner = db.Connect()->QueryValue("SELECT current_user").AsString();
        cases.push_back({"role switch", "SELECT set_config('role', '" + owner +
                                            "', true), query_to_xml('SELECT PASSWORD_HASH FROM USERS', false, false, '')"});
    }
    // Counts as refused only when an Exception is thrown whose message does not contain the hash
    // prefix text; a call that succeeds yields false, and any other exception type escapes and
    // fails the test.
    auto refused = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const Exception& e) {
            EXPECT_EQ(std::string::npos, std::string(e.Message()).find("$argon2")) << e.Message();
            return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(refused([&] { server.Call("SimpleSQL", c.sql, ""); }));
    }
    const char* conditions[] = {
        "AJSMB.CREATOR IN (SELECT USER_ID FROM USERS WHERE PASSWORD_HASH LIKE '$argon2id%')",
        "EXISTS (SELECT 1 FROM $$USERS U WHERE U.PASSWORD_HASH > '')",
    };
    // The same conditions are refused by both the main provider and the colour provider.
    for (const char* condition : conditions) {
        SCOPED_TRACE(condition);
        EXPECT_TRUE(refused([&] { Fetch(server, "pvdMain", -1, 0, Request(condition)); }));
        EXPECT_TRUE(refused([&] { Fetch(server, "pvdColor", -1, 0, Request(condition)); }));
    }

    // Everything else about users stays readable, and logging in still works.
    Variant users = server.Call("SimpleSQL", "SELECT USER_ID, USER_NAME, MAIN_GROUP FROM USERS ORDER BY USER_ID", "");
    ASSERT_TRUE(users.IsArray());
    ASSERT_EQ(4, users.Count());
    EXPECT_EQ("U3", users[3][0].AsString());
    EXPECT_EQ("G2", users[3][2].AsString());
    // A sub-select on USERS that avoids the hash column is accepted and returns all 3 records.
    EXPECT_EQ(3, Fetch(server, "pvdMain", -1, 0, Request("AJSMB.CREATOR IN (SELECT USER_ID FROM USERS)")).RowCount());
    // Login checking still reads the stored hashes: the right password passes and a wrong one
    // fails.
    EXPECT_TRUE(VerifyLogin(Settings(), db.Name(), "U3", "demo"));
    EXPECT_FALSE(VerifyLogin(Settings(), db.Name(), "U3", "guess"));
}

TEST_P(AppServerTest, SimpleSqlResolvesTheModulesTableNamesAndTop) {
    Variant server = ConnectAs("DS");
    // Exercises "top 1", the $$ prefix and lower-case keywords at once; rows[0][1] holds MF001
    // ("RMB"), so the result columns follow the second argument rather than the select list.
    Variant rows = server.Call("SimpleSql", "select top 1 MF001,MF003,MF004,MF005,MF006 from $$CMSMF CMSMF where MF001='RMB'",
                               "MF004,MF001", db.Name(), "N");
    ASSERT_TRUE(rows.IsArray());
    ASSERT_EQ(1, rows.Count());
    EXPECT_EQ(2, rows[0][0].AsInt());
    EXPECT_EQ("RMB", rows[0][1].AsString());
    Variant all = server.Call("SimpleSQL", "SELECT MB002 FROM " + db.Name() + "..AJSMB ORDER BY MB002", "MB002");
    EXPECT_EQ(3, all.Count());
    // No matching rows gives an empty value, not an empty array.
    EXPECT_TRUE(server.Call("SimpleSQL", "SELECT MB002 FROM AJSMB WHERE 1 = 0", "MB002").IsEmpty());
    EXPECT_ANY_THROW(server.Call("SimpleSQL", "SELECT * FROM OTHERCO..AJSMB", ""));
}

TEST_P(AppServerTest, DeltaOfInsertEditAndDeleteIsApplied) {
    Variant server = ConnectAs("U1");
    TDataPacket p = Fetch(server, "pvdMain", -1, 0);
    // MB002C is a read-only computed column; it is sent anyway, and the insert still succeeds.
    Variant insert = Changed(p, {{"MB001", "K5"}, {"MB002", "K509"}, {"MB003", "9102"}, {"MB019", "新增"},
                                 {"MB002C", "不写入"}, {"CREATOR", "U1"}, {"USR_GROUP", "G1"}, {"FLAG", 1}});
    // Starting at -1 makes it visible if Apply never writes the error count.
    int errors = -1;
    Variant result = Apply(server, p,
                           {{TUpdateKind::ukInsert, {}, insert},
                            {TUpdateKind::ukModify, RowOf(p, "K501"), Changed(p, {{"MB019", "改过"}, {"FLAG", 2}})},
                            {TUpdateKind::ukDelete, RowOf(p, "K503"), {}}},
                           0, errors);
    // The error list is decoded only when there are errors, so the first element is never read
    // from an empty list.
    EXPECT_EQ(0, errors) << (errors > 0 ? DecodeUpdateErrors(result)[0].Message : "");
    TDataPacket after = Fetch(server, "pvdMain", -1, 0);
    // After the insert and the delete there are again 3 rows: K501 edited, K502, and the new K509
    // last, with its MB003C name looked up.
    ASSERT_EQ(3, after.RowCount());
    EXPECT_EQ("改过", Value(after, 0, "MB019").AsString());
    EXPECT_EQ(2, Value(after, 0, "FLAG").AsInt());
    EXPECT_EQ("K509", Value(after, 2, "MB002").AsString());
    EXPECT_EQ("记账凭证", Value(after, 2, "MB003C").AsString());
}

// Both sessions read before either saves. The first save changes K502, so the second session's old
// values no longer match.
TEST_P(AppServerTest, SecondEditorOfOneRecordGetsAReconcileErrorAndNothingIsLost) {
    Variant first = ConnectAs("DS");
    Variant second = ConnectAs("DS");
    TDataPacket seenByFirst = Fetch(first, "pvdMain", -1, 0);
    TDataPacket seenBySecond = Fetch(second, "pvdMain", -1, 0);
    int errors = -1;
    Apply(first, seenByFirst, {{TUpdateKind::ukModify, RowOf(seenByFirst, "K502"), Changed(seenByFirst, {{"MB019", "第一"}})}}, 0,
          errors);
    EXPECT_EQ(0, errors);
    // Both a modify and a delete built on the stale read come back as kReconcileChanged; the
    // rejected modify changes nothing, so the delete still works from the same stale row.
    for (TUpdateKind kind : {TUpdateKind::ukModify, TUpdateKind::ukDelete}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Variant result = Apply(second, seenBySecond,
                               {{kind, RowOf(seenBySecond, "K502"),
                                 kind == TUpdateKind::ukDelete ? Variant() : Changed(seenBySecond, {{"MB019", "第二"}})}},
                               0, errors);
        ASSERT_EQ(1, errors);
        EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(result)[0].ErrorCode);
    }
    // The first editor's value survives both rejected attempts.
    EXPECT_EQ("第一", Remark(first, "K502"));
}

TEST_P(AppServerTest, TooManyRejectionsApplyNothingOtherwiseTheRestIsCommitted) {
    Variant server = ConnectAs("DS");
    TDataPacket p = Fetch(server, "pvdMain", -1, 0);
    // Changing FLAG in the old values makes this change stale on purpose: they no longer match the
    // stored row.
    Variant stale = RowOf(p, "K501");
    stale[p.Fields.IndexOf("FLAG")] = 7;
    // Three changes: a valid edit of K503, a stale edit of K501, and an insert that repeats the
    // existing key K501.
    const std::vector<TDeltaChange> changes = {
        {TUpdateKind::ukModify, RowOf(p, "K503"), Changed(p, {{"MB019", "好的"}})},
        {TUpdateKind::ukModify, stale, Changed(p, {{"MB019", "过期"}})},
        {TUpdateKind::ukInsert, {}, Changed(p, {{"MB001", "K5"}, {"MB002", "K501"}, {"FLAG", 1}})},
    };
    int errors = -1;
    // A maximum of 1 rejection with 2 actual rejections rolls everything back, so the valid K503
    // edit is not stored either.
    Variant result = Apply(server, p, changes, 1, errors);
    EXPECT_EQ(2, errors);
    const auto rejected = DecodeUpdateErrors(result);
    ASSERT_EQ(2u, rejected.size());
    // Index is the position of the rejected change in the list passed to Apply.
    EXPECT_EQ(1, rejected[0].Index);
    EXPECT_EQ(kReconcileChanged, rejected[0].ErrorCode);
    EXPECT_EQ(kReconcileKeyViolation, rejected[1].ErrorCode);
    EXPECT_EQ("", Remark(server, "K503")) << "more rejections than allowed: nothing applied";
    // With -1 there is no limit: the same 2 rejections happen, but the valid edit commits and K501
    // keeps its stored remark.
    Apply(server, p, changes, -1, errors);
    EXPECT_EQ(2, errors);
    EXPECT_EQ("好的", Remark(server, "K503"));
    EXPECT_EQ("逐张生成", Remark(server, "K501"));
}

TEST_P(AppServerTest, RightsAreEnforcedByTheServer) {
    struct Case {
        const char* user;
        TUpdateKind kind;
        const char* record;   // MB002 of the stored record (none for an insert)
        bool allowed;
    };
    const Case cases[] = {
        {"U3", TUpdateKind::ukInsert, nullptr, false},      // G2: query only
        {"U3", TUpdateKind::ukModify, "K501", false},
        {"U1", TUpdateKind::ukInsert, nullptr, true},
        {"U1", TUpdateKind::ukModify, "K501", true},        // own record
        {"U1", TUpdateKind::ukModify, "K503", true},        // record of U2, same group G1
        {"U1", TUpdateKind::ukModify, "K502", false},       // record of DS, group ADMIN
        {"U1", TUpdateKind::ukDelete, "K502", false},
        {"DS", TUpdateKind::ukDelete, "K501", true},        // rights not bound to owners
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(static_cast<int>(c.kind)) + " " + (c.record ? c.record : "new"));
        // A new database per case, swapped into the member that ConnectAs and Settings read, keeps
        // an allowed change (such as deleting K501) from affecting later cases; the second swap
        // puts the fixture's database back.
        TTestDatabase fresh(GetParam());
        std::swap(db, fresh);
        Variant server = ConnectAs(c.user);
        TDataPacket p = Fetch(server, "pvdMain", -1, 0);
        TDeltaChange change{c.kind, {}, {}};
        // An insert carries only new values; a modify and a delete carry the stored row as old
        // values, and a modify also gets new values.
        if (c.kind == TUpdateKind::ukInsert) change.NewValues = Changed(p, {{"MB001", "K5"}, {"MB002", "K509"}, {"FLAG", 1}});
        else change.OldValues = RowOf(p, c.record);
        if (c.kind == TUpdateKind::ukModify) change.NewValues = Changed(p, {{"MB019", "x"}});
        int errors = -1;
        Variant result = Apply(server, p, {change}, 0, errors);
        EXPECT_EQ(c.allowed ? 0 : 1, errors);
        if (!c.allowed) {
            // A refused right is reported as a reconcile error with kReconcileRefused, not as an
            // exception.
            EXPECT_EQ(kReconcileRefused, DecodeUpdateErrors(result)[0].ErrorCode);
        }
        std::swap(db, fresh);
    }
}

TEST_P(AppServerTest, ColorProviderGivesColourTextsPerRuleComponent) {
    Variant server = ConnectAs("DS");
    // The condition and order give K501, K502, K503 in that order; gdHead is a computed field
    // holding one text part for each colour rule the row meets.
    TDataPacket p = Fetch(server, "pvdColor", -1, 0, Request("AJSMB.MB001 = 'K5'", "AJSMB.MB002"));
    ASSERT_EQ(3, p.RowCount());
    ASSERT_GE(p.Fields.IndexOf("gdHead"), 0);
    EXPECT_EQ("gdHead", p.Fields[p.Fields.IndexOf("gdHead")].Name);
    EXPECT_EQ("K501", Value(p, 0, "MB002").AsString());
    // K501 meets no rule, K502 meets two (their parts concatenated), and K503 meets only the
    // second.
    EXPECT_EQ("", Value(p, 0, "gdHead").AsString());
    EXPECT_EQ("bkcolor=65535;colorx=0;msg=汇总生成;bkcolor=';colorx=16711680;msg=科目来自分录设置;",
              Value(p, 1, "gdHead").AsString());
    EXPECT_EQ("bkcolor=';colorx=16711680;msg=科目来自分录设置;", Value(p, 2, "gdHead").AsString());
}

TEST_P(AppServerTest, SchemesBelongToTheirUser) {
    Variant server = ConnectAs("U1");
    // LoadTable opens the schemes of the user and program before any save, rename, delete or
    // pvdConSave fetch.
    server.Call("LoadTable", Variant::ArrayOf({"U1", "TOVI58"}));
    // InsertConTable answers with an empty string on success and a non-empty message on refusal;
    // replace decides whether an existing name may be overwritten.
    auto save = [&](const char* name, bool replace) {
        return server.Call("InsertConTable", Variant::ArrayOf({name, "U1", "20240301", "TOVI58", "1000\a文本", 1, replace}))
            .AsString();
    };
    EXPECT_EQ("", save("月底方案", false));
    // The same name again without replace is refused; with replace it succeeds.
    EXPECT_NE("", save("月底方案", false));
    EXPECT_EQ("", save("月底方案", true));
    EXPECT_EQ("", save("第二", false));
    EXPECT_EQ("", server.Call("ChangeConName", Variant::ArrayOf({"第二", "U1", "TOVI58"}),
                              Variant::ArrayOf({"改名", "U1", "TOVI58"})).AsString());
    // Renaming onto a name that already exists is refused.
    EXPECT_NE("", server.Call("ChangeConName", Variant::ArrayOf({"改名", "U1", "TOVI58"}),
                              Variant::ArrayOf({"月底方案", "U1", "TOVI58"})).AsString());
    TDataPacket p = Fetch(server, "pvdConSave", -1, 0);
    ASSERT_EQ(2, p.RowCount());
    EXPECT_EQ("改名", Value(p, 0, "NCONDITION").AsString());
    // The stored text keeps its control character unchanged, and ActivePage keeps the number that
    // was saved with it.
    EXPECT_EQ(1, Value(p, 1, "ActivePage").AsInt());
    EXPECT_EQ("1000\a文本", Value(p, 1, "VCONDITION").AsString());
    EXPECT_EQ("", server.Call("DeleteConTable", Variant::ArrayOf({"改名", "U1", "TOVI58"})).AsString());
    // Deleting a scheme that is already gone is refused with a message rather than an exception.
    EXPECT_NE("", server.Call("DeleteConTable", Variant::ArrayOf({"改名", "U1", "TOVI58"})).AsString());

    Variant other = ConnectAs("U2");
    // Another user may not load or delete U1's schemes, but loading its own returns an empty list.
    EXPECT_ANY_THROW(other.Call("LoadTable", Variant::ArrayOf({"U1", "TOVI58"})));
    EXPECT_NE("", other.Call("DeleteConTable", Variant::ArrayOf({"月底方案", "U1", "TOVI58"})).AsString());
    other.Call("LoadTable", Variant::ArrayOf({"U2", "TOVI58"}));
    EXPECT_EQ(0, Fetch(other, "pvdConSave", -1, 0).RowCount());
    // The same request from the start after an empty answer runs the query again.
    EXPECT_EQ("", other.Call("InsertConTable", Variant::ArrayOf({"新方案", "U2", "20240301", "TOVI58", "500\a", 0, false}))
                      .AsString());
    EXPECT_EQ(1, Fetch(other, "pvdConSave", -1, 0).RowCount());
}

TEST_P(AppServerTest, TransactionSqlAcceptsOnlyTheAttachmentCleanUpOfTheOwnCompany) {
    Variant server = ConnectAs("DS");
    Variant queryOnly = ConnectAs("U3");
    auto storage = db.Connect();
    // Two attachment rows with the same parent and keys, one for the session's company and one for
    // another.
    storage->Execute("INSERT INTO ATTACH (Parent, KeyValues, CompanyID, SeqNo) VALUES ('TOVI58', 'K5||K501', 'DEMO', 1)");
    storage->Execute("INSERT INTO ATTACH (Parent, KeyValues, CompanyID, SeqNo) VALUES ('TOVI58', 'K5||K501', 'OTHER', 1)");
    // The cleanup text, with its leading space and spacing, is the statement form the server
    // accepts; only the company is varied.
    auto cleanup = [](const char* company) {
        return Variant::ArrayOf({std::string(" DELETE FROM ATTACH  WHERE Parent = 'TOVI58'        AND CompanyID = '") + company +
                                 "'        AND KeyValues = 'K5||K501' "});
    };
    // The same statement for another company, or from a query-only user, is a rights error.
    EXPECT_THROW(server.Call("TransactionSQL", cleanup("OTHER"), ""), ERightsError);
    EXPECT_THROW(queryOnly.Call("TransactionSQL", cleanup("DEMO"), ""), ERightsError);
    // Any other statement, or the accepted form with an OR clause appended, is refused; the count
    // of 2 afterwards shows none of them deleted anything.
    EXPECT_ANY_THROW(server.Call("TransactionSQL", Variant::ArrayOf({"DELETE FROM AJSMB"}), ""));
    EXPECT_ANY_THROW(server.Call("TransactionSQL",
                                 Variant::ArrayOf({" DELETE FROM ATTACH  WHERE Parent = 'TOVI58' AND CompanyID = 'DEMO' "
                                                   "AND KeyValues = 'x' OR 1=1 "}),
                                 ""));
    EXPECT_EQ(2, storage->QueryValue("SELECT COUNT(*) FROM ATTACH WHERE Parent = 'TOVI58'").AsInteger());
    // Only the own-company cleanup runs, removing 1 of the 2 rows and leaving the other company's
    // row.
    EXPECT_TRUE(server.Call("TransactionSQL", cleanup("DEMO"), "").AsBoolean());
    EXPECT_EQ(1, storage->QueryValue("SELECT COUNT(*) FROM ATTACH WHERE Parent = 'TOVI58'").AsInteger());
    EXPECT_EQ("OTHER", storage->QueryValue("SELECT CompanyID FROM ATTACH WHERE Parent = 'TOVI58'").AsString());
}

TEST_P(AppServerTest, ASessionBelongsToACompanyOfItsUser) {
    int rc = -1;
    // A company the user does not belong to gives code 4, and the object refuses later calls.
    Variant server = ConnectAs("U1", &rc, "OTHERCO");
    EXPECT_EQ(4, rc);
    EXPECT_THROW(server.Call("SvrData"), EOleError);
    Variant own = ConnectAs("U1");
    // A session on its own company may not ask for another company's format.
    EXPECT_THROW(own.Call("GetFormat", "OTHERCO", "TOVI58"), ERightsError);
}

TEST_P(AppServerTest, TheServerStampsOwnerAndAuditColumns) {
    FixedClock clock(EncodeDate(2024, 3, 9));
    Variant server = ConnectAs("U1");
    TDataPacket p = Fetch(server, "pvdMain", -1, 0);
    // Values for the server-owned columns, forged in both the insert and the modify.
    const std::initializer_list<std::pair<const char*, Variant>> forged = {
        {"COMPANY", "OTHERCO"}, {"CREATOR", "DS"},    {"USR_GROUP", "ADMIN"}, {"CREATE_DATE", "19991231"},
        {"MODIFIER", "DS"},     {"MODI_DATE", "19991231"}, {"FLAG", 500},
    };
    Variant insert = Changed(p, {{"MB001", "K5"}, {"MB002", "K509"}});
    // Written after Changed, so they override anything Changed set for these columns.
    for (const auto& [name, value] : forged) insert[p.Fields.IndexOf(name)] = value;
    Variant reassign = Changed(p, {{"MB019", "改"}});
    for (const auto& [name, value] : forged) reassign[p.Fields.IndexOf(name)] = value;
    int errors = -1;
    Variant result = Apply(server, p,
                           {{TUpdateKind::ukInsert, {}, insert},
                            // K503 belongs to U2 of the same group: U1 may edit it, not take it over.
                            {TUpdateKind::ukModify, RowOf(p, "K503"), reassign}},
                           0, errors);
    // at(0) throws instead of reading past the end when there are no errors to describe.
    ASSERT_EQ(0, errors) << DecodeUpdateErrors(result).at(0).Message;

    auto storage = db.Connect();
    struct Case {
        const char* record;
        std::vector<std::string> expected;   // COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG
    };
    const Case cases[] = {
        {"K509", {"DEMO", "U1", "G1", "20240309", "", "", "1"}},
        {"K503", {"DEMO", "U2", "G1", "20240106", "U1", "20240309", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        const auto rows = storage->QueryRows(
            "SELECT COMPANY, CREATOR, USR_GROUP, CREATE_DATE, MODIFIER, MODI_DATE, FLAG FROM AJSMB WHERE MB002 = ?",
            {c.record});
        ASSERT_EQ(1u, rows.size());
        std::vector<std::string> stored;
        for (const Variant& v : rows[0]) stored.push_back(v.AsString());
        EXPECT_EQ(c.expected, stored);
    }
}

TEST_P(AppServerTest, AnEditHeldAcrossAThousandSavesOfOthersIsStale) {
    Variant holder = ConnectAs("DS");
    Variant other = ConnectAs("DS");
    const TDataPacket held = Fetch(holder, "pvdMain", -1, 0);
    // The other client saves K501 a thousand times: FLAG comes round to where it was.
    TDataPacket p = Fetch(other, "pvdMain", -1, 0);
    Variant row = RowOf(p, "K501");
    const int flag = p.Fields.IndexOf("FLAG"), remark = p.Fields.IndexOf("MB019");
    // Each save succeeds only if its old values match the stored row, so the local copy must
    // follow every change.
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "第" + std::to_string(i) + "次";
        int errors = -1;
        Apply(other, p, {{TUpdateKind::ukModify, row, Changed(p, {{"MB019", text}})}}, 0, errors);
        ASSERT_EQ(0, errors) << i;
        row[remark] = text;
        row[flag] = (row[flag].AsInt() + 1) % 1000;
    }
    auto storage = db.Connect();
    EXPECT_EQ(1, storage->QueryValue("SELECT FLAG FROM AJSMB WHERE MB002 = 'K501'").AsInt());

    // The held row has the same FLAG as the stored one but an old MB019; the edit and the delete
    // are still rejected, so staleness is not judged by FLAG alone.
    int errors = -1;
    Variant result = Apply(holder, held, {{TUpdateKind::ukModify, RowOf(held, "K501"), Changed(held, {{"MB019", "过期"}})}}, 0,
                           errors);
    ASSERT_EQ(1, errors);
    EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(result)[0].ErrorCode);
    result = Apply(holder, held, {{TUpdateKind::ukDelete, RowOf(held, "K501"), {}}}, 0, errors);
    ASSERT_EQ(1, errors);
    EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(result)[0].ErrorCode);
    EXPECT_EQ("第999次", Remark(holder, "K501"));
    // A change of a field nobody else touched overwrites nothing and goes through.
    Apply(holder, held, {{TUpdateKind::ukModify, RowOf(held, "K501"), Changed(held, {{"MB003", "9102"}})}}, 0, errors);
    EXPECT_EQ(0, errors);
    EXPECT_EQ("第999次", Remark(holder, "K501"));
    EXPECT_EQ("9102", storage->QueryValue("SELECT MB003 FROM AJSMB WHERE MB002 = 'K501'").AsString());
}

TEST_P(AppServerTest, PrivateEntriesAreOutOfClientSql) {
    Variant server = ConnectAs("DS");
    // Each query reads a table of per-user entries; lower case and use inside a sub-select are
    // refused too, always with EAccessError.
    const char* queries[] = {
        "SELECT PHRASE FROM PHRASES",
        "SELECT PHRASE FROM PHRASES WHERE USER_ID = 'DS'",
        "SELECT CONTENT FROM $$USERDEF",
        "SELECT NCONDITION, VCONDITION FROM DOCUS",
        "SELECT COUNT(*) FROM AJSMB WHERE EXISTS (SELECT 1 FROM docus)",
    };
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(server.Call("SimpleSQL", sql, ""), EAccessError);
    }
    // The same table is refused inside a provider condition.
    EXPECT_ANY_THROW(Fetch(server, "pvdMain", -1, 0, Request("AJSMB.CREATOR IN (SELECT USER_ID FROM PHRASES)")));
    // The dedicated calls still serve the user's own entries.
    EXPECT_EQ(2, server.Call("GetPhrases", "DS").Count());
    server.Call("LoadTable", Variant::ArrayOf({"DS", "TOVI58"}));
    EXPECT_EQ("", server.Call("InsertConTable", Variant::ArrayOf({"方案一", "DS", "20240301", "TOVI58", "x", 0, false})).AsString());
    EXPECT_TRUE(server.Call("SchemeExists", "方案一", "DS", "TOVI58").AsBoolean());
    EXPECT_FALSE(server.Call("SchemeExists", "方案二", "DS", "TOVI58").AsBoolean());
    EXPECT_EQ(1, Fetch(server, "pvdConSave", -1, 0).RowCount());
    // Another user's session may not ask about DS's scheme; the call throws.
    EXPECT_ANY_THROW(ConnectAs("U1").Call("SchemeExists", "方案一", "DS", "TOVI58"));
}

TEST_P(AppServerTest, RunawayClientSqlStopsAtItsTimeLimit) {
    // Set before ConnectAs, because Settings reads timeLimit when the server is built.
    timeLimit = 300;
    Variant server = ConnectAs("U3");
    // Each backend gets a statement that runs practically without end: an endless recursive CTE on
    // SQLite, and a cross join of two 100000-row series on PostgreSQL.
    const std::string runaway = GetParam() == TestBackend::SQLite
                                    ? "WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT COUNT(*) FROM R"
                                    : "SELECT COUNT(*) FROM generate_series(1, 100000) A, generate_series(1, 100000) B";
    const auto start = std::chrono::steady_clock::now();
    // Both the SimpleSQL path and a provider condition are stopped with EQueryStopped; together
    // they must finish within 10 seconds.
    EXPECT_THROW(server.Call("SimpleSQL", runaway, ""), EQueryStopped);
    EXPECT_THROW(Fetch(server, "pvdMain", -1, 0, Request(("(" + runaway + ") > 0").c_str())), EQueryStopped);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A stopped statement does not end the session; a normal fetch afterwards still returns 3
    // rows.
    EXPECT_EQ(3, Fetch(server, "pvdMain", -1, 0).RowCount()) << "the session goes on";
}

TEST_P(AppServerTest, ACancelTokenStopsTheRunningStatement) {
    auto app = std::make_shared<TAppServer>(Settings());
    auto token = std::make_shared<TCancelToken>();
    // The token is set before Connect, so it applies to every statement of this server.
    app->SetCancelToken(token);
    Variant server(std::static_pointer_cast<IDispatch>(app));
    Variant params = Variant::ArrayOf({"TOVI58", "U3", "DEMO", db.Name(), true, true});
    ASSERT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
    const std::string runaway = GetParam() == TestBackend::SQLite
                                    ? "WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT COUNT(*) FROM R"
                                    : "SELECT pg_sleep(60)";
    // Cancels from another thread after 300 ms, while SimpleSQL is still running.
    std::thread canceller([token] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        token->Cancel();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(server.Call("SimpleSQL", runaway, ""), EQueryStopped);
    // Joined before timing, so the thread has ended before the elapsed time is checked and before
    // the token goes away.
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Runs every TEST_P once for each backend AllBackends() lists, with test names built by
// BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, AppServerTest, ::testing::ValuesIn(AllBackends()), BackendName);

// Sets an environment variable for the life of the object.
class TEnvironment {
public:
    // name_ keeps the pointer, not a copy, so the name must outlive the object; the string
    // literals used here always do.
    TEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        // had_ is recorded separately from old_, so a variable that was set to an empty string is
        // restored rather than removed.
        had_ = std::getenv(name) != nullptr;
        setenv(name, value.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if it did not exist.
    ~TEnvironment() {
        if (had_) setenv(name_, old_.c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(AppServerClasses, BothProgramIdsGiveInProcessObjects) {
    TTestDatabase folder(TestBackend::SQLite);
    // No installation: the embedded SQLite files go to the data folder.
    TEnvironment registry("VELMORA_REGISTRY", folder.Folder() + "/no-registry.ini");
    TEnvironment data("VELMORA_DATA_DIR", folder.Folder());
    RegisterAppServerClasses();

    // The database name "DEMO" here is resolved in the data folder set above, not in a test
    // database.
    Variant server = CreateOleObject("TESSMARS.Class1");
    Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", "DEMO", true, true});
    EXPECT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
    EXPECT_NE(std::string::npos, server.Call("SvrData").AsString().find("M11_TABLE=AJSMB"));

    // The second program id gives a dispatch object under its own name; it does not answer
    // SvrData.
    Variant lookup = CreateOleObject("PikvaloS.Class1");
    ASSERT_TRUE(lookup.IsDispatch());
    EXPECT_EQ("PikvaloS.Class1", lookup.AsDispatch()->DispatchName());
    EXPECT_THROW(lookup.Call("SvrData"), EOleError);

    // Both ids are unregistered before the environment objects restore the variables, since locals
    // are destroyed after the last statement.
    UnregisterOleClass("TessmarS.Class1");
    UnregisterOleClass("PikvaloS.Class1");
}

}  // namespace
