/*
 * Registers the broker and connection classes with the component class system, with the
 * connection's published properties. It also keeps a list of bound client datasets in step with
 * the connection's server object. Open asks an automation connector for the server object and
 * hands it to SetAppServer. SetAppServer and Close both push the current server, or an empty
 * Variant, to every bound dataset through PassServerToDataSets. Free notifications on the broker
 * and on each dataset let Notification drop pointers to components that are being destroyed.
 */
#include "platform/db/SocketConnection.h"

#include <algorithm>

#include "platform/core/Automation.h"
#include "platform/db/ClientDataSet.h"

const TClassInfo& TSimpleObjectBroker::StaticClass() {
    static const TClassInfo info("TSimpleObjectBroker", &TComponent::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return new TSimpleObjectBroker(owner); });
    return info;
}

const TClassInfo& TSocketConnection::StaticClass() {
    // The class info is built once in an immediately invoked lambda, so every property is added
    // before the static is first returned; each Property pairs a getter with its setter.
    static const TClassInfo info = [] {
        TClassInfo c("TSocketConnection", &TComponent::StaticClass(),
                     [](TComponent* owner) -> TComponent* { return new TSocketConnection(owner); });
        c.Add(Property("Address", &TSocketConnection::Address, &TSocketConnection::SetAddress));
        c.Add(Property("Port", &TSocketConnection::Port, &TSocketConnection::SetPort));
        c.Add(Property("ServerName", &TSocketConnection::ServerName, &TSocketConnection::SetServerName));
        c.Add(Property("ServerGUID", &TSocketConnection::ServerGUID, &TSocketConnection::SetServerGUID));
        c.Add(Property("SupportCallbacks", &TSocketConnection::SupportCallbacks,
                       &TSocketConnection::SetSupportCallbacks));
        c.Add(Property("Connected", &TSocketConnection::Connected, &TSocketConnection::SetConnected));
        c.Add(ObjectProperty("ObjectBroker", &TSocketConnection::ObjectBroker, &TSocketConnection::SetObjectBroker));
        return c;
    }();
    return info;
}

TSocketConnection::TSocketConnection(TComponent* owner) : TComponent(owner) {}

void TSocketConnection::SetObjectBroker(TSimpleObjectBroker* broker) {
    // For the same broker this returns early, so its notification is not removed and then added
    // again.
    if (objectBroker_ == broker) return;
    // The old broker stops being watched before it is replaced, so its destruction no longer
    // reaches this connection's Notification.
    if (objectBroker_) RemoveFreeNotification(objectBroker_);
    objectBroker_ = broker;
    if (broker) FreeNotification(broker);
}

void TSocketConnection::SetConnected(bool connected) {
    if (connected)
        Open();
    else
        Close();
}

void TSocketConnection::Open() {
    // While an automation object is already held, Open does nothing, so a second Open never
    // replaces the live server.
    if (Connected()) return;
    Variant connector = CreateOleObject(kSocketConnectorProgId);
    // If the connector's Open raises, SetAppServer is not reached and appServer_ stays as it was.
    SetAppServer(connector.Call("Open", serverName_, address_, port_));
}

void TSocketConnection::Close() {
    // An empty Variant makes Connected false; the bound datasets then receive that empty value.
    appServer_ = Variant();
    PassServerToDataSets();
}

void TSocketConnection::SetAppServer(const Variant& server) {
    // The check comes before the assignment, so a rejected value leaves the previous server and
    // the datasets untouched.
    if (!server.IsDispatch()) throw EOleError(Name() + ": the server object is not an automation object");
    appServer_ = server;
    PassServerToDataSets();
}

void TSocketConnection::Bind(TClientDataSet* dataSet) {
    // Null and already bound datasets are ignored, so each dataset appears in the list only once.
    if (!dataSet || std::find(dataSets_.begin(), dataSets_.end(), dataSet) != dataSets_.end()) return;
    dataSets_.push_back(dataSet);
    FreeNotification(dataSet);
    // A dataset bound while closed gets the empty Variant; it receives the server later through
    // PassServerToDataSets.
    dataSet->SetRemoteServer(appServer_);
}

// Unbinding leaves the dataset's RemoteServer as it is; it only stops further updates.
void TSocketConnection::Unbind(TClientDataSet* dataSet) {
    const auto it = std::find(dataSets_.begin(), dataSets_.end(), dataSet);
    if (it == dataSets_.end()) return;
    dataSets_.erase(it);
    RemoveFreeNotification(dataSet);
}

void TSocketConnection::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) {
        if (component == objectBroker_) objectBroker_ = nullptr;
        // Erase-remove drops the component if it is a bound dataset and does nothing for any other
        // component.
        dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), component), dataSets_.end());
    }
    TComponent::Notification(component, operation);
}

void TSocketConnection::PassServerToDataSets() {
    for (TClientDataSet* dataSet : dataSets_) dataSet->SetRemoteServer(appServer_);
}
