#include "services/appserver/FrameChannel.h"

#include <sys/socket.h>

#include <algorithm>

using asio::ip::tcp;

namespace {

// Starts an asynchronous operation and drives the io_context until it ends or
// the deadline passes; then `cancel` ends it and the caller learns of the timeout.
// Returns the operation's error code.
template <typename Start, typename Cancel>
asio::error_code RunUntil(asio::io_context& io, Start&& start, TFrameChannel::Clock::time_point deadline, Cancel&& cancel,
                          bool& timedOut) {
    bool done = false;
    asio::error_code result;
    start([&done, &result](const asio::error_code& ec, auto&&...) {
        result = ec;
        done = true;
    });
    io.restart();
    while (!done && io.run_one_until(deadline) > 0) {
    }
    timedOut = !done;
    if (!done) {
        cancel();
        io.restart();
        while (!done && io.run_one() > 0) {
        }
    }
    return result;
}

}  // namespace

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
    if (timedOut) throw EFrameTimeout("No answer from the name service for " + host);
    if (ec) throw EChannelClosed("Cannot find " + host + ": " + ec.message());
    tcp::socket socket(*io);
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

template <typename Operation>
void TFrameChannel::Run(Operation&& start, Clock::time_point deadline) {
    bool timedOut = false;
    const asio::error_code ec = RunUntil(*io_, std::forward<Operation>(start), deadline, [this] { CloseNow(); }, timedOut);
    if (timedOut) throw EFrameTimeout("The other side did not answer in time");
    if (ec == asio::error::eof || ec == asio::error::operation_aborted || ec == asio::error::bad_descriptor)
        throw EChannelClosed("The connection was closed");
    if (ec) throw EChannelClosed("The connection failed: " + ec.message());
}

void TFrameChannel::Handshake(asio::ssl::stream_base::handshake_type side, Clock::time_point deadline) {
    if (!tls_) return;
    Run([&](auto handler) { tls_->async_handshake(side, handler); }, deadline);
}

TFrame TFrameChannel::Read(uint32_t maxFrame, size_t maxValues, Clock::time_point firstDeadline, Clock::duration frameTime) {
    auto read = [&](char* at, size_t size, Clock::time_point deadline) {
        Run(
            [&](auto handler) {
                if (tls_) asio::async_read(*tls_, asio::buffer(at, size), handler);
                else asio::async_read(socket_, asio::buffer(at, size), handler);
            },
            deadline);
    };
    unsigned char header[4];
    read(reinterpret_cast<char*>(header), sizeof header, firstDeadline);
    const uint32_t length = FrameLength(header, maxFrame);
    const Clock::time_point deadline = Clock::now() + frameTime;
    // The body grows with what has arrived: at most twice that, and 64 KiB to start.
    std::string body;
    while (body.size() < length) {
        const size_t at = body.size();
        const size_t chunk = std::min<size_t>(length - at, std::max<size_t>(at, 64u << 10));
        body.resize(at + chunk);
        read(body.data() + at, chunk, deadline);
    }
    return DecodeFrameBody(body, maxValues);
}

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
    if (!closed_) ::shutdown(socket_.native_handle(), SHUT_RDWR);
}

void TFrameChannel::CloseNow() {
    std::lock_guard lock(closeMutex_);
    asio::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    closed_ = true;
}

int TFrameChannel::NativeHandle() { return closed_ ? -1 : static_cast<int>(socket_.native_handle()); }
