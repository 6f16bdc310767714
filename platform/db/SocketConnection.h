#pragma once
// `TSocketConnection`: a data module's connection to one server object of the
// application server ("TessmarS.Class1", "PikvaloS.Class1"), the stand-in for
// the remote-dataset package's socket connection. `TSimpleObjectBroker` is
// that package's object broker, which this system never uses: it exists so
// that a connection can name one and the data module can set it to none.
//
// Two ways to a server object:
//  - SetAppServer(object): the caller made the object itself (the loopback
//    rule: the data module creates the server in-process) and hands it over;
//  - Open(): connects over the network to the daemon at Address:Port. The
//    connection does not handle credentials: it asks the object registered
//    under kSocketConnectorProgId (the work center keeps the login) to open
//    the server object ServerName there. Without such a connector, or when
//    the daemon cannot be reached or refuses the login, Open raises the
//    connector's error (EOleError and its descendants) and stays closed.
//
// Client datasets bound to the connection (Bind) take its server object as
// their RemoteServer whenever it connects and lose it when it closes, as the
// package's datasets do through their RemoteServer property. The connection
// holds the server object; closing releases it (a network session ends when
// its last holder lets it go).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/core/Variant.h"

class TClientDataSet;

// Program id of the object that opens server objects over the network. Its
// method "Open"(server name, address, port) returns the connected server
// object, or raises.
inline constexpr const char* kSocketConnectorProgId = "KestrinWorkCenter.Connector";

class TSimpleObjectBroker : public TComponent {
    VELMORA_CLASS(TSimpleObjectBroker)
public:
    explicit TSimpleObjectBroker(TComponent* owner) : TComponent(owner) {}
};

class TSocketConnection : public TComponent {
    VELMORA_CLASS(TSocketConnection)
public:
    explicit TSocketConnection(TComponent* owner);

    const std::string& Address() const noexcept { return address_; }
    void SetAddress(const std::string& address) { address_ = address; }
    int Port() const noexcept { return port_; }
    void SetPort(int port) { port_ = port; }
    // Program id of the server object ("TessmarS.Class1").
    const std::string& ServerName() const noexcept { return serverName_; }
    void SetServerName(const std::string& name) { serverName_ = name; }
    const std::string& ServerGUID() const noexcept { return serverGUID_; }
    void SetServerGUID(const std::string& guid) { serverGUID_ = guid; }
    bool SupportCallbacks() const noexcept { return supportCallbacks_; }
    void SetSupportCallbacks(bool on) { supportCallbacks_ = on; }
    TSimpleObjectBroker* ObjectBroker() const noexcept { return objectBroker_; }
    void SetObjectBroker(TSimpleObjectBroker* broker);

    bool Connected() const noexcept { return appServer_.IsDispatch(); }
    // true: Open (when not connected); false: Close.
    void SetConnected(bool connected);
    void Open();
    void Close();

    // The server object; unassigned while closed.
    const Variant& AppServer() const noexcept { return appServer_; }
    // Makes `server` (an automation object) the connection's server object and
    // counts the connection as connected. Raises EOleError for anything else.
    void SetAppServer(const Variant& server);

    // Serves the dataset through this connection (see above); once per dataset.
    void Bind(TClientDataSet* dataSet);
    void Unbind(TClientDataSet* dataSet);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void PassServerToDataSets();

    std::string address_;
    int port_ = 211;
    std::string serverName_;
    std::string serverGUID_;
    bool supportCallbacks_ = true;
    TSimpleObjectBroker* objectBroker_ = nullptr;
    Variant appServer_;
    std::vector<TClientDataSet*> dataSets_;
};
