#pragma once
// `TAppServerDaemon`: serves the application server and its lookup server to
// remote clients over TCP, optionally TLS, with the frames of WireProtocol.h.
// Every connection has its own thread and its own server object, as its Hello
// names it: "TessmarS.Class1" (with its own session) or "PikvaloS.Class1". So a
// client that misbehaves loses only its own connection.
//
// Hostile clients:
//  - Deadlines on every read and write (FrameChannel.h): the TLS handshake, Hello
//    and Login must be done within LoginTimeout of the accept; a call must start
//    within IdleTimeout of the last answer; a frame that started must be complete
//    within FrameTimeout, and so must the sending of an answer.
//  - Before the login only frames of kLoginMaxFrame bytes and kLoginMaxValues
//    values are taken; afterwards MaxFrame bytes and MaxFrameValues values.
//  - At most MaxConcurrentLogins password checks run at once (each costs the
//    memory of a slow hash); a login that finds no free slot before its deadline
//    is refused as busy. Repeated failures of one user or from one address are
//    slowed down (TLoginThrottle): a throttled login is refused unchecked.
//  - Behind a load balancer every client comes from the balancer's address. A
//    balancer named in TrustedProxies must start each connection with a PROXY
//    protocol line (version 1, FrameChannel.h) naming the client's address,
//    which then counts for the throttle; a connection from it without that line
//    is closed. Connections from anywhere else never send one.
//  - A call's client statement is cancelled when the client hangs up during the
//    call, and every running statement is cancelled when the daemon stops.
//
// Errors of a call travel as Failure frames with the error's class name, message
// and kind (TErrorKind), and the connection stays open.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/appserver/LoginThrottle.h"
#include "services/appserver/ServerSettings.h"
#include "services/appserver/WireProtocol.h"

struct TDaemonOptions {
    std::string Address = "127.0.0.1";
    uint16_t Port = 211;                 // 0: any free port (see Port())
    TServerSettings Settings;
    std::string TlsCertificateFile;      // TLS when both files are given (PEM)
    std::string TlsPrivateKeyFile;
    uint32_t MaxFrame = kDefaultMaxFrame;
    size_t MaxFrameValues = kDefaultMaxFrameValues;
    std::chrono::milliseconds LoginTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds IdleTimeout{std::chrono::hours(1)};
    std::chrono::milliseconds FrameTimeout{std::chrono::seconds(30)};
    int MaxConcurrentLogins = 4;
    TLoginThrottle::TLimits Throttle;
    // Addresses of load balancers that announce each client's address (above);
    // Start raises for one that is not a numeric address.
    std::vector<std::string> TrustedProxies;
};

class TAppServerDaemon {
public:
    explicit TAppServerDaemon(TDaemonOptions options);
    ~TAppServerDaemon();   // stops

    // Binds and starts accepting in background threads. Raises on a bind error.
    void Start();
    // Closes the listener and every connection, cancels every running statement,
    // and waits for the connections' threads.
    void Stop();
    // Blocks until Stop is called from another thread (or a signal handler's thread).
    void Wait();
    uint16_t Port() const;
    // Connections being served now.
    int ConnectionCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// True when the password matches the user's stored hash in that company database.
// Unknown users and databases give false after the same amount of work.
bool VerifyLogin(const TServerSettings& settings, const std::string& database, const std::string& user,
                 const std::string& password);
// The stored form of a password (salted, slow hash) for the users table.
std::string HashPassword(const std::string& password);
