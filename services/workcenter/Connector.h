#pragma once
// `TConnector`: "KestrinWorkCenter.Connector", how a program module's socket
// connection (platform/db/SocketConnection.h) reaches the daemon without ever
// holding the user's password: the work center keeps the login (ServerLink.h)
// and this object opens the connection with it.
//
// | member | arguments                        | result                                  |
// |--------|----------------------------------|-----------------------------------------|
// | Open   | server name, address, port       | the server object, logged in with the   |
// |        |                                  | work center's login for its database    |
//
// Raises EOleError when the work center has no login user or database, and
// ERemoteError when the daemon cannot be reached or refuses the login.
#include "platform/core/Automation.h"

class TServerLink;

class TConnector : public AutoObject {
public:
    explicit TConnector(TServerLink& link);

private:
    Variant Open(const std::string& serverName, const std::string& address, int port);

    TServerLink& link_;
};
