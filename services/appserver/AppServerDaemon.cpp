/*
 * Runs the network daemon. Start binds the acceptor and runs its io_context on one accept thread;
 * each accepted socket becomes a Connection in a list, with its own thread running Session.
 * Session keeps a fixed order: an optional PROXY line, the TLS handshake, Hello and Welcome, then
 * Login and LoginOk. After that it loops, reading Call frames, invoking them on a server object
 * made for that connection, and answering with Result or Failure. The shared mutex and condition
 * variable guard the login slots, the stopping flag and the connection list, and a single
 * THangupWatch thread cancels a call's token when its client hangs up.
 */
#include "services/appserver/AppServerDaemon.h"

#include <sodium.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <asio.hpp>
#include <asio/ssl.hpp>
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "services/appserver/AppServer.h"
#include "services/appserver/FrameChannel.h"
#include "services/appserver/LookupServer.h"

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Hash parameters of stored passwords: Argon2id, 3 passes over 16 MiB.
constexpr unsigned long long kOpsLimit = 3;
constexpr size_t kMemLimit = 16u << 20;

void InitSodium() {
    // The function-local static runs sodium_init once, and thread-safely, on first use. Later
    // calls only recheck the saved result, so a failed start raises on every call.
    static const int ok = sodium_init();
    if (ok < 0) throw Exception("The password library cannot start");
}

// A hash of a password nobody has, so unknown users cost as much as known ones.
const std::string& DummyHash() {
    // Computed once and cached. Verifying against it costs as much as verifying a real stored
    // hash.
    static const std::string hash = HashPassword("velmora-no-such-user");
    return hash;
}

// A missing position reads as an empty Variant, so callers can probe a short frame by index
// without checking bounds each time.
const Variant& At(const TFrame& f, size_t i) {
    static const Variant empty;
    return i < f.Values.size() ? f.Values[i] : empty;
}

// A value that is not a string, or one past the end, gives "", so a caller comparing names sees a
// mismatch rather than a type error.
std::string TextAt(const TFrame& f, size_t i) { return At(f, i).IsString() ? At(f, i).StringRef() : std::string(); }

// The first match wins, and the header declares ERightsError as a subclass of EOleError. Checking
// it first makes a rights refusal report as Rights rather than Call.
TErrorKind ErrorKindOf(const std::exception& e) {
    if (dynamic_cast<const EProtocolError*>(&e)) return TErrorKind::Protocol;
    if (dynamic_cast<const ERightsError*>(&e)) return TErrorKind::Rights;
    if (dynamic_cast<const EReadOnlyError*>(&e)) return TErrorKind::ReadOnly;
    if (dynamic_cast<const EAccessError*>(&e)) return TErrorKind::Access;
    if (dynamic_cast<const EQueryStopped*>(&e)) return TErrorKind::Stopped;
    if (dynamic_cast<const EServerBusy*>(&e)) return TErrorKind::Busy;
    if (dynamic_cast<const EStorageError*>(&e)) return TErrorKind::Storage;
    if (dynamic_cast<const EOleError*>(&e)) return TErrorKind::Call;
    return TErrorKind::Other;
}

// The kind travels as its integer value, after the class name and the message.
std::string FailureFrame(const std::string& className, const std::string& message, TErrorKind kind) {
    return EncodeFrame(TFrameKind::Failure, {className, message, static_cast<int>(kind)});
}

// Watches the sockets of running calls for a hang-up of their client, from one
// thread for the whole daemon: a hang-up cancels the call's token.
class THangupWatch {
public:
    // The eventfd is registered with data 0, which Loop treats as the order to exit. Real watches
    // get ids from 1 upward because lastId_ is incremented before use.
    THangupWatch() : epoll_(epoll_create1(EPOLL_CLOEXEC)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (epoll_ < 0 || wake_ < 0) throw Exception("The daemon cannot watch its connections");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = 0;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        thread_ = std::thread([this] { Loop(); });
    }
    // Writing to the eventfd wakes epoll_wait with id 0, so Loop returns before the join. If the
    // write fails the thread could never be woken, so the process terminates rather than block in
    // join forever.
    ~THangupWatch() {
        const uint64_t one = 1;
        if (write(wake_, &one, sizeof one) != sizeof one) std::terminate();
        thread_.join();
        close(wake_);
        close(epoll_);
    }

