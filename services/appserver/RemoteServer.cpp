/*
 * Implements the client proxy over a frame channel. Connect sets up an optional TLS context, opens
 * the channel, shakes hands, then sends Hello and Login, and refuses unless the answers are
 * Welcome and LoginOk. Invoke sends the member name and its arguments as one Call frame, then
 * turns a Failure answer into EServerError and a Result into the return value plus the arguments
 * sent back. Impl holds the options, the TLS context, the channel and the broken flag; once that
 * flag is set, every later call raises ERemoteError before sending anything.
 */
#include "services/appserver/RemoteServer.h"

#include <chrono>

#include "services/appserver/FrameChannel.h"

namespace {
using Clock = TFrameChannel::Clock;

// The text of a refusal (a Failure's message), or the fallback.
std::string Reason(const TFrame& answer, const char* fallback) {
    // A Failure frame carries its message in Values[1]; any other kind, a short frame or a
    // non-string value gives the fallback.
    return answer.Kind == TFrameKind::Failure && answer.Values.size() > 1 && answer.Values[1].IsString()
               ? answer.Values[1].StringRef()
               : fallback;
}
}  // namespace

struct TRemoteServer::Impl {
    TRemoteOptions options;
    std::unique_ptr<asio::ssl::context> context;
    std::unique_ptr<TFrameChannel> channel;
    // Set when an exchange fails, times out or brings a malformed answer; nothing clears it.
    bool broken = false;

    Clock::duration Timeout() const { return std::chrono::seconds(options.TimeoutSeconds); }

    // Sends a frame and reads the answer, both within the time-out.
    TFrame Exchange(const std::string& frame) {
        // One deadline covers both the write and the read, so the time-out bounds the whole round
        // trip; the read's last argument is the time left after writing, clamped at zero.
        const Clock::time_point deadline = Clock::now() + Timeout();
        channel->Write(frame, deadline);
        return channel->Read(options.MaxFrame, options.MaxFrameValues, deadline,
                             std::max<Clock::duration>(deadline - Clock::now(), Clock::duration::zero()));
    }
};

TRemoteServer::TRemoteServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TRemoteServer::~TRemoteServer() = default;

std::shared_ptr<TRemoteServer> TRemoteServer::Connect(const TRemoteOptions& options) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    const std::string where = options.Host + ":" + std::to_string(options.Port);
    try {
        if (options.Tls) {
            impl->context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
            if (options.TlsCaFile.empty()) impl->context->set_default_verify_paths();
            else impl->context->load_verify_file(options.TlsCaFile);
            // Peers are checked against TlsCaFile, or against the system's default roots when it
            // is empty.
            impl->context->set_verify_mode(asio::ssl::verify_peer);
        }
        // Connecting and the handshake share one deadline; each Exchange that follows gets a fresh
        // full time-out.
        const Clock::time_point deadline = Clock::now() + impl->Timeout();
        impl->channel = TFrameChannel::Connect(options.Host, options.Port, impl->context.get(), deadline);
        impl->channel->Handshake(asio::ssl::stream_base::client, deadline);
        const TFrame welcome =
            impl->Exchange(EncodeFrame(TFrameKind::Hello, {std::string(kWireGreeting), kWireVersion, options.ServerName}));
        if (welcome.Kind != TFrameKind::Welcome) throw ERemoteError(Reason(welcome, "The server refused the connection"));
        const TFrame answer = impl->Exchange(EncodeFrame(TFrameKind::Login, {options.Database, options.User, options.Password}));
        if (answer.Kind != TFrameKind::LoginOk) throw ERemoteError(Reason(answer, "The server refused the login"));
    } catch (const ERemoteError&) {
        throw;
    } catch (const EFrameTimeout&) {
        throw ERemoteError("The application server at " + where + " did not answer within " +
                           std::to_string(options.TimeoutSeconds) + " seconds");
    } catch (const std::exception& e) {
        throw ERemoteError("Cannot reach the application server at " + where + ": " + e.what());
    }
    return std::make_shared<TRemoteServer>(std::move(impl));
}

std::string TRemoteServer::DispatchName() const { return impl_->options.ServerName + " (remote)"; }

Variant TRemoteServer::Invoke(std::string_view member, InvokeKind kind, OleArgs& args) {
    if (kind != InvokeKind::Method) throw EOleError("Remote properties are not supported: " + std::string(member));
    if (impl_->broken) throw ERemoteError("The connection to the application server was lost");
    std::string frame;
    try {
        frame = EncodeFrame(TFrameKind::Call, {std::string(member), Variant::ArrayOf(std::vector<Variant>(args.begin(), args.end()))});
    } catch (const EProtocolError& e) {
        // Nothing has been sent yet, so broken stays false.
        throw EOleError(e.Message());   // an argument that cannot travel; the connection is fine
    }
    TFrame answer;
    try {
        answer = impl_->Exchange(frame);
    } catch (const EFrameTimeout&) {
        // A late answer could be read as the answer to the next call, so the proxy is given up.
        impl_->broken = true;
        throw ERemoteError("The application server did not answer '" + std::string(member) + "' within " +
                           std::to_string(impl_->options.TimeoutSeconds) + " seconds");
    } catch (const std::exception& e) {
        impl_->broken = true;
        throw ERemoteError("The connection to the application server was lost during '" + std::string(member) +
                           "': " + e.what());
    }
    // The server's own error, laid out as [class name, message, kind] with defaults for missing
    // parts; the connection stays usable.
    if (answer.Kind == TFrameKind::Failure) {
        const auto& v = answer.Values;
        const std::string className = v.size() > 0 && v[0].IsString() ? v[0].StringRef() : "EOleError";
        const TErrorKind errorKind = v.size() > 2 && v[2].IsNumeric() ? static_cast<TErrorKind>(v[2].AsInt()) : TErrorKind::Other;
        throw EServerError(className, errorKind, v.size() > 1 ? v[1].AsString() : "The server failed");
    }
    // A Result must hold at least the return value in Values[0].
    if (answer.Kind != TFrameKind::Result || answer.Values.empty()) {
        impl_->broken = true;
        throw ERemoteError("Unexpected answer from the application server");
    }
    // Arguments come back positionally, as many as both sides have, so by-reference arguments see
    // the server's changes; extra values on either side are ignored.
    if (answer.Values.size() > 1 && answer.Values[1].IsArray()) {
        auto& back = answer.Values[1].MutableElements();
        for (size_t i = 0; i < args.size() && i < back.size(); ++i) args[i] = std::move(back[i]);
    }
    return std::move(answer.Values[0]);
}
