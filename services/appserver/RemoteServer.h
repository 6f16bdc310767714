#pragma once
// `TRemoteServer`: the client side of the daemon, an automation proxy for one
// server object (the application server or its lookup server). Each call
// sends the member name and its arguments and waits for the answer; the
// arguments come back as the server left them, so by-reference arguments
// (ByRef in Variant::Call) see the server's changes.
//
// Errors:
//  - an error the server raised while serving a call arrives as EServerError: its
//    ClassName() is the server's error class ("EAccessError", "ERightsError", ...)
//    and Kind() tells what sort of error it is; the connection stays usable;
//  - a lost connection, an answer that does not come within TimeoutSeconds, a
//    frame above MaxFrame or a broken answer raise ERemoteError, and the proxy
//    stays unusable (a late answer would belong to the wrong call).
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Automation.h"
#include "services/appserver/WireProtocol.h"

VELMORA_DECLARE_EXCEPTION(ERemoteError, EOleError);

class EServerError : public EOleError {
public:
    EServerError(std::string className, TErrorKind kind, std::string message)
        : EOleError(std::move(message)), className_(std::move(className)), kind_(kind) {}
    const char* ClassName() const noexcept override { return className_.c_str(); }
    TErrorKind Kind() const noexcept { return kind_; }

private:
    std::string className_;
    TErrorKind kind_;
};

struct TRemoteOptions {
    std::string Host = "127.0.0.1";
    uint16_t Port = 211;
    std::string ServerName = "TessmarS.Class1";   // program id of the server object
    std::string Database, User, Password;
    bool Tls = false;
    std::string TlsCaFile;      // certificates to trust (the system's when empty)
    int TimeoutSeconds = 600;   // for connecting, logging in, and each answer
    uint32_t MaxFrame = kDefaultMaxFrame;
    size_t MaxFrameValues = kDefaultMaxFrameValues;
};

class TRemoteServer : public IDispatch {
public:
    // Connects, says hello and logs in. Raises ERemoteError when the server cannot
    // be reached or refuses the login (with the server's reason).
    static std::shared_ptr<TRemoteServer> Connect(const TRemoteOptions& options);
    ~TRemoteServer() override;

    Variant Invoke(std::string_view member, InvokeKind kind, OleArgs& args) override;
    std::string DispatchName() const override;

    struct Impl;
    explicit TRemoteServer(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};
