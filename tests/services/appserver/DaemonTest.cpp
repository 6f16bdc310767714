/*
 * Integration tests for the application-server daemon. Most tests start a TAppServerDaemon on a
 * loopback port, or run the daemon program in a forked child, and drive it through TRemoteServer
 * proxies or raw sockets. TRawClient and ServerClosesAfter send bytes the real client never would
 * and watch for the hang-up. The DaemonTest fixture creates the company database in SetUp and
 * builds daemon options and logins. DaemonTest runs on every backend from AllBackends, and
 * DaemonNetworkTest runs on SQLite only. TFakeServer plays the daemon's side of the handshake so
 * the client's own timeout and size limit can be tested, and the last tests check the wire
 * encoding and the program's command line.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <asio.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>
#include <utility>

#include "platform/db/Provider.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/AppServerDaemon.h"
#include "services/appserver/FrameChannel.h"
#include "services/appserver/RemoteServer.h"
#include "tests/services/appserver/TestBackends.h"

namespace {

using asio::ip::tcp;

// A client on a plain socket, to send what the real client never would and to
// see when the daemon hangs up.
class TRawClient {
public:
    // The socket is created and connected to the loopback address at once. A failed connect is
    // recorded as a test failure but does not stop the test, so later sends on this client then
    // fail their own checks.
    explicit TRawClient(uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ADD_FAILURE() << "cannot connect";
    }
    // Moving leaves -1 in the source, so only one object closes the descriptor. This is what lets
    // LoggedIn return a client by value and lets the vectors of clients grow.
    TRawClient(TRawClient&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    ~TRawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    // MSG_NOSIGNAL keeps a send to a connection the daemon already closed from raising SIGPIPE,
    // which would end the test process. The check expects the whole buffer to go out in one call.
    void Send(const std::string& bytes) { EXPECT_EQ(static_cast<ssize_t>(bytes.size()), ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL)); }
    // The four-byte length prefix is copied with memcpy in host byte order, and then exactly that
    // many body bytes are read. Each read may wait up to 5 seconds. A header shorter than four
    // bytes, because of a timeout or a close, gives an empty TFrame.
    TFrame Receive() {
        std::string bytes = ReadUpTo(4, std::chrono::seconds(5));
        if (bytes.size() < 4) return {};
        uint32_t length;
        std::memcpy(&length, bytes.data(), 4);
        return DecodeFrameBody(ReadUpTo(length, std::chrono::seconds(5)));
    }
    // Seconds until the daemon closed the connection (what it sends meanwhile is
    // skipped), or -1 when it is still open after `limit`.
    double SecondsUntilClosed(std::chrono::milliseconds limit) {
        // The limit is measured from this start, and each poll waits only for the time left. A
        // `limit` of 3000 ms with 1200 ms already spent polls for at most 1800 ms.
        const auto start = std::chrono::steady_clock::now();
        char buffer[4096];
        for (;;) {
            const auto left = limit - std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
            if (left.count() <= 0) return -1;
            pollfd p{fd_, POLLIN, 0};
            // A timed-out poll loops back, and the next pass returns -1 once no time is left.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            // A recv of zero bytes (orderly close) or an error counts as closed. Data that arrives
            // in the meantime is read and thrown away, so a daemon that answers before hanging up
            // still ends the wait.
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0)
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }

private:
    // Returns fewer than `size` bytes when the deadline passes or the peer closes first. Each recv
    // asks only for what is still missing, so bytes of the next frame stay in the socket.
    std::string ReadUpTo(size_t size, std::chrono::milliseconds limit) {
        std::string out;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (out.size() < size && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            // A 50 ms poll lets the loop re-check the deadline even when nothing arrives.
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, size - out.size()), 0);
            if (n <= 0) break;
            out.append(buffer, static_cast<size_t>(n));
        }
        return out;
    }
    int fd_;
};

// Parameterised by backend. Each test gets a fresh TTestDatabase through the `db` member, which is
// initialised from GetParam().
class DaemonTest : public ::testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        // Skips the test when this backend is not available here, before any settings are read
        // from `db`.
        SKIP_WITHOUT_BACKEND(db);
        // Only SQLite and PostgreSQL are told apart: any parameter other than SQLite selects
        // PostgreSQL storage.
        settings.Kind = GetParam() == TestBackend::SQLite ? TStorageKind::SQLite : TStorageKind::PostgreSQL;
        settings.DataFolder = db.Folder();
        settings.ConnInfo = db.ConnInfo();
        // The database must exist before a daemon starts, because logins name it and the daemon
        // does not create it.
        OpenCompanyDatabase(settings, db.Name());   // the daemon never creates databases
    }
    TDaemonOptions Options() const {
        TDaemonOptions o;
        // Port 0 lets the daemon take any free port, and the tests read the one it got from
        // daemon.Port().
        o.Port = 0;
        o.Settings = settings;
        // 1u << 20 is 1,048,576 bytes, a 1 MiB frame limit for every daemon built from these
        // options unless a test changes it.
        o.MaxFrame = 1u << 20;
        return o;
    }
    // The default credentials are the ones the tests expect to succeed. Tests pass other users or
    // a wrong password to reach the refusal paths.
    TRemoteOptions Login(uint16_t port, const char* user = "DS", const char* password = "demo") const {
        TRemoteOptions o;
        o.Port = port;
        o.Database = db.Name();
        o.User = user;
        o.Password = password;
        return o;
    }
    Variant RemoteConnect(uint16_t port, const char* user = "DS") const {
        // TRemoteServer::Connect performs the network handshake and login, and the proxy is
        // wrapped as a dispatch Variant. The "Connect" call that follows is a method of the served
        // object, made over that connection, and is expected to return 0.
        Variant server(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(Login(port, user))));
        Variant params = Variant::ArrayOf({"TOVI58", user, "DEMO", db.Name(), true, true});
        EXPECT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
        return server;
    }
    // Sends raw bytes on a new connection and reports whether the server closed it.
    static bool ServerClosesAfter(uint16_t port, const std::string& bytes) {
        // A fresh io_context and socket per call, so each probe is its own connection and does not
        // disturb the daemon's other clients.
        asio::io_context io;
        tcp::socket socket(io);
        socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        asio::error_code ec;
        // The server may close before everything was sent: that is an answer too.
        asio::write(socket, asio::buffer(bytes), ec);
        // Closing the sending side tells the daemon no more bytes will come, so a daemon that
        // keeps waiting for more would still be caught by its own deadline rather than by this
        // client.
        socket.shutdown(tcp::socket::shutdown_send, ec);
        char buffer[4096];
        // The error from the write is cleared so that only the read loop's outcome decides the
        // answer.
        ec = {};
        while (!ec) socket.read_some(asio::buffer(buffer), ec);
        // Any other read error, such as a timeout, reports the connection as not closed by the
        // server.
        return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::not_connected;
    }
    static void WaitForConnections(const TAppServerDaemon& daemon, int count) {
        // Polls at most 200 times, 10 ms apart, so it waits about 2 seconds before the final check
        // records a mismatch.
        for (int i = 0; i < 200 && daemon.ConnectionCount() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(count, daemon.ConnectionCount());
    }
    // Logs in over a raw connection and returns it (the frames after the login are the caller's).
    TRawClient LoggedIn(uint16_t port) const {
        TRawClient client(port);
        // The same Hello frame the real client sends: greeting, protocol version and the served
        // object's name.
        client.Send(EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId}));
        EXPECT_EQ(TFrameKind::Welcome, client.Receive().Kind);
        client.Send(EncodeFrame(TFrameKind::Login, {db.Name(), "DS", "demo"}));
        EXPECT_EQ(TFrameKind::LoginOk, client.Receive().Kind);
        return client;
    }

    // A query that runs far longer than any test (but uses no disk).
    std::string Runaway() const {
        // Both queries ask only for a count, so no rows travel back. The PostgreSQL one crosses
        // two series of 100,000 rows, 10^10 rows in all, and the SQLite one recurses without an
        // end.
        return GetParam() == TestBackend::SQLite
                   ? "WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT COUNT(*) FROM R"
                   : "SELECT COUNT(*) FROM generate_series(1, 100000) A, generate_series(1, 100000) B";
    }

    // Declared before `settings`, so the database object exists when SetUp fills the settings from
    // it.
    TTestDatabase db{GetParam()};
    TServerSettings settings;
};

TEST_P(DaemonTest, RemoteClientsCallTheSameObject) {
    // Both proxies below talk to this one daemon, so an edit made through one is seen by the
    // other.
    TAppServerDaemon daemon(Options());
    daemon.Start();
    Variant first = RemoteConnect(daemon.Port());
    Variant second = RemoteConnect(daemon.Port(), "U1");
    EXPECT_NE(std::string::npos, first.Call("SvrData").AsString().find("M11_TABLE=AJSMB"));
    EXPECT_EQ(1, second.Call("whatis", "SQLTYPE").AsInt());

    // Asks for 2 rows of the three in the table. The packet has 2 rows and Eof stays false because
    // one row is left, while GetRecCount still reports all 3.
    TDataPacket p = DecodeDataPacket(first.Call("GetRecords", "pvdMain", 2, 0, Variant::ArrayOf({"", ""})));
    EXPECT_EQ(2, p.RowCount());
    EXPECT_FALSE(p.Eof);
    EXPECT_EQ(3, first.Call("GetRecCount").AsInt());

    // An edit through one connection; the other, holding the old row, is refused.
    TDataPacket stale = DecodeDataPacket(second.Call("GetRecords", "pvdMain", -1, 0, Variant()));
    // Builds a modify delta for row 0 of `packet`. The old values are the whole row as read, and
    // the new-values array is left empty except for MB019, so only that field changes.
    auto edit = [&](const TDataPacket& packet, const char* remark) {
        TDelta delta;
        delta.Fields = packet.Fields;
        std::vector<Variant> old;
        for (int f = 0; f < packet.Fields.Count(); ++f) old.push_back(packet.Rows.At(0, f));
        Variant changed = Variant::CreateArray({VarBounds{0, packet.Fields.Count() - 1}});
        changed[packet.Fields.IndexOf("MB019")] = remark;
        delta.Changes = {{TUpdateKind::ukModify, Variant::ArrayOf(old), changed}};
        return delta;
    };
    Variant errors = -1;
    // `errors` is passed by reference and is set by the server to the number of rows it refused.
    first.Call("ApplyUpdates", "pvdMain", EncodeDelta(edit(p, "远程")), 0, ByRef(errors));
    EXPECT_EQ(0, errors.AsInt());
    // The old values sent here no longer match the stored row, so the server refuses the row. The
    // returned errors name it with kReconcileChanged.
    Variant result = second.Call("ApplyUpdates", "pvdMain", EncodeDelta(edit(stale, "晚了")), 0, ByRef(errors));
    EXPECT_EQ(1, errors.AsInt());
    EXPECT_EQ(kReconcileChanged, DecodeUpdateErrors(result).at(0).ErrorCode);

    // Server errors travel as errors; the connection stays usable.
    EXPECT_THROW(first.Call("SimpleSQL", "DELETE FROM AJSMB", ""), EOleError);
    EXPECT_THROW(first.Call("NoSuchMethod"), EOleError);
    // The remark written by the first connection is what is stored, while the second connection's
    // edit was not applied.
    EXPECT_EQ("远程", first.Call("SimpleSQL", "SELECT MB019 FROM AJSMB WHERE MB002 = 'K501'", "MB019")[0][0].AsString());
}

TEST_P(DaemonTest, UnauthenticatedClientsGetNothing) {
    TAppServerDaemon daemon(Options());
    daemon.Start();
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        const char* database;
    };
    // The real database name is kept here while the cases below override it.
    const std::string realDb = db.Name();
    const Case cases[] = {
        {"wrong password", "DS", "guess", nullptr},
        {"unknown user", "NOBODY", "demo", nullptr},
        {"unknown database", "DS", "demo", "NOSUCHDB"},
        {"database name as a path", "DS", "demo", "../DEMO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRemoteOptions o = Login(daemon.Port(), c.user, c.password);
        // A null database keeps the real one from Login, so only the named field differs from a
        // good login.
        if (c.database) o.Database = c.database;
        EXPECT_THROW(TRemoteServer::Connect(o), ERemoteError);
    }
    // A call before logging in is not served: the connection is closed.
    const std::string hello = EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId});
    const std::string call = EncodeFrame(TFrameKind::Call, {"SimpleSQL", Variant::ArrayOf({"SELECT * FROM USERS", ""})});
    // Closed both after a proper Hello and with no Hello at all.
    EXPECT_TRUE(ServerClosesAfter(daemon.Port(), hello + call));
    EXPECT_TRUE(ServerClosesAfter(daemon.Port(), call));
    // Every refused or closed connection must be gone from the daemon's count.
    WaitForConnections(daemon, 0);
}

TEST_P(DaemonTest, TheLookupServerIsServedAfterTheSameLogin) {
    TAppServerDaemon daemon(Options());
    daemon.Start();
    Variant server = RemoteConnect(daemon.Port());
    TRemoteOptions o = Login(daemon.Port());
    // Asks the same daemon for a different served object, with the same credentials.
    o.ServerName = "PikvaloS.Class1";
    Variant lookup(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(o)));
    EXPECT_EQ("PikvaloS.Class1 (remote)", lookup.AsDispatch()->DispatchName());
    // The two proxies are two connections to the daemon.
    WaitForConnections(daemon, 2);
    // It has no members: a call is an error of the object, not of the connection.
    for (int i = 0; i < 2; ++i) {
        try {
            lookup.Call("SimpleSQL", "SELECT USER_ID FROM USERS", "");
            ADD_FAILURE() << "the lookup server answered";
        } catch (const ERemoteError& e) {
            ADD_FAILURE() << e.Message();
        } catch (const EOleError& e) {
            EXPECT_NE(std::string::npos, std::string(e.Message()).find("Unknown name")) << e.Message();
        }
    }
    EXPECT_EQ(1, server.Call("WhatIs", "SQLTYPE").AsInt());

    o.Password = "guess";
    // `o` still names the lookup object, so this checks that a wrong password is refused for it
    // too.
    EXPECT_THROW(TRemoteServer::Connect(o), ERemoteError);
    o = Login(daemon.Port());
    o.ServerName = "Other.Class1";
    EXPECT_THROW(TRemoteServer::Connect(o), ERemoteError);
}

TEST_P(DaemonTest, BadFramesCloseOnlyTheirConnection) {
    TDaemonOptions options = Options();
    TAppServerDaemon daemon(options);
    daemon.Start();
    Variant survivor = RemoteConnect(daemon.Port());
    const std::string hello = EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId});
    // The case name calls this an oversized length. It is a four-byte length prefix with no body
    // behind it.
    std::string oversized = "\xff\xff\xff\x7f";
    // A valid Hello with its last three bytes cut off, so the announced length is never reached.
    std::string truncated = hello;
    truncated.resize(truncated.size() - 3);
    // Four zero bytes hold the place of the length prefix, which is filled in below once the body
    // is complete.
    std::string lyingArray(4, '\0');
    lyingArray += char(TFrameKind::Hello);
    lyingArray += std::string("\x07\x01\x00\x00\x00\x00\xff\xff\xff\x7f", 10);   // an array of 2^31 elements
    // The body length is the whole buffer minus the four-byte prefix. It is written in host byte
    // order, the same order TRawClient::Receive reads.
    const uint32_t length = static_cast<uint32_t>(lyingArray.size() - 4);
    std::memcpy(lyingArray.data(), &length, 4);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"garbage", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"oversized length", oversized},
        {"truncated frame", truncated},
        {"array larger than its frame", lyingArray},
        {"wrong version", EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), 99, kAppServerProgId})},
        {"unknown server object", EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, "Other.Class1"})},
        {"garbage after hello", hello + std::string("\x05\x00\x00\x00\x05\xee\xee\xee\xee", 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each bad connection must be closed, and the long-lived `survivor` connection must still
        // answer after every one of them.
        EXPECT_TRUE(ServerClosesAfter(daemon.Port(), c.bytes));
        EXPECT_EQ("DS", survivor.Call("SimpleSQL", "SELECT USER_ID FROM USERS WHERE USER_ID = 'DS'", "")[0][0].AsString());
    }
    EXPECT_EQ(1, survivor.Call("WhatIs", "SQLTYPE").AsInt());
    // Only the survivor is left once all bad connections are gone.
    WaitForConnections(daemon, 1);
}

TEST_P(DaemonTest, KillingTheDaemonDuringAnApplyKeepsAllOrNothing) {
    // A pipe from the child to the parent: the child writes the port its daemon got, and the
    // parent blocks reading it.
    int ports[2];
    ASSERT_EQ(0, pipe(ports));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The daemon runs in its own process so that it can be killed with SIGKILL with no chance to
    // clean up. The child never returns from the pause loop.
    if (child == 0) {
        TAppServerDaemon daemon(Options());
        daemon.Start();
        const uint16_t port = daemon.Port();
        if (write(ports[1], &port, sizeof port) != sizeof port) _exit(1);
        for (;;) pause();
    }
    uint16_t port = 0;
    ASSERT_EQ(static_cast<ssize_t>(sizeof port), read(ports[0], &port, sizeof port));
    // Both ends are closed in the parent once the port has arrived.
    close(ports[0]);
    close(ports[1]);

    Variant server = RemoteConnect(port);
    TDataPacket p = DecodeDataPacket(server.Call("GetRecords", "pvdMain", 0, 0, Variant()));
    TDelta delta;
    delta.Fields = p.Fields;
    // 20,000 inserted rows make one ApplyUpdates that lasts well past the 200 ms wait below, so
    // the kill lands while it runs.
    const int count = 20000;
    for (int i = 0; i < count; ++i) {
        Variant row = Variant::CreateArray({VarBounds{0, p.Fields.Count() - 1}});
        // Every inserted row has an MB002 value starting with X, which is what the count at the
        // end selects.
        row[p.Fields.IndexOf("MB001")] = "K5";
        row[p.Fields.IndexOf("MB002")] = "X" + std::to_string(i);
        row[p.Fields.IndexOf("FLAG")] = 1;
        delta.Changes.push_back({TUpdateKind::ukInsert, {}, row});
    }
    const Variant encoded = EncodeDelta(delta);
    // The apply runs on another thread because the call blocks until the daemon answers or the
    // connection is lost.
    auto apply = std::async(std::launch::async, [&] {
        Variant errors = 0;
        server.Call("ApplyUpdates", "pvdMain", encoded, 0, ByRef(errors));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child, SIGKILL);
    // waitpid reaps the killed child before the database is checked.
    waitpid(child, nullptr, 0);
    try {
        apply.get();
        ADD_FAILURE() << "the apply finished before the daemon was killed; nothing was tested";
    } catch (const ERemoteError& e) {
        // The call must fail as a lost connection, not return.
        EXPECT_NE(std::string::npos, std::string(e.Message()).find("lost")) << e.Message();
    }
    // A direct connection to the storage, not through the daemon that was killed.
    auto storage = db.Connect();
    const long long stored = storage->QueryValue("SELECT COUNT(*) FROM AJSMB WHERE MB002 LIKE 'X%'").AsInteger();
    // Either none or all 20,000 rows are stored, never a part of them.
    EXPECT_TRUE(stored == 0 || stored == count) << stored;
}

TEST_P(DaemonTest, TlsByConfiguration) {
    // When the backend has no data folder, the gtest temporary directory is used for the key and
    // certificate files.
    const std::string folder = db.Folder().empty() ? ::testing::TempDir() : db.Folder();
    const std::string cert = folder + "/server.pem", key = folder + "/server.key";
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                                " -out " + cert + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate here";
    TDaemonOptions options = Options();
    options.TlsCertificateFile = cert;
    options.TlsPrivateKeyFile = key;
    TAppServerDaemon daemon(options);
    daemon.Start();
    TRemoteOptions login = Login(daemon.Port());
    login.Tls = true;
    // The self-signed certificate is also the client's only trusted CA.
    login.TlsCaFile = cert;
    Variant server(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(login)));
    Variant params = Variant::ArrayOf({"TOVI58", "DS", "DEMO", db.Name(), true, true});
    EXPECT_EQ(0, server.Call("Connect", ByRef(params)).AsInt());
    EXPECT_EQ(1, server.Call("WhatIs", "SQLTYPE").AsInt());
    // A client speaking plain TCP to the TLS daemon gets nothing.
    EXPECT_THROW(TRemoteServer::Connect(Login(daemon.Port())), ERemoteError);
    // The generated files are removed once the test has used them.
    std::remove(cert.c_str());
    std::remove(key.c_str());
}

// The network side of the daemon, the same whatever the storage: tried on SQLite.
class DaemonNetworkTest : public DaemonTest {};

// All three timeouts are 300 ms, and each client is expected to be closed in under 2 seconds.
TEST_P(DaemonNetworkTest, SilentAndSlowClientsAreDroppedAtTheirDeadlines) {
    using namespace std::chrono_literals;
    TDaemonOptions options = Options();
    options.LoginTimeout = 300ms;
    options.IdleTimeout = 300ms;
    options.FrameTimeout = 300ms;
    TAppServerDaemon daemon(options);
    daemon.Start();
    const std::string hello = EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId});
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"silent from the start", ""},
        {"half a length", std::string("\x10\x00", 2)},
        {"a frame cut short", hello.substr(0, hello.size() - 2)},
        {"silent after the hello", hello},
    };
    // Forty connections that never send anything, kept open together with the cases below.
    std::vector<TRawClient> silent;
    for (int i = 0; i < 40; ++i) silent.emplace_back(daemon.Port());
    std::vector<TRawClient> clients;
    for (const Case& c : cases) {
        clients.emplace_back(daemon.Port());
        // An empty string sends nothing, so "silent from the start" only connects.
        clients.back().Send(c.bytes);
    }
    clients.push_back(LoggedIn(daemon.Port()));   // and then idle
    // Each client gets its own 3-second wait, measured from the moment that wait starts.
    for (size_t i = 0; i < clients.size(); ++i) {
        // The last client, the one from LoggedIn, has no case entry, hence the second name.
        SCOPED_TRACE(i < std::size(cases) ? cases[i].name : "idle after the login");
        const double seconds = clients[i].SecondsUntilClosed(3000ms);
        EXPECT_GE(seconds, 0) << "still open";
        EXPECT_LT(seconds, 2.0);
    }
    // A connection the daemon fails to drop would keep the count above 0 and fail this check.
    WaitForConnections(daemon, 0);   // the forty silent ones too
}

TEST_P(DaemonNetworkTest, BigAnnouncementsAreRefusedBeforeAnythingIsTaken) {
    TDaemonOptions options = Options();
    // With the default frame limit, it is MaxFrameValues of 1000 that should refuse the call
    // below.
    options.MaxFrame = kDefaultMaxFrame;
    options.MaxFrameValues = 1000;
    TAppServerDaemon daemon(options);
    daemon.Start();
    Variant survivor = RemoteConnect(daemon.Port());
    std::string almost64MiB(4, '\0');
    // (64u << 20) - 1 is 67,108,863, one byte under 64 MiB. Only the four-byte prefix is sent,
    // with no body.
    const uint32_t length = (64u << 20) - 1;
    std::memcpy(almost64MiB.data(), &length, 4);
    // One array of 100,000 empty values: a small frame that announces a hundred times the 1000
    // values allowed.
    const Variant manyValues = Variant::CreateArray({VarBounds{0, 99999}});   // 100,000 values in 100 KB
    struct Case {
        const char* name;
        bool loggedIn;
        std::string bytes;
    };
    const Case cases[] = {
        {"64 MiB announced before the login", false, almost64MiB},
        {"a call of more values than allowed", true, EncodeFrame(TFrameKind::Call, {"SvrData", manyValues})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The over-limit call is sent after a login, and the big announcement without one.
        TRawClient client = c.loggedIn ? LoggedIn(daemon.Port()) : TRawClient(daemon.Port());
        client.Send(c.bytes);
        const double seconds = client.SecondsUntilClosed(std::chrono::seconds(5));
        EXPECT_GE(seconds, 0) << "still open";
        // Both must be closed in under a second, so they are refused from what was announced, not
        // after a timeout.
        EXPECT_LT(seconds, 1.0) << "refused at once, not at a deadline";
        // Each refusal leaves the other connection served.
        EXPECT_EQ(1, survivor.Call("WhatIs", "SQLTYPE").AsInt());
    }
}

TEST_P(DaemonNetworkTest, PasswordChecksRunFewAtATime) {
    // One check at a time, and time for two or three of them one after the other:
    // eight logins at once cannot all be checked in time.
    auto check = [&] {
        // Times VerifyLogin called directly, with no daemon in between.
        const auto start = std::chrono::steady_clock::now();
        VerifyLogin(settings, db.Name(), "DS", "demo");
        return std::chrono::steady_clock::now() - start;
    };
    // The fastest of three measured checks is the estimate for one check.
    const auto one = std::min({check(), check(), check()});
    TDaemonOptions options = Options();
    options.MaxConcurrentLogins = 1;
    // The login timeout fits two and a half checks, with a floor of 20 ms. Checks of 40 ms give
    // 100 ms, and checks of 4 ms would give 10 ms, so 20 ms is used.
    options.LoginTimeout = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(one * 5 / 2),
                                    std::chrono::milliseconds(20));
    TAppServerDaemon daemon(options);
    daemon.Start();
    std::vector<std::future<std::string>> logins;
    // Eight logins are started at the same time. With only one check allowed at a time, some of
    // them wait in the queue past the login timeout.
    for (int i = 0; i < 8; ++i)
        logins.push_back(std::async(std::launch::async, [&] {
            try {
                TRemoteServer::Connect(Login(daemon.Port()));
                return std::string("in");
            } catch (const ERemoteError& e) {
                return e.Message();
            }
        }));
    int in = 0, busy = 0;
    for (auto& login : logins) {
        const std::string outcome = login.get();
        // Any answer other than success or the busy message is a failure.
        if (outcome == "in") ++in;
        else if (outcome.find("服务器忙") != std::string::npos) ++busy;
        else ADD_FAILURE() << outcome;
    }
    EXPECT_GE(in, 1);
    // A run where no login is refused as busy means the one-at-a-time rule did not hold.
    EXPECT_GE(busy, 1) << "every check ran at once";
}

TEST_P(DaemonNetworkTest, RepeatedFailedLoginsAreSlowedDown) {
    using namespace std::chrono_literals;
    TDaemonOptions options = Options();
    // Two failures are free. The third sets a delay of 300 ms.
    options.Throttle.FreeFailures = 2;
    options.Throttle.FirstDelay = 300ms;
    TAppServerDaemon daemon(options);
    daemon.Start();
    // Three wrong passwords: the last one goes past FreeFailures and starts the delay.
    for (int i = 0; i < 3; ++i) EXPECT_THROW(TRemoteServer::Connect(Login(daemon.Port(), "DS", "guess")), ERemoteError);
    // The right password is not even checked now, for that user or from that address.
    for (const char* user : {"DS", "U1"}) {
        SCOPED_TRACE(user);
        try {
            TRemoteServer::Connect(Login(daemon.Port(), user));
            ADD_FAILURE() << "logged in while slowed down";
        } catch (const ERemoteError& e) {
            EXPECT_NE(std::string::npos, e.Message().find("登录失败次数过多")) << e.Message();
        }
    }
    // 350 ms is past the 300 ms delay, so the correct login must work again.
    std::this_thread::sleep_for(350ms);
    EXPECT_NO_THROW(RemoteConnect(daemon.Port()));
    // Another failure after the wait doubles the delay.
    EXPECT_THROW(TRemoteServer::Connect(Login(daemon.Port(), "DS", "guess")), ERemoteError);
    // The doubled delay is 600 ms, so 350 ms later even the right password is still refused.
    std::this_thread::sleep_for(350ms);
    EXPECT_THROW(TRemoteServer::Connect(Login(daemon.Port(), "DS")), ERemoteError);
}

// Behind a load balancer every connection comes from the balancer's address:
// named as trusted, it tells each client's address in a PROXY line, and failed
// logins count for that address, not for everyone behind the balancer.
TEST_P(DaemonNetworkTest, BehindATrustedLoadBalancerFailuresCountForTheClientsAddress) {
    using namespace std::chrono_literals;
    TDaemonOptions options = Options();
    options.Throttle.FreeFailures = 2;
    // 30 seconds outlasts the test, so once a client is slowed down it stays slowed down.
    options.Throttle.FirstDelay = 30s;
    // The test connects from the loopback address, so every one of its connections arrives from
    // the trusted balancer.
    options.TrustedProxies = {"127.0.0.1"};
    TAppServerDaemon daemon(options);
    daemon.Start();
    // A login through the balancer for a client at `client`: what the daemon answers.
    auto login = [&](const std::string& client, const char* user, const char* password) {
        TRawClient raw(daemon.Port());
        // The PROXY line comes first, before any frame, and names the client's address.
        raw.Send("PROXY TCP4 " + client + " 127.0.0.1 40000 211\r\n");
        raw.Send(EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId}));
        EXPECT_EQ(TFrameKind::Welcome, raw.Receive().Kind);
        raw.Send(EncodeFrame(TFrameKind::Login, {db.Name(), user, password}));
        const TFrame answer = raw.Receive();
        if (answer.Kind == TFrameKind::LoginOk) return std::string("ok");
        // A refusal carries its message as the second value. A frame with fewer values gives "no
        // answer".
        return answer.Values.size() > 1 ? answer.Values[1].AsString() : std::string("no answer");
    };
    // One failure each of three users, all from one client: that client is slowed down.
    for (const char* user : {"U1", "U2", "U3"}) EXPECT_EQ("用户名或密码错误", login("192.0.2.1", user, "guess")) << user;
    // This is a fourth login from the same address after three failures, so even a correct login
    // is refused.
    EXPECT_NE(std::string::npos, login("192.0.2.1", "DS", "demo").find("登录失败次数过多"));
    // The other clients behind the same balancer are not.
    EXPECT_EQ("ok", login("192.0.2.2", "DS", "demo"));
    EXPECT_EQ("ok", login("192.0.2.3", "U1", "demo"));

    // From the balancer, a connection without its line is closed; what looks
    // like one from anywhere else is no frame either.
    const std::string hello = EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, kAppServerProgId});
    // A connection from the trusted address without a PROXY line is closed.
    EXPECT_TRUE(ServerClosesAfter(daemon.Port(), hello));
    // A valid PROXY line followed by 200 bytes that are no frame is also closed.
    EXPECT_TRUE(ServerClosesAfter(daemon.Port(), "PROXY TCP4 192.0.2.1 127.0.0.1 1 2\r\n" + std::string(200, 'x')));
    // A second daemon that trusts no one, running alongside the first.
    options.TrustedProxies.clear();
    TAppServerDaemon direct(options);
    direct.Start();
    // To it, a PROXY line is only bytes that are not a frame, so it closes the connection.
    EXPECT_TRUE(ServerClosesAfter(direct.Port(), "PROXY TCP4 192.0.2.9 127.0.0.1 40000 211\r\n" + hello));
    options.TrustedProxies = {"balancer.example"};
    // A host name where an address is expected makes Start throw.
    EXPECT_THROW(TAppServerDaemon(options).Start(), Exception);
}

TEST(ProxyLine, TheClientsAddressOrNothing) {
    const struct {
        const char* line;
        // An empty string means the line is accepted with no client address to report.
        const char* address;   // nullptr: refused
    } cases[] = {
        {"PROXY TCP4 192.0.2.1 10.0.0.5 51000 211", "192.0.2.1"},
        {"PROXY TCP6 2001:db8::7 2001:db8::1 51000 211", "2001:db8::7"},
        {"PROXY UNKNOWN", ""},
        {"PROXY UNKNOWN 192.0.2.1 10.0.0.5 1 2", ""},
        {"PROXY TCP4 2001:db8::7 10.0.0.5 51000 211", nullptr},   // address of the other family
        {"PROXY TCP6 192.0.2.1 2001:db8::1 51000 211", nullptr},
        {"PROXY TCP4 192.0.2.1 10.0.0.5 65536 211", nullptr},     // port out of range
        {"PROXY TCP4 192.0.2.1 10.0.0.5 -1 211", nullptr},
        {"PROXY TCP4 192.0.2.1 10.0.0.5 51000", nullptr},         // a field missing
        {"PROXY TCP4 192.0.2.1  10.0.0.5 51000 211", nullptr},    // two blanks
        {"PROXY UDP4 192.0.2.1 10.0.0.5 51000 211", nullptr},
        {"PROXY TCP4 host.example 10.0.0.5 51000 211", nullptr},
        {"GET / HTTP/1.1", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Accepted lines must give exactly this address, and refused ones must throw
        // EProtocolError.
        if (c.address) EXPECT_EQ(c.address, ParseProxyLine(c.line));
        else EXPECT_THROW(ParseProxyLine(c.line), EProtocolError);
    }
}

TEST_P(DaemonTest, ARunawayQueryStopsWhenItsClientGoesAway) {
    TAppServerDaemon daemon(Options());   // the statement's own time limit is a minute
    daemon.Start();
    // The client runs on another thread so that the time of its failed call can be measured and
    // returned.
    auto client = std::async(std::launch::async, [&] {
        TRemoteOptions o = Login(daemon.Port(), "U3");
        // The client gives up after 1 second of waiting for an answer.
        o.TimeoutSeconds = 1;
        Variant server(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(o)));
        Variant params = Variant::ArrayOf({"TOVI58", "U3", "DEMO", db.Name(), true, true});
        server.Call("Connect", ByRef(params));
        const auto start = std::chrono::steady_clock::now();
        try {
            server.Call("SimpleSQL", Runaway(), "");
            ADD_FAILURE() << "the runaway query ended";
        } catch (const ERemoteError& e) {
            EXPECT_NE(std::string::npos, e.Message().find("did not answer")) << e.Message();
        }
        // Returns the seconds from the call to its failure. By then the proxy has gone out of
        // scope and its connection is closed.
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    });
    const double waited = client.get();   // the proxy is gone: its connection closed
    // The call failed at the client's 1-second timeout, not sooner and not at the query's own
    // one-minute limit.
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 3.0) << "the client's answer time-out holds";
    // The count must reach 0 within about 2 seconds, so the daemon dropped the connection while
    // its query was still running.
    WaitForConnections(daemon, 0);
}

TEST_P(DaemonTest, ErrorsKeepTheirClassAndKindAcrossTheWire) {
    TAppServerDaemon daemon(Options());
    daemon.Start();
    // U3 is the user these cases expect to be refused access and rights.
    Variant server = RemoteConnect(daemon.Port(), "U3");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* className;
        TErrorKind kind;
    };
    const Case cases[] = {
        {"credentials", [&] { server.Call("SimpleSQL", "SELECT PASSWORD_HASH FROM USERS", ""); }, "EAccessError", TErrorKind::Access},
        {"private entries", [&] { server.Call("SimpleSQL", "SELECT PHRASE FROM PHRASES", ""); }, "EAccessError", TErrorKind::Access},
        {"rights",
         [&] {
             server.Call("TransactionSQL",
                         Variant::ArrayOf({" DELETE FROM ATTACH  WHERE Parent = 'TOVI58' AND CompanyID = 'DEMO' AND KeyValues = 'x' "}), "");
         },
         "ERightsError", TErrorKind::Rights},
        {"unknown member", [&] { server.Call("NoSuchMethod"); }, "EOleError", TErrorKind::Call},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no error";
        } catch (const EServerError& e) {
            EXPECT_STREQ(c.className, e.ClassName());
            EXPECT_EQ(c.kind, e.Kind());
        }
    }
    EXPECT_EQ(1, server.Call("WhatIs", "SQLTYPE").AsInt()) << "errors of calls leave the connection usable";
}

TEST_P(DaemonTest, TheDaemonProgramStopsOnSigtermWhateverRuns) {
    int out[2];
    ASSERT_EQ(0, pipe(out));
    // Port 0 again lets the program take any free port, which it prints on its first line of
    // output.
    std::vector<std::string> args = {VELMORA_DAEMON_PROGRAM, "--port", "0"};
    if (GetParam() == TestBackend::SQLite) args.insert(args.end(), {"--sqlite", db.Folder()});
    else args.insert(args.end(), {"--postgres", db.ConnInfo()});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child's standard output goes into the pipe so that the parent can read the listening
        // line.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Only reached when execv fails. 127 is returned without running the parent's exit
        // handlers.
        _exit(127);
    }
    close(out[1]);
    // "listening on 127.0.0.1:PORT"
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The port is the text after the last colon, so a line ending in ":40123" gives 40123.
    const size_t colon = line.rfind(':');
    ASSERT_NE(std::string::npos, colon) << line;
    const uint16_t port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));

    auto runaway = std::async(std::launch::async, [&] {
        TRemoteOptions o = Login(port, "U3");
        // The 20-second client timeout is longer than the 5 seconds allowed for the shutdown, so
        // the call is expected to end because the daemon stops.
        o.TimeoutSeconds = 20;
        Variant server(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(o)));
        Variant params = Variant::ArrayOf({"TOVI58", "U3", "DEMO", db.Name(), true, true});
        server.Call("Connect", ByRef(params));
        EXPECT_ANY_THROW(server.Call("SimpleSQL", Runaway(), ""));
    });
    // 500 ms gives the runaway query time to start before SIGTERM is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = std::chrono::steady_clock::now();
    kill(child, SIGTERM);
    int status = 0;
    pid_t done = 0;
    // Polls every 20 ms without blocking, for up to 5 seconds after SIGTERM.
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done == 0) {
        // SIGKILL makes sure no daemon is left running after the test.
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the daemon was still running 5 seconds after SIGTERM";
    } else {
        // A clean shutdown is a normal exit with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Waits for the client thread, whose call must have failed when the daemon went away.
    runaway.get();
}

INSTANTIATE_TEST_SUITE_P(Backends, DaemonTest, ::testing::ValuesIn(AllBackends()), BackendName);
// The network behaviour does not depend on the storage, so one backend is enough.
INSTANTIATE_TEST_SUITE_P(Backends, DaemonNetworkTest, ::testing::Values(TestBackend::SQLite), BackendName);

// A server that logs every client in and then answers calls with `answer`
// (nothing at all when it is empty), on a port of its own.
class TFakeServer {
public:
    // The acceptor binds loopback port 0 so each fake server gets its own free port. The thread
    // serves one connection: it reads Hello, answers Welcome, reads Login, answers LoginOk, reads
    // one call, and then sends `answer_` or nothing.
    explicit TFakeServer(std::string answer) : answer_(std::move(answer)) {
        acceptor_.open(tcp::v4());
        acceptor_.bind(tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        acceptor_.listen();
        thread_ = std::thread([this] {
            asio::error_code ec;
            tcp::socket socket(io_);
            acceptor_.accept(socket, ec);
            if (ec) return;
            // Reads one frame's header and body and throws them away. After a failed header read
            // the body is sized 0.
            auto frame = [&] {
                unsigned char header[4];
                asio::read(socket, asio::buffer(header), ec);
                uint32_t length = 0;
                std::memcpy(&length, header, 4);
                std::string body(ec ? 0 : length, '\0');
                asio::read(socket, asio::buffer(body), ec);
            };
            frame();
            asio::write(socket, asio::buffer(EncodeFrame(TFrameKind::Welcome, {kWireVersion})), ec);
            frame();
            asio::write(socket, asio::buffer(EncodeFrame(TFrameKind::LoginOk, {})), ec);
            frame();
            if (!answer_.empty()) asio::write(socket, asio::buffer(answer_), ec);
            // Holds the connection until the client lets go.
            char byte;
            // Blocks until the client closes its side, so the client never sees the server go away
            // before its own timeout.
            socket.read_some(asio::buffer(&byte, 1), ec);
        });
    }
    // Joining waits for the serving thread, which returns once its connection has ended or the
    // accept failed.
    ~TFakeServer() {
        asio::error_code ignored;
        acceptor_.close(ignored);
        thread_.join();
    }
    uint16_t Port() const { return acceptor_.local_endpoint().port(); }

private:
    std::string answer_;
    // Declared before `acceptor_` because the acceptor is built on it, and members are constructed
    // in declaration order.
    asio::io_context io_;
    tcp::acceptor acceptor_{io_};
    // Last, so the thread starts in the constructor body after every member it uses exists.
    std::thread thread_;
};

TEST(RemoteServer, TheClientWaitsNoLongerThanItsTimeoutAndTakesNoOversizedAnswer) {
    std::string huge(4, '\xff');   // an answer of 4 GiB announced
    struct Case {
        const char* name;
        std::string answer;
        const char* message;
        double atLeast, atMost;
    };
    const Case cases[] = {
        {"no answer", "", "did not answer", 0.9, 3.0},
        {"an answer above the frame limit", huge, "exceeds the limit", 0.0, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeServer server(c.answer);
        TRemoteOptions o;
        o.Port = server.Port();
        o.TimeoutSeconds = 1;
        // The fake server accepts any login, so the options need only the port and the timeout.
        Variant proxy(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(o)));
        const auto start = std::chrono::steady_clock::now();
        try {
            proxy.Call("SvrData");
            ADD_FAILURE() << "an answer came";
        } catch (const ERemoteError& e) {
            EXPECT_NE(std::string::npos, e.Message().find(c.message)) << e.Message();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GE(seconds, c.atLeast);
        EXPECT_LT(seconds, c.atMost);
        // After either failure, later calls on the same proxy must also fail.
        EXPECT_THROW(proxy.Call("SvrData"), ERemoteError) << "the proxy stays unusable";
    }
}

TEST(DaemonProgram, HelpPrintsTheUsageAndBadUsageFails) {
    struct Case {
        const char* arguments;
        int status;
        const char* output;
    };
    const Case cases[] = {
        {"--help", 0, "usage: tessmar-server"},
        {"-h", 0, "usage: tessmar-server"},
        {"--port", 2, "missing value of --port"},
        {"--no-such-option x", 2, "unknown option --no-such-option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // 2>&1 joins the program's error output with its standard output, so usage errors can be
        // matched too.
        const std::string command = std::string(VELMORA_DAEMON_PROGRAM) + " " + c.arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        std::string output;
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        // pclose returns the program's wait status, which the checks below take apart. Help exits
        // with 0 and bad usage with 2.
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(c.status, WEXITSTATUS(status));
        EXPECT_NE(std::string::npos, output.find(c.output)) << output;
    }
}

TEST(WireProtocol, ValuesSurviveTheRoundTrip) {
    // Bounds 1..2 by 0..1, so a decoded array that starts at 0 would fail the LowBound check
    // below.
    Variant nested = Variant::CreateArray({VarBounds{1, 2}, VarBounds{0, 1}});
    nested.At(1, 0) = "甲";
    nested.At(2, 1) = Variant::ArrayOf({1.5, Variant::Null(), true, TDateTime(45000.25)});
    // The string is built with an explicit length of 3 so that its embedded NUL byte is part of
    // the value.
    const std::vector<Variant> values = {Variant(), Variant::Null(), 42, -7.25, std::string("a\0b", 3), nested};
    const std::string frame = EncodeFrame(TFrameKind::Result, values);
    // DecodeFrameBody takes the body without the four-byte length prefix that EncodeFrame puts in
    // front.
    const TFrame back = DecodeFrameBody(std::string_view(frame).substr(4));
    EXPECT_EQ(TFrameKind::Result, back.Kind);
    ASSERT_EQ(values.size(), back.Values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        // Both the type and the value must match, so an empty Variant and a Null must stay apart.
        EXPECT_EQ(values[i].Type(), back.Values[i].Type());
        EXPECT_TRUE(values[i] == back.Values[i]);
    }
    EXPECT_EQ(1, back.Values[5].LowBound(1));
    // A date nested two arrays deep must still decode as a Date.
    EXPECT_EQ(VarType::Date, back.Values[5].At(2, 1)[3].Type());
}

TEST(WireProtocol, HostileBytesFailCleanly) {
    const std::string cases[] = {
        std::string("\x05\x05\xff\xff\xff\xff", 6),                          // text longer than the frame
        std::string("\x05\x07\x03", 3),                                      // three dimensions
        std::string("\x05\x07\x01\x05\x00\x00\x00\x01\x00\x00\x00", 11),     // high below low
        std::string("\x05\x09", 2),                                          // unknown type
        std::string("\x63", 1),                                              // unknown frame kind
        std::string("\x05\x03\x01\x02", 4),                                  // truncated integer
    };
    // Every case must fail with EProtocolError and with no other exception.
    for (const std::string& body : cases) EXPECT_THROW(DecodeFrameBody(body), EProtocolError);
    std::string deep = "\x05";
    // The same piece repeated 100 times nests arrays far deeper than any of the other cases, and
    // the decoder must refuse it.
    for (int i = 0; i < 100; ++i) deep += std::string("\x07\x01\x00\x00\x00\x00\x00\x00\x00\x00", 10);
    deep += '\0';
    EXPECT_THROW(DecodeFrameBody(deep), EProtocolError);
    const unsigned char big[4] = {0x01, 0x00, 0x10, 0x00};
    // FrameLength checks a four-byte header against the limit in its second argument, here 1024,
    // and these bytes must be refused.
    EXPECT_THROW(FrameLength(big, 1024), EProtocolError);
}

}  // namespace
