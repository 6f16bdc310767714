/*
 * Installs the caller's server opener on the one shared link, then registers the work center's
 * automation classes, all bound to that link.
 */
#include "services/workcenter/WorkCenterServices.h"

#include "platform/db/SocketConnection.h"
#include "services/appserver/AppServer.h"
#include "services/workcenter/AccountTree.h"
#include "services/workcenter/Connector.h"
#include "services/workcenter/DocumentStore.h"
#include "services/workcenter/WorkCenter.h"

void RegisterWorkCenterServices(TWorkCenterOptions options) {
    // The default opener makes the in-process server by its program id.
    if (!IsOleClassRegistered("TessmarS.Class1")) RegisterAppServerClasses();
    TServerLink& link = WorkCenterLink();
    // SetOpener drops any open sessions, so registering again starts fresh ones with the new
    // opener.
    link.SetOpener(options.OpenServer);
    // The options are copied into the factory, so every manager created later gets these options.
    RegisterOleClass("KestrinWorkCenter.Manager", [&link, options] { return std::make_shared<TWorkCenter>(link, options); });
    RegisterOleClass("TrelviC.Class1", [&link] { return std::make_shared<TAccountTree>(link); });
    RegisterOleClass("SorvakC.SorvakClass1", [&link] { return std::make_shared<TDocumentStore>(link); });
    RegisterOleClass(kSocketConnectorProgId, [&link] { return std::make_shared<TConnector>(link); });
}