    // While the returned watch lives, a hang-up of the socket cancels the token.
    class TWatch {
    public:
        TWatch(THangupWatch& owner, uint64_t id, int fd) : owner_(owner), id_(id), fd_(fd) {}
        // Unregistering on destruction drops the token pointer from the map before the call that
        // owns the token finishes.
        ~TWatch() { owner_.Unwatch(id_, fd_); }
        TWatch(const TWatch&) = delete;
        TWatch& operator=(const TWatch&) = delete;

    private:
        THangupWatch& owner_;
        uint64_t id_;
        int fd_;
    };

    // Returns null when the descriptor is negative or epoll refuses it, and the call then runs
    // without a watch. EPOLLONESHOT disarms the descriptor after its first event, so one hang-up
    // cancels once and cannot make the loop spin.
    std::unique_ptr<TWatch> Watch(int fd, TCancelToken* token) {
        std::lock_guard lock(mutex_);
        const uint64_t id = ++lastId_;
        epoll_event event{};
        event.events = EPOLLRDHUP | EPOLLHUP | EPOLLERR | EPOLLONESHOT;
        event.data.u64 = id;
        if (fd < 0 || epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0) return nullptr;
        tokens_[id] = token;
        return std::make_unique<TWatch>(*this, id, fd);
    }

private:
    // Removing the descriptor and erasing the token under the same mutex that Loop holds while
    // cancelling means the token is not touched after its watch ends.
    void Unwatch(uint64_t id, int fd) {
        std::lock_guard lock(mutex_);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        tokens_.erase(id);
    }
    // epoll_wait blocks without the lock, so Watch and Unwatch can proceed meanwhile; the lock is
    // taken only for the lookups. An event whose id was already erased is ignored. When n is -1
    // the inner loop does nothing and the wait repeats.
    void Loop() {
        epoll_event events[16];
        for (;;) {
            const int n = epoll_wait(epoll_, events, 16, -1);
            std::lock_guard lock(mutex_);
            for (int i = 0; i < n; ++i) {
                if (events[i].data.u64 == 0) return;
                auto it = tokens_.find(events[i].data.u64);
                if (it != tokens_.end()) it->second->Cancel();
            }
        }
    }

    int epoll_, wake_;
    std::mutex mutex_;
    uint64_t lastId_ = 0;
    std::map<uint64_t, TCancelToken*> tokens_;
    std::thread thread_;
};

}  // namespace

std::string HashPassword(const std::string& password) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0)
        throw Exception("Out of memory while hashing a password");
    return out;
}

bool VerifyLogin(const TServerSettings& settings, const std::string& database, const std::string& user,
                 const std::string& password) {
    InitSodium();
    std::string hash;
    try {
        auto storage = OpenCompanyDatabase(settings, database, false);
        hash = storage->QueryValue("SELECT PASSWORD_HASH FROM USERS WHERE USER_ID = ?", {user}).AsString();
    } catch (const EStorageError&) {
        hash.clear();
    }
    const bool known = !hash.empty();
    const std::string& against = known ? hash : DummyHash();
    const bool match = crypto_pwhash_str_verify(against.c_str(), password.data(), password.size()) == 0;
    return known && match;
}

// mutex guards stopping, freeLoginSlots and connections. changed is notified when stopping is set
// or when a slot is returned.
struct TAppServerDaemon::Impl {
    TDaemonOptions options;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    std::unique_ptr<asio::ssl::context> tls;
    std::thread acceptThread;
    std::unique_ptr<THangupWatch> hangups;
    std::unique_ptr<TLoginThrottle> throttle;
    std::set<std::string> trustedProxies;   // as PeerAddress() spells them

