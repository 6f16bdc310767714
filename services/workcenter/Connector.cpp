/*
 * Exposes a single automation method, Open, which takes the login and default database from the
 * shared server link and opens the remote server with them, so the caller supplies only the server
 * name, address and port.
 */
#include "services/workcenter/Connector.h"

#include "platform/db/SocketConnection.h"
#include "services/workcenter/ServerLink.h"

TConnector::TConnector(TServerLink& link) : AutoObject(kSocketConnectorProgId), link_(link) {
    Method("Open", [this](OleArgs& a) { return Open(Arg(a, 0).AsString(), Arg(a, 1).AsString(), Arg(a, 2).AsInt()); });
}

Variant TConnector::Open(const std::string& serverName, const std::string& address, int port) {
    const TWorkCenterLogin login = link_.Login();
    if (login.UserID.empty()) throw EOleError("The work center has no login user");
    const std::string database = link_.DefaultDatabase();
    if (database.empty()) throw EOleError("The work center knows no company database yet");
    return OpenRemoteServer(login, database, address, port, serverName);
}
