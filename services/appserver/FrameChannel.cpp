/*
 * Implements the channel: every resolve, connect, handshake, read and write goes through RunUntil.
 * RunUntil drives the channel's own io_context on the calling thread until the handler runs or the
 * deadline passes. Run turns that outcome into EFrameTimeout or EChannelClosed, and a timeout
 * closes the socket through CloseNow. Read assembles frames from ReceiveSome and keeps surplus
 * bytes in pending_ for the next call. ReadProxyLine reads one byte at a time so that nothing
 * meant for TLS or the frames is taken early. Close from another thread only shuts the descriptor
 * down under closeMutex_, while CloseNow also closes it and sets closed_.
 */
#include "services/appserver/FrameChannel.h"

#include <sys/socket.h>

#include <algorithm>
#include <optional>

using asio::ip::tcp;

namespace {

// Starts an asynchronous operation and drives the io_context until it ends or
// the deadline passes; then `cancel` ends it and the caller learns of the timeout.
// Returns the operation's error code.
template <typename Start, typename Cancel>
asio::error_code RunUntil(asio::io_context& io, Start&& start, TFrameChannel::Clock::time_point deadline, Cancel&& cancel,
                          bool& timedOut) {
    // The handler captures these by reference, so RunUntil must not return before `done` is set,
    // or the handler would write into a dead frame.
    bool done = false;
    asio::error_code result;
    start([&done, &result](const asio::error_code& ec, auto&&...) {
        result = ec;
        done = true;
    });
    // The context stops once it runs out of work, as after the previous call; without restart,
    // run_one_until would return 0 at once.
    io.restart();
    // run_one_until returns 0 when the deadline passes with nothing run.
    while (!done && io.run_one_until(deadline) > 0) {
    }
    timedOut = !done;
    if (!done) {
        // A cancelled operation still completes, usually with operation_aborted, so the context
        // runs again without a deadline until the handler has run; the caller goes by timedOut,
        // not by that error.
        cancel();
        io.restart();
        while (!done && io.run_one() > 0) {
        }
    }
    return result;
}

// A port of a PROXY line: 1 to 5 digits, at most 65535.
bool IsPort(std::string_view text) {
    // At most five digits keeps stoi within int (99999 at most); signs, spaces and empty text are
    // refused before it.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    return std::stoi(std::string(text)) <= 65535;
}

}  // namespace

std::string ParseProxyLine(std::string_view line) {
    std::vector<std::string_view> words;
    // Splits on each single space, so two spaces give an empty word and a trailing space an empty
    // last word; empty words then fail the address or port checks.
    for (size_t at = 0; at <= line.size();) {
        const size_t space = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, space - at));
        at = space + 1;
    }
    // Checked before the six-word rule, since anything may follow UNKNOWN.
    if (words.size() >= 2 && words[0] == "PROXY" && words[1] == "UNKNOWN") return {};
    if (words.size() != 6 || words[0] != "PROXY" || (words[1] != "TCP4" && words[1] != "TCP6"))
        throw EProtocolError("Expected the load balancer's PROXY line");
    const bool v4 = words[1] == "TCP4";
    // Refuses an address of the other family, e.g. "::1" on a TCP4 line.
    auto address = [v4](std::string_view text) -> std::optional<asio::ip::address> {
        asio::error_code ec;
        const asio::ip::address a = asio::ip::make_address(std::string(text), ec);
        if (ec || a.is_v4() != v4) return std::nullopt;
        return a;
    };
    const std::optional<asio::ip::address> source = address(words[2]);
    // The destination address is only checked, never kept.
    if (!source || !address(words[3]) || !IsPort(words[4]) || !IsPort(words[5]))
        throw EProtocolError("The load balancer's PROXY line is malformed");
    return source->to_string();
}

// Errors of no_delay and remote_endpoint are ignored; peer_ then stays empty. tls_ holds socket_
// by reference, so socket_ must outlive it.
TFrameChannel::TFrameChannel(std::unique_ptr<asio::io_context> io, tcp::socket socket, asio::ssl::context* tls)
    : io_(std::move(io)), socket_(std::move(socket)) {
    asio::error_code ec;
    socket_.set_option(tcp::no_delay(true), ec);
    const tcp::endpoint peer = socket_.remote_endpoint(ec);
    if (!ec) peer_ = peer.address().to_string();
    if (tls) tls_ = std::make_unique<asio::ssl::stream<tcp::socket&>>(socket_, *tls);
}

TFrameChannel::~TFrameChannel() { CloseNow(); }

std::unique_ptr<TFrameChannel> TFrameChannel::Connect(const std::string& host, uint16_t port, asio::ssl::context* tls,
                                                      Clock::time_point deadline) {
    // The context moves into the channel with the socket made on it, so later calls run on the
    // same context.
    auto io = std::make_unique<asio::io_context>();
    tcp::resolver resolver(*io);
    tcp::resolver::results_type endpoints;
    bool timedOut = false;
    asio::error_code ec = RunUntil(
        *io,
        [&](auto handler) {
            resolver.async_resolve(host, std::to_string(port),
                                   [&endpoints, handler](const asio::error_code& e, tcp::resolver::results_type r) mutable {
                                       endpoints = std::move(r);
                                       handler(e);
                                   });
        },
        deadline, [&] { resolver.cancel(); }, timedOut);
    // Timeout is tested before ec, because a cancelled resolve also reports an error.
    if (timedOut) throw EFrameTimeout("No answer from the name service for " + host);
    if (ec) throw EChannelClosed("Cannot find " + host + ": " + ec.message());
    tcp::socket socket(*io);
    // Cancelling a connect means closing the socket, which ends the pending async_connect.
    ec = RunUntil(
        *io, [&](auto handler) { asio::async_connect(socket, endpoints, handler); }, deadline,
        [&] {
            asio::error_code ignored;
            socket.close(ignored);
        },
        timedOut);
    if (timedOut) throw EFrameTimeout("No answer from " + host + ":" + std::to_string(port));
    if (ec) throw EChannelClosed("Cannot connect to " + host + ":" + std::to_string(port) + ": " + ec.message());
    return std::make_unique<TFrameChannel>(std::move(io), std::move(socket), tls);
}