    std::mutex mutex;
    std::condition_variable changed;   // stopping, or a login slot became free
    bool stopping = false;
    int freeLoginSlots = 0;
    // Kept in a std::list so the reference captured by its thread stays valid while other entries
    // are added or erased. The thread itself sets done, under mutex, as its last step.
    struct Connection {
        std::shared_ptr<TFrameChannel> channel;
        std::shared_ptr<TCancelToken> cancel = std::make_shared<TCancelToken>();
        std::thread thread;
        bool done = false;
    };
    std::list<Connection> connections;
    // Serve updates this outside the mutex, so ConnectionCount reads it without locking.
    std::atomic<int> active{0};

    // Each accept gets a fresh io_context, which moves into the callback and then into the
    // channel, so every connection drives its own I/O apart from the accept loop's io. The handler
    // re-arms itself after handing the socket off, which keeps one accept pending.
    void Accept() {
        auto context = std::make_unique<asio::io_context>();
        asio::io_context& own = *context;
        acceptor.async_accept(own, [this, context = std::move(context)](const asio::error_code& ec, tcp::socket socket) mutable {
            if (ec) return;   // the acceptor was closed
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                // Finished threads are joined on each new accept, so the list does not keep closed
                // connections.
                ReapFinished();
                connections.push_back({});
                Connection& c = connections.back();
                c.channel = std::make_shared<TFrameChannel>(std::move(context), std::move(socket), tls.get());
                c.thread = std::thread([this, &c] { Serve(c); });
            }
            Accept();
        });
    }

    void ReapFinished() {
        for (auto it = connections.begin(); it != connections.end();) {
            if (it->done) {
                it->thread.join();
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Closing the channel and decrementing active happen before done is published, so the reaper
    // never joins a thread that is still using them.
    void Serve(Connection& connection) {
        ++active;
        try {
            Session(*connection.channel, connection.cancel);
        } catch (...) {
            // Protocol errors, broken connections and deadlines end this connection only.
        }
        connection.channel->Close();
        --active;
        std::lock_guard lock(mutex);
        connection.done = true;
    }

    // A password check slot, waited for until the deadline; false when none came
    // (or the daemon stops).
    bool TakeLoginSlot(Clock::time_point deadline) {
        // wait_until also returns on timeout, so the count is checked again afterwards, and
        // stopping takes precedence over a free slot.
        std::unique_lock lock(mutex);
        changed.wait_until(lock, deadline, [this] { return stopping || freeLoginSlots > 0; });
        if (stopping || freeLoginSlots == 0) return false;
        --freeLoginSlots;
        return true;
    }
    void GiveLoginSlot() {
        std::lock_guard lock(mutex);
        ++freeLoginSlots;
        changed.notify_all();
    }

    // Checks a login: throttled ones unchecked, the others in a free slot.
    // Returns the refusal to send, or "" when the user is in.
    std::string Login(TFrameChannel& channel, const std::string& database, const std::string& user,
                      const std::string& password, Clock::time_point deadline) {
        const std::string address = channel.PeerAddress();
        const auto wait = throttle->Wait(database, user, address);
        if (wait.count() > 0) {
            // The wait's count is rounded up by thousands, so a count of 1500 gives 2 and a count
            // of 1 gives 1.
            const long long seconds = (wait.count() + 999) / 1000;
            return FailureFrame("ELoginThrottled", "登录失败次数过多，请在 " + std::to_string(seconds) + " 秒后再试",
                                TErrorKind::Authentication);
        }
        // The throttle is checked before a slot is taken, so a throttled login costs no hash and
        // holds no slot.
        if (!TakeLoginSlot(deadline))
            return FailureFrame("EServerBusy", "服务器忙，请稍后再登录", TErrorKind::Busy);
        bool ok = false;
        {
            // The guard returns the slot in its destructor, so the slot is freed even when
            // VerifyLogin throws.
            const struct Give {
                Impl* impl;
                ~Give() { impl->GiveLoginSlot(); }
            } give{this};
            ok = VerifyLogin(options.Settings, database, user, password);
        }
        // Only a checked, failed password counts against the throttle; busy and throttled refusals
        // do not.
        if (!ok) {
            throttle->Failed(database, user, address);
            return FailureFrame("EAuthenticationError", "用户名或密码错误", TErrorKind::Authentication);
        }
        throttle->Succeeded(database, user);
        return {};
    }

    void Session(TFrameChannel& channel, const std::shared_ptr<TCancelToken>& cancel) {
        // One deadline covers the whole login phase. Each read gets the time still left, clamped
        // to zero once it has passed, so the PROXY line, TLS, Hello and Login all share
        // LoginTimeout.
        const Clock::time_point loginDeadline = Clock::now() + options.LoginTimeout;
        auto loginRead = [&] {
            return channel.Read(kLoginMaxFrame, kLoginMaxValues, loginDeadline,
                                std::max<Clock::duration>(loginDeadline - Clock::now(), Clock::duration::zero()));
        };
        auto refuse = [&](const std::string& frame) { channel.Write(frame, Clock::now() + options.FrameTimeout); };
        // Read in clear before the handshake, and only from listed balancer addresses, so no other
        // peer can supply a client address.
        if (trustedProxies.count(channel.PeerAddress())) channel.ReadProxyLine(loginDeadline);
        channel.Handshake(asio::ssl::stream_base::server, loginDeadline);

        const TFrame hello = loginRead();
        // Hello carries the greeting, the version and the program id at positions 0, 1 and 2. Each
        // failed check sends a Protocol failure and ends the session.
        if (hello.Kind != TFrameKind::Hello || TextAt(hello, 0) != kWireGreeting)
            return refuse(FailureFrame("EProtocolError", "Not an application server client", TErrorKind::Protocol));
        if (!At(hello, 1).IsNumeric() || At(hello, 1).AsInt() != kWireVersion)
            return refuse(FailureFrame("EProtocolError", "Protocol version " + std::to_string(kWireVersion) + " is required",
                                       TErrorKind::Protocol));
        const std::string progId = TextAt(hello, 2);
        if (!SameText(progId, kAppServerProgId) && !SameText(progId, kLookupServerProgId))
            return refuse(FailureFrame("EProtocolError", "This daemon serves no object '" + progId + "'", TErrorKind::Protocol));
        channel.Write(EncodeFrame(TFrameKind::Welcome, {kWireVersion}), loginDeadline);

        const TFrame login = loginRead();
        if (login.Kind != TFrameKind::Login)
            return refuse(FailureFrame("EProtocolError", "Login expected", TErrorKind::Protocol));
        // Login carries the database, the user and the password at positions 0 to 2, and a missing
        // one reads as "".
        const std::string database = TextAt(login, 0), user = TextAt(login, 1);
        const std::string refusal = Login(channel, database, user, TextAt(login, 2), loginDeadline);
        if (!refusal.empty()) return refuse(refusal);
        channel.Write(EncodeFrame(TFrameKind::LoginOk, {}), loginDeadline);

        // The object is made only after a successful login. The app server is bound to the
        // authenticated user and database and to this connection's token, so Stop and hang-ups can
        // cancel its statements.
        std::shared_ptr<IDispatch> server;
        if (SameText(progId, kAppServerProgId)) {
            auto appServer = std::make_shared<TAppServer>(options.Settings);
            appServer->SetAuthenticated(user, database);
            appServer->SetCancelToken(cancel);
            server = std::move(appServer);
        } else {
            server = std::make_shared<TLookupServer>();
        }
        for (;;) {
            // IdleTimeout bounds the wait for a call to start, and FrameTimeout bounds its
            // completion. A malformed frame throws out of Session and closes the connection,
            // unlike an error raised by a call.
            TFrame call = channel.Read(options.MaxFrame, options.MaxFrameValues, Clock::now() + options.IdleTimeout,
                                       options.FrameTimeout);
            if (call.Kind != TFrameKind::Call || !At(call, 0).IsString()) throw EProtocolError("Call expected");
            OleArgs args;
            // Arguments are moved out of the frame and returned beside the result as an array, so
            // by-reference parameters that the call changes reach the client.
            if (At(call, 1).IsArray())
                for (Variant& v : call.Values[1].MutableElements()) args.push_back(std::move(v));
            std::string frame;
            try {
                // The watch lives only for the Invoke, so only a hang-up during a call cancels its
                // token.
                const auto watch = hangups->Watch(channel.NativeHandle(), cancel.get());
                Variant result = server->Invoke(At(call, 0).StringRef(), InvokeKind::Method, args);
                frame = EncodeFrame(TFrameKind::Result, {std::move(result), Variant::ArrayOf(std::move(args))});
            } catch (const Exception& e) {
                frame = FailureFrame(e.ClassName(), e.Message(), ErrorKindOf(e));
            } catch (const std::exception& e) {
                frame = FailureFrame("Exception", e.what(), ErrorKindOf(e));
            }
            channel.Write(frame, Clock::now() + options.FrameTimeout);
        }
    }
};

TAppServerDaemon::TAppServerDaemon(TDaemonOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    // At least one slot, so a zero or negative setting cannot refuse every login as busy.
    impl_->freeLoginSlots = std::max(1, impl_->options.MaxConcurrentLogins);
    impl_->throttle = std::make_unique<TLoginThrottle>(impl_->options.Throttle);
}

TAppServerDaemon::~TAppServerDaemon() { Stop(); }

void TAppServerDaemon::Start() {
    InitSodium();
    // Builds the dummy hash at start instead of during the first unknown-user login.
    DummyHash();
    const TDaemonOptions& o = impl_->options;
    if (!o.TlsCertificateFile.empty() && !o.TlsPrivateKeyFile.empty()) {
        impl_->tls = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_server);
        impl_->tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                                asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 |
                                asio::ssl::context::no_tlsv1_1);
        impl_->tls->use_certificate_chain_file(o.TlsCertificateFile);
        impl_->tls->use_private_key_file(o.TlsPrivateKeyFile, asio::ssl::context::pem);
    }
    for (const std::string& proxy : o.TrustedProxies) {
        asio::error_code ec;
        const asio::ip::address address = asio::ip::make_address(proxy, ec);
        if (ec) throw Exception("Not a numeric address of a load balancer: " + proxy);
        // Stored as to_string spells the parsed address, so the lookup by PeerAddress matches
        // however the option was written.
        impl_->trustedProxies.insert(address.to_string());
    }
    // Created before accepting starts, because Session uses it for every call.
    impl_->hangups = std::make_unique<THangupWatch>();
    const tcp::endpoint endpoint(asio::ip::make_address(o.Address), o.Port);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    // The first accept is queued before io.run starts, so the run has work and does not return at
    // once.
    impl_->Accept();
    impl_->acceptThread = std::thread([this] { impl_->io.run(); });
}

