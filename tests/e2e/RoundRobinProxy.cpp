/*
 * Accepts TCP connections on a loopback port the kernel picks and relays each one, both
 * directions, to one of several numeric IPv4 targets taken in turn. The constructor checks the
 * targets, listens and starts the acceptor thread. The acceptor chooses a target under the mutex,
 * connects, counts it in handed and starts one relay thread per connection, kept in links. The
 * destructor wakes the acceptor through the pipe, shuts both sockets of every link so their
 * threads leave poll, joins them and closes every descriptor.
 */
#include "tests/e2e/RoundRobinProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

// Throws for any host that is not a dotted IPv4 address, such as "localhost".
sockaddr_in AddressOf(const TProxyTarget& target) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(target.Port);
    if (inet_pton(AF_INET, target.Host.c_str(), &address.sin_addr) != 1)
        throw std::invalid_argument("not a numeric address: " + target.Host);
    return address;
}

// Copies what arrives on `from` to `to`; false once `from` has ended (or failed).
bool Pass(int from, int to) {
    char buffer[16384];
    // One recv per call; n == 0 means the peer ended writing and n < 0 a failure, and either ends
    // this direction.
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    // send may take only part of the buffer, hence the loop; MSG_NOSIGNAL makes a write to a
    // closed peer return an error instead of raising SIGPIPE.
    for (ssize_t sent = 0; sent < n;) {
        const ssize_t m = send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (m <= 0) return false;
        sent += m;
    }
    return true;
}

}  // namespace

std::vector<TProxyTarget> ParseProxyTargets(const std::string& text) {
    std::vector<TProxyTarget> targets;
    size_t start = 0;
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t colon = item.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == item.size())
            throw std::invalid_argument("expected HOST:PORT, not \"" + item + "\"");
        const std::string port = item.substr(colon + 1);
        // Allowing only digits, at most five, keeps stoi from throwing. The range check then
        // refuses 0 and values such as "70000".
        if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) == 0 ||
            std::stoi(port) > 65535)
            throw std::invalid_argument("not a port: \"" + port + "\"");
        targets.push_back({item.substr(0, colon), static_cast<uint16_t>(std::stoi(port))});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return targets;
}

struct TRoundRobinProxy::Impl {
    std::vector<TProxyTarget> targets;
    int listener = -1;
    // The destructor writes one byte to wake[1] so the acceptor's poll on wake[0] returns.
    int wake[2] = {-1, -1};
    uint16_t port = 0;
    std::thread acceptor;
    std::atomic<bool> stopping{false};

    // Guards handed, links and next, which the acceptor thread, Handed and the destructor share.
    mutable std::mutex mutex;
    std::vector<int> handed;
    struct Link {
        int client = -1, server = -1;
        std::thread thread;
    };
    // A list element keeps its address as more are added, which each relay thread's reference to
    // its Link needs.
    std::list<Link> links;
    size_t next = 0;

    void Accept() {
        for (;;) {
            pollfd fds[2] = {{listener, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            // An event on the wake pipe or the stopping flag ends accepting before another accept.
            if (fds[1].revents || stopping) return;
            if (!(fds[0].revents & POLLIN)) continue;
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(mutex);
            // next counts failed connects too. With two targets, the third accepted connection
            // gives 2 % 2 = 0.
            const size_t target = next++ % targets.size();
            const sockaddr_in address = AddressOf(targets[target]);
            const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
                // A daemon that is down: the client sees its connection closed.
                if (server >= 0) close(server);
                close(client);
                continue;
            }
            ++handed[target];
            Link& link = links.emplace_back();
            link.client = client;
            link.server = server;
            link.thread = std::thread([&link] { Carry(link.client, link.server); });
        }
    }

    // Carries both directions until both have ended; an end on one side is passed
    // on as the end of writing on the other.
    static void Carry(int client, int server) {
        bool fromClient = true, fromServer = true;
        while (fromClient || fromServer) {
            pollfd fds[2] = {{client, static_cast<short>(fromClient ? POLLIN : 0), 0},
                             {server, static_cast<short>(fromServer ? POLLIN : 0), 0}};
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            // Any revents, POLLHUP included, leads to Pass, whose recv then ends that direction.
            // shutdown(SHUT_WR) passes the end on while the other side can still answer.
            if (fromClient && fds[0].revents && !Pass(client, server)) {
                fromClient = false;
                shutdown(server, SHUT_WR);
            }
            if (fromServer && fds[1].revents && !Pass(server, client)) {
                fromServer = false;
                shutdown(client, SHUT_WR);
            }
        }
    }
};

TRoundRobinProxy::TRoundRobinProxy(std::vector<TProxyTarget> targets) : impl_(std::make_unique<Impl>()) {
    if (targets.empty()) throw std::invalid_argument("a proxy needs a target");
    // Called only to check each target; the results are discarded.
    for (const TProxyTarget& t : targets) AddressOf(t);
    impl_->targets = std::move(targets);
    impl_->handed.assign(impl_->targets.size(), 0);
    impl_->listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose, and getsockname reads the chosen port back into address.
    sockaddr_in address = AddressOf({"127.0.0.1", 0});
    socklen_t size = sizeof address;
    if (impl_->listener < 0 || bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(impl_->listener, 64) != 0 || getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        pipe2(impl_->wake, O_CLOEXEC) != 0) {
        // errno is read before close can change it.
        const std::string reason = std::strerror(errno);
        if (impl_->listener >= 0) close(impl_->listener);
        throw std::runtime_error("the proxy cannot listen: " + reason);
    }
    impl_->port = ntohs(address.sin_port);
    impl_->acceptor = std::thread([this] { impl_->Accept(); });
}

TRoundRobinProxy::~TRoundRobinProxy() {
    impl_->stopping = true;
    const char one = 1;
    // Without the wake byte the acceptor would stay in poll and join would never return.
    if (write(impl_->wake[1], &one, 1) != 1) std::terminate();
    impl_->acceptor.join();
    std::lock_guard lock(impl_->mutex);
    // Every socket is shut down before any join so each relay thread's poll wakes. Closing only
    // after the join keeps descriptors valid while threads use them.
    for (Impl::Link& link : impl_->links) {
        shutdown(link.client, SHUT_RDWR);
        shutdown(link.server, SHUT_RDWR);
    }
    for (Impl::Link& link : impl_->links) {
        link.thread.join();
        close(link.client);
        close(link.server);
    }
    close(impl_->listener);
    close(impl_->wake[0]);
    close(impl_->wake[1]);
}

uint16_t TRoundRobinProxy::Port() const { return impl_->port; }

// Returns a copy taken under the mutex, so the acceptor can keep counting.
std::vector<int> TRoundRobinProxy::Handed() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handed;
}