// The cancel step is CloseNow, so a timed-out channel stays closed.
template <typename Operation>
void TFrameChannel::Run(Operation&& start, Clock::time_point deadline) {
    bool timedOut = false;
    const asio::error_code ec = RunUntil(*io_, std::forward<Operation>(start), deadline, [this] { CloseNow(); }, timedOut);
    if (timedOut) throw EFrameTimeout("The other side did not answer in time");
    // End of stream, an aborted wait (another thread's Close) and a descriptor already closed are
    // all reported as a plain close.
    if (ec == asio::error::eof || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
        throw EChannelClosed("The connection was closed");
    if (ec) throw EChannelClosed("The connection failed: " + ec.message());
}

void TFrameChannel::Handshake(asio::ssl::stream_base::handshake_type side, Clock::time_point deadline) {
    // Without a TLS context there is nothing to negotiate.
    if (!tls_) return;
    Run([&](auto handler) { tls_->async_handshake(side, handler); }, deadline);
}

void TFrameChannel::ReadProxyLine(Clock::time_point deadline) {
    // At most 107 bytes, the CR LF included, as the protocol's version 1 says.
    std::string line;
    while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        if (line.size() >= 107) throw EProtocolError("The load balancer's PROXY line is too long");
        char byte = 0;
        // One byte per read stops exactly after CR LF. It reads socket_, not tls_, because the
        // line comes before TLS.
        Run([&](auto handler) { socket_.async_read_some(asio::buffer(&byte, 1), handler); }, deadline);
        line += byte;
    }
    // The CR LF is cut off before parsing.
    const std::string client = ParseProxyLine(std::string_view(line).substr(0, line.size() - 2));
    if (!client.empty()) peer_ = client;
}

// Grows `into` by `most`, reads into that tail, then trims it to what arrived: 10 bytes, most
// 4096, got 300 leaves 310.
void TFrameChannel::ReceiveSome(std::string& into, size_t most, Clock::time_point deadline) {
    const size_t at = into.size();
    into.resize(at + most);
    size_t got = 0;
    Run(
        [&](auto handler) {
            // RunUntil's handler takes only the error, so the byte count is kept here.
            auto counted = [&got, handler](const asio::error_code& ec, size_t n) mutable {
                got = n;
                handler(ec);
            };
            if (tls_) tls_->async_read_some(asio::buffer(into.data() + at, most), counted);
            else socket_.async_read_some(asio::buffer(into.data() + at, most), counted);
        },
        deadline);
    into.resize(at + got);
}

TFrame TFrameChannel::Read(uint32_t maxFrame, size_t maxValues, Clock::time_point firstDeadline, Clock::duration frameTime) {
    // What arrives is taken as it comes, often a whole frame in one go; bytes past
    // the frame wait in pending_ for the next call. Until the length is known at
    // most 4 KiB are taken; then the buffer grows with what has arrived: by at most
    // as much again, or 64 KiB, never past the frame.
    std::string data = std::move(pending_);
    // A moved-from string has an unspecified value, so it is cleared explicitly.
    pending_.clear();
    while (data.size() < 4) ReceiveSome(data, 4096, firstDeadline);
    // Limits are checked on the 4-byte length alone, before any body bytes are awaited.
    const uint32_t length = FrameLength(reinterpret_cast<const unsigned char*>(data.data()), maxFrame);
    const size_t total = 4 + static_cast<size_t>(length);
    // frameTime starts once the length is known.
    const Clock::time_point deadline = Clock::now() + frameTime;
    // Each read asks for at most the remaining bytes, and for at least 64 KiB or the bytes already
    // held: with 4096 held it asks 65536; with 200000 held it asks 200000.
    while (data.size() < total)
        ReceiveSome(data, std::min(total - data.size(), std::max<size_t>(data.size(), 64u << 10)), deadline);
    // Bytes past this frame belong to the next one.
    if (data.size() > total) pending_.assign(data, total);
    return DecodeFrameBody(std::string_view(data).substr(4, length), maxValues);
}

// async_write ends only when every byte is written or it fails.
void TFrameChannel::Write(const std::string& frame, Clock::time_point deadline) {
    Run(
        [&](auto handler) {
            if (tls_) asio::async_write(*tls_, asio::buffer(frame), handler);
            else asio::async_write(socket_, asio::buffer(frame), handler);
        },
        deadline);
}

void TFrameChannel::Close() {
    // Only the channel's own thread closes the descriptor (CloseNow); others shut it
    // down while it is still open, which wakes whatever waits on it.
    std::lock_guard lock(closeMutex_);
    // Checked under the lock so shutdown never reaches a descriptor CloseNow already closed.
    if (!closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
}

// Errors are ignored, so a second run (a timeout, then the destructor) does nothing harmful.
void TFrameChannel::CloseNow() {
    std::lock_guard lock(closeMutex_);
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    closed_ = true;
}

int TFrameChannel::NativeHandle() { return closed_ ? -1 : static_cast<int>(socket_.native_handle()); }
