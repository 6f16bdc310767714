// Two daemons serving one PostgreSQL database, clients on both: whatever one
// daemon's client saves, the other daemon's clients see and cannot overwrite
// unseen; saves that meet at the same moment are decided by the database, so
// each gets a clear answer and nothing is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <latch>
#include <set>
#include <thread>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/PgStorage.h"
#include "services/appserver/RemoteServer.h"
#include "tests/services/appserver/Packets.h"
#include "tests/services/appserver/TestBackends.h"

namespace {

// Runs each body on a thread of its own, all released at the same moment, and
// waits for them. An exception of a body fails the test with its message.
void AtOnce(const std::vector<std::function<void()>>& bodies) {
    std::latch start(static_cast<std::ptrdiff_t>(bodies.size()));
    std::vector<std::thread> threads;
    for (const auto& body : bodies)
        threads.emplace_back([&start, &body] {
            start.arrive_and_wait();
            try {
                body();
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    for (std::thread& t : threads) t.join();
}

class SeveralDaemons : public ::testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_BACKEND(db);
        settings = db.OpenCompany();
        for (auto& daemon : daemons) {
            TDaemonOptions options;
            options.Port = 0;
            options.Settings = settings;
            daemon = std::make_unique<TAppServerDaemon>(options);
            daemon->Start();
        }
    }

    // A client of daemon `which` (0 or 1), connected to the program as the user.
    Variant Client(int which, const char* user = "DS") const {
        TRemoteOptions o;
        o.Port = daemons[which]->Port();
        o.Database = db.Name();
        o.User = user;
        o.Password = "demo";
        Variant server(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(o)));
        Variant params = Variant::ArrayOf({"TOVI58", user, "DEMO", db.Name(), true, true});
        EXPECT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
        return server;
    }
    static std::string Remark(const Variant& server, const std::string& mb002) {
        Variant rows = server.Call("SimpleSQL", "SELECT MB019 FROM $$AJSMB WHERE MB002 = '" + mb002 + "'", "MB019");
        return rows.IsArray() ? rows[0][0].AsString() : "<none>";
    }

    TTestDatabase db{TestBackend::PostgreSQL};
    TServerSettings settings;
    std::unique_ptr<TAppServerDaemon> daemons[2];
};

TEST_F(SeveralDaemons, ASaveThroughOneDaemonMakesTheOthersCopyStale) {
    Variant first = Client(0), second = Client(1);
    const TDataPacket seenByFirst = Fetch(first, "pvdMain", -1, 0);
    const TDataPacket seenBySecond = Fetch(second, "pvdMain", -1, 0);
    int errors = -1;
    Apply(first, seenByFirst, {{TUpdateKind::ukModify, RowOf(seenByFirst, "K502"), Changed(seenByFirst, {{"MB019", "第一"}})}},
          0, errors);
    EXPECT_EQ(0, errors);
    for (TUpdateKind kind : {TUpdateKind::ukModify, TUpdateKind::ukDelete}) {
        SCOPED_TRACE(kind == TUpdateKind::ukDelete ? "delete" : "modify");
        const Variant result = Apply(second, seenBySecond,
                                     {{kind, RowOf(seenBySecond, "K502"),
                                       kind == TUpdateKind::ukDelete ? Variant() : Changed(seenBySecond, {{"MB019", "第二"}})}},
                                     0, errors);
        ASSERT_EQ(1, errors);
        EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(result)[0].ErrorCode);
    }
    EXPECT_EQ("第一", Remark(second, "K502")) << "the first save is kept, read through the other daemon";
    // Fetched again through its own daemon, the second client's edit goes through.
    const TDataPacket fresh = Fetch(second, "pvdMain", -1, 0);
    Apply(second, fresh, {{TUpdateKind::ukModify, RowOf(fresh, "K502"), Changed(fresh, {{"MB019", "第二"}})}}, 0, errors);
    EXPECT_EQ(0, errors);
    EXPECT_EQ("第二", Remark(first, "K502"));
}

