#pragma once
// `TFrameChannel`: one connection's frames (WireProtocol.h) with deadlines, for
// the daemon and its clients alike. Every read, write and handshake ends by its
// deadline: past it the connection is closed and the call raises EFrameTimeout.
// A broken or closed connection raises EChannelClosed; a frame over its limits
// raises EProtocolError before its body is taken in. The body of a frame is
// taken in as its bytes arrive, so an announced length costs nothing until the
// bytes are there.
//
// The channel runs its socket on an io_context of its own, driven by the thread
// that calls it; Close() may be called from any other thread and makes a call
// that is waiting end at once.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <asio.hpp>
#include <asio/ssl.hpp>

#include "services/appserver/WireProtocol.h"

VELMORA_DECLARE_EXCEPTION(EFrameTimeout, EProtocolError);
VELMORA_DECLARE_EXCEPTION(EChannelClosed, EProtocolError);

// The client address of a PROXY protocol line (version 1) without its CR LF:
// "PROXY TCP4|TCP6 SOURCE DESTINATION SOURCE-PORT DESTINATION-PORT", or "" for
// "PROXY UNKNOWN" (anything may follow). Raises EProtocolError for anything
// else: another protocol, addresses of the wrong family, ports out of range.
std::string ParseProxyLine(std::string_view line);

class TFrameChannel {
public:
    using Clock = std::chrono::steady_clock;

    // A connected socket of this channel's io_context (see Context()); with a TLS
    // context the channel speaks TLS after Handshake().
    TFrameChannel(std::unique_ptr<asio::io_context> io, asio::ip::tcp::socket socket, asio::ssl::context* tls);
    ~TFrameChannel();
    TFrameChannel(const TFrameChannel&) = delete;
    TFrameChannel& operator=(const TFrameChannel&) = delete;

    // Connects to host:port by the deadline (no TLS handshake yet).
    static std::unique_ptr<TFrameChannel> Connect(const std::string& host, uint16_t port, asio::ssl::context* tls,
                                                  Clock::time_point deadline);

    void Handshake(asio::ssl::stream_base::handshake_type side, Clock::time_point deadline);

    // Reads the line a load balancer speaking the PROXY protocol (version 1) sends
    // before anything else, TLS included: byte by byte, so nothing after it is
    // taken. The client address it names becomes PeerAddress() (for "UNKNOWN" the
    // balancer's own stays). Raises EProtocolError when what arrives is no such
    // line (ParseProxyLine), EFrameTimeout or EChannelClosed as Read does.
    void ReadProxyLine(Clock::time_point deadline);

    // Reads one frame: its length must arrive by `firstDeadline`, the rest of the
    // frame within `frameTime` after that. Limits: maxFrame bytes, maxValues values.
    TFrame Read(uint32_t maxFrame, size_t maxValues, Clock::time_point firstDeadline, Clock::duration frameTime);
    // Writes a whole frame (EncodeFrame) by the deadline.
    void Write(const std::string& frame, Clock::time_point deadline);

    // Ends the connection for both sides (a call waiting on it ends at once); safe
    // from any thread, any number of times.
    void Close();
    // The socket's descriptor (to watch it for a hang-up), -1 once closed. For
    // the thread that uses the channel.
    int NativeHandle();
    std::string PeerAddress() const { return peer_; }

private:
    template <typename Operation>
    void Run(Operation&& start, Clock::time_point deadline);
    // Appends what has arrived (at least a byte, at most `most`) to `into`.
    void ReceiveSome(std::string& into, size_t most, Clock::time_point deadline);
    void CloseNow();

    std::unique_ptr<asio::io_context> io_;
    std::mutex closeMutex_;   // the descriptor is shut down by others only while open
    bool closed_ = false;
    asio::ip::tcp::socket socket_;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket&>> tls_;
    std::string pending_;   // bytes that arrived past the last frame read
    std::string peer_;
};