// The stopping flag makes a second Stop, including the destructor's, return at once, and it wakes
// Wait and the slot waiters. The acceptor is closed by a handler posted to its own io thread; the
// close ends the pending accept with an error, so io.run returns and the join completes.
void TAppServerDaemon::Stop() {
    {
        std::lock_guard lock(impl_->mutex);
        if (impl_->stopping) return;
        impl_->stopping = true;
        impl_->changed.notify_all();
    }
    asio::post(impl_->io, [this] {
        asio::error_code ignored;
        impl_->acceptor.close(ignored);
    });
    if (impl_->acceptThread.joinable()) impl_->acceptThread.join();
    std::list<Impl::Connection> connections;
    {
        std::lock_guard lock(impl_->mutex);
        for (auto& c : impl_->connections) {
            c.cancel->Cancel();
            c.channel->Close();
        }
        // Connections are moved out under the lock and joined after it is released, because each
        // thread takes the mutex to set done on its way out.
        connections.splice(connections.end(), impl_->connections);
    }
    for (auto& c : connections) c.thread.join();
    // Destroyed only after every connection thread has been joined, so no call still holds a watch
    // on it.
    impl_->hangups.reset();
}

void TAppServerDaemon::Wait() {
    std::unique_lock lock(impl_->mutex);
    impl_->changed.wait(lock, [this] { return impl_->stopping; });
}

// Reads the bound port, which is how the port chosen for a configured Port of 0 becomes known.
uint16_t TAppServerDaemon::Port() const { return impl_->acceptor.local_endpoint().port(); }

int TAppServerDaemon::ConnectionCount() const { return impl_->active; }