// Both daemons' clients save an edit of the same record as they saw it, at the
// same moment: the database lets exactly one through, the other is a reconcile
// error, and the change counter moved once per accepted save.
TEST_F(SeveralDaemons, EditsThatMeetAreDecidedInTheDatabase) {
    Variant clients[2] = {Client(0), Client(1)};
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        TDataPacket seen[2] = {Fetch(clients[0], "pvdMain", -1, 0), Fetch(clients[1], "pvdMain", -1, 0)};
        int errors[2] = {-1, -1};
        Variant results[2];
        std::vector<std::function<void()>> saves;
        for (int c = 0; c < 2; ++c)
            saves.push_back([&, c] {
                const std::string remark = "第" + std::to_string(round) + "轮" + std::to_string(c);
                results[c] = Apply(clients[c], seen[c],
                                   {{TUpdateKind::ukModify, RowOf(seen[c], "K501"), Changed(seen[c], {{"MB019", remark}})}}, 0,
                                   errors[c]);
            });
        AtOnce(saves);
        ASSERT_EQ(1, errors[0] + errors[1]) << "one save wins, one is refused";
        const int loser = errors[0] == 1 ? 0 : 1;
        EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(results[loser])[0].ErrorCode);
        EXPECT_EQ("第" + std::to_string(round) + "轮" + std::to_string(1 - loser), Remark(clients[loser], "K501"));
    }
    const TDataPacket after = Fetch(clients[0], "pvdMain", -1, 0);
    EXPECT_EQ(1 + kRounds, Value(after, 0, "FLAG").AsInt()) << "K501 starts at FLAG 1";
}

// Both daemons' clients add records at once: different keys are all stored; a
// key added by both is stored once, the other add is a key violation.
TEST_F(SeveralDaemons, RecordsAddedAtOnceGetTheirOwnKeysOrAKeyViolation) {
    Variant clients[2] = {Client(0), Client(1, "U1")};
    const TDataPacket p = Fetch(clients[0], "pvdMain", -1, 0);
    auto insert = [&p](const std::string& mb002, const char* remark) {
        return TDeltaChange{TUpdateKind::ukInsert, {}, Changed(p, {{"MB001", "K5"}, {"MB002", mb002}, {"MB003", "9102"}, {"MB019", remark}})};
    };
    int errors[2] = {-1, -1};
    Variant results[2];
    AtOnce({[&] { results[0] = Apply(clients[0], p, {insert("K601", "甲"), insert("K603", "甲"), insert("K605", "甲")}, -1, errors[0]); },
            [&] { results[1] = Apply(clients[1], p, {insert("K602", "乙"), insert("K604", "乙"), insert("K606", "乙")}, -1, errors[1]); }});
    EXPECT_EQ(0, errors[0] + errors[1]);
    EXPECT_EQ("6", clients[1].Call("SimpleSQL", "SELECT COUNT(*) FROM $$AJSMB WHERE MB002 LIKE 'K6%'", "")[0][0].AsString());

    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string key = "K7" + std::to_string(round);
        AtOnce({[&] { results[0] = Apply(clients[0], p, {insert(key, "甲")}, 0, errors[0]); },
                [&] { results[1] = Apply(clients[1], p, {insert(key, "乙")}, 0, errors[1]); }});
        ASSERT_EQ(1, errors[0] + errors[1]);
        const int loser = errors[0] == 1 ? 0 : 1;
        EXPECT_EQ(kReconcileKeyViolation, DecodeUpdateErrors(results[loser])[0].ErrorCode);
        EXPECT_EQ(loser == 0 ? "乙" : "甲", Remark(clients[loser], key)) << "the stored record is the winner's";
    }
}

// What one daemon's client keeps for itself (settings, schemes, phrases) is read
// through the other daemon at once: no daemon keeps a copy.
TEST_F(SeveralDaemons, WhatOneDaemonSavesTheOtherReads) {
    Variant writer = Client(0, "U1"), reader = Client(1, "U1");
    EXPECT_EQ("", writer.Call("SetUserDefine", "DEMO", "U1", "TOVI58", "InputSettings001/KeepOnAdd", "N").AsString());
    EXPECT_NE(std::string::npos,
              reader.Call("GetUserDefine", "DEMO", "U1", "TOVI58", "InputSettings001").AsString().find("<KeepOnAdd>N<"));
    EXPECT_EQ("", writer.Call("SetUserDefine", "DEMO", "U1", "TOVI58", "InputSettings001/KeepOnAdd", "Y").AsString());
    EXPECT_NE(std::string::npos,
              reader.Call("GetUserDefine", "DEMO", "U1", "TOVI58", "InputSettings001").AsString().find("<KeepOnAdd>Y<"));

    reader.Call("LoadTable", Variant::ArrayOf({"U1", "TOVI58"}));
    EXPECT_EQ(0, Fetch(reader, "pvdConSave", -1, 0).RowCount());
    EXPECT_EQ("", writer.Call("InsertConTable", Variant::ArrayOf({"月底", "U1", "20240301", "TOVI58", "1000\a", 0, false}))
                      .AsString());
    const TDataPacket schemes = Fetch(reader, "pvdConSave", -1, 0);
    ASSERT_EQ(1, schemes.RowCount());
    EXPECT_EQ("月底", Value(schemes, 0, "NCONDITION").AsString());

    const long long number = writer.Call("AddPhrase", "U1", "常用语甲").AsInteger();
    const Variant phrases = reader.Call("GetPhrases", "U1");
    ASSERT_TRUE(phrases.IsArray());
    EXPECT_EQ(number, phrases[phrases.Count() - 1][0].AsInteger());
    EXPECT_EQ("常用语甲", phrases[phrases.Count() - 1][1].AsString());
}

// One user working on both daemons at once changes different keys of one
// settings group: every key is kept, and no save fails.
TEST_F(SeveralDaemons, SettingsSavedAtOnceKeepEveryKey) {
    Variant clients[2] = {Client(0, "U2"), Client(1, "U2")};
    constexpr int kKeys = 12;
    std::vector<std::function<void()>> savers;
    for (int c = 0; c < 2; ++c)
        savers.push_back([&, c] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "Key" + std::to_string(c) + "_" + std::to_string(k);
                EXPECT_EQ("", clients[c].Call("SetUserDefine", "DEMO", "U2", "TOVI58", "Grid/" + key, "v").AsString()) << key;
                // A whole document saved under another group meanwhile.
                EXPECT_EQ("", clients[c].Call("SetUserDefine", "DEMO", "U2", "TOVI58", ".", "<Whole><Of>" + key + "</Of></Whole>")
                                  .AsString());
            }
        });
    AtOnce(savers);
    const std::string stored = clients[0].Call("GetUserDefine", "DEMO", "U2", "TOVI58", "Grid").AsString();
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = "Key" + std::to_string(c) + "_" + std::to_string(k);
            EXPECT_NE(std::string::npos, stored.find("<" + key + ">v</" + key + ">")) << key << " lost: " << stored;
        }
    EXPECT_NE("", clients[1].Call("GetUserDefine", "DEMO", "U2", "TOVI58", "Whole").AsString());
}

// Phrases added at once through both daemons get numbers of their own; the same
// phrase added by both is kept once.
TEST_F(SeveralDaemons, PhrasesAddedAtOnceGetTheirOwnNumbers) {
    Variant clients[2] = {Client(0, "U3"), Client(1, "U3")};
    constexpr int kEach = 12;
    std::vector<long long> numbers[2];
    std::vector<std::function<void()>> adders;
    for (int c = 0; c < 2; ++c)
        adders.push_back([&, c] {
            for (int i = 0; i < kEach; ++i) {
                numbers[c].push_back(clients[c].Call("AddPhrase", "U3", "短语" + std::to_string(c) + "-" + std::to_string(i)).AsInteger());
                numbers[c].push_back(clients[c].Call("AddPhrase", "U3", "共同" + std::to_string(i)).AsInteger());
            }
        });
    AtOnce(adders);
    std::set<long long> own;
    for (int c = 0; c < 2; ++c)
        for (size_t i = 0; i < numbers[c].size(); i += 2) own.insert(numbers[c][i]);
    EXPECT_EQ(static_cast<size_t>(2 * kEach), own.size()) << "every phrase of its own has a number of its own";
    for (int i = 0; i < kEach; ++i)
        EXPECT_EQ(numbers[0][2 * i + 1], numbers[1][2 * i + 1]) << "共同" << i << " has one number";
    EXPECT_EQ(3 * kEach, clients[0].Call("GetPhrases", "U3").Count());
}

// Both daemons' clients save a scheme of one name at once: one is saved, the
// other hears that the name exists (or, replacing, both succeed); never an error.
TEST_F(SeveralDaemons, SchemesOfOneNameSavedAtOnceGetAnAnswer) {
    Variant clients[2] = {Client(0, "U1"), Client(1, "U1")};
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string name = "方案" + std::to_string(round);
        const bool replace = round % 2 == 1;
        std::string answers[2];
        std::vector<std::function<void()>> savers;
        for (int c = 0; c < 2; ++c)
            savers.push_back([&, c] {
                answers[c] = clients[c]
                                 .Call("InsertConTable", Variant::ArrayOf({name, "U1", "20240301", "TOVI58",
                                                                           std::to_string(c) + "\a", c, replace}))
                                 .AsString();
            });
        AtOnce(savers);
        if (replace) {
            EXPECT_EQ("", answers[0]);
            EXPECT_EQ("", answers[1]);
        } else {
            EXPECT_EQ((std::multiset<std::string>{"", "此方案名已存在"}), (std::multiset<std::string>{answers[0], answers[1]}));
        }
    }
    // Two renames to one new name at once: one is renamed, the other hears why not.
    std::string answers[2];
    AtOnce({[&] {
                answers[0] = clients[0].Call("ChangeConName", Variant::ArrayOf({"方案0", "U1", "TOVI58"}),
                                             Variant::ArrayOf({"新名", "U1", "TOVI58"})).AsString();
            },
            [&] {
                answers[1] = clients[1].Call("ChangeConName", Variant::ArrayOf({"方案2", "U1", "TOVI58"}),
                                             Variant::ArrayOf({"新名", "U1", "TOVI58"})).AsString();
            }});
    EXPECT_EQ((std::multiset<std::string>{"", "此方案名已存在"}), (std::multiset<std::string>{answers[0], answers[1]}));
}

// Servers that open a company database nobody has made yet, all at once (the
// first login after installation on every daemon): it is made once, whole, and
// every one of them opens it.
TEST(SeveralServers, ACompanyOpenedByManyAtOnceIsMadeOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const TTestDatabase db(TestBackend::PostgreSQL);
        SKIP_WITHOUT_BACKEND(db);
        TServerSettings settings;
        settings.Kind = TStorageKind::PostgreSQL;
        settings.ConnInfo = db.ConnInfo();
        std::vector<std::function<void()>> openers(6, [&] {
            const auto storage = OpenCompanyDatabase(settings, db.Name());
            EXPECT_EQ(3, storage->QueryValue("SELECT COUNT(*) FROM AJSMB").AsInteger());
        });
        AtOnce(openers);
        EXPECT_EQ(4, db.Connect()->QueryValue("SELECT COUNT(*) FROM USERS").AsInteger());
    }
}

// Servers (processes of their own) that run a company's first client statement
// at the same moment, on a database where everyone may still run the functions
// the reader logins must not: the server's login takes that right away once,
// and every one of them gets its answer.
TEST(SeveralServers, TheReadersAreMadeSafeOnceByManyAtOnce) {
    const char* pg = std::getenv("VELMORA_TEST_PG");
    if (!pg || !*pg) GTEST_SKIP() << "VELMORA_TEST_PG is not set: PostgreSQL tests skipped";
    static int made = 0;   // a new database each time: the pool keeps no connection of a dropped one
    const std::string name = "G" + std::to_string(getpid()) + "_" + std::to_string(++made);
    const std::string database = "velmora_" + LowerCase(name);
    TPgStorage(pg, "public").ExecuteScript("CREATE DATABASE " + database);
    TServerSettings settings;
    settings.Kind = TStorageKind::PostgreSQL;
    settings.ConnInfo = std::string(pg) + " dbname=" + database;
    const TScopeGuard drop([&] {
        TPgStorage(settings.ConnInfo, name).DropSchema();
        TPgStorage(pg, "public").ExecuteScript("DROP DATABASE " + database + " WITH (FORCE)");
    });
    OpenCompanyDatabase(settings, name);
    int start[2];
    ASSERT_EQ(0, pipe(start));
    std::vector<pid_t> servers;
    for (int i = 0; i < 6; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            char go;
            static_cast<void>(read(start[0], &go, 1));   // all at once, when the test closes the pipe
            try {
                TRowCollector rows;
                OpenCompanyDatabase(settings, name, false)->QueryReadOnly("SELECT COUNT(*) FROM AJSMB", {}, rows);
                _exit(rows.Rows.size() == 1 && rows.Rows[0][0].AsInteger() == 3 ? 0 : 1);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "server %d: %s\n", i, e.what());
                _exit(2);
            }
        }
        servers.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t pid : servers) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "server " << pid << " ended with " << status;
    }
}

}  // namespace
