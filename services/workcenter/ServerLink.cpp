/*
 * Connects the work center's services to the application server. A login is completed from the
 * environment, an opener makes an unconnected server object for a database, and Connected logs
 * that object in by calling its Connect. Server caches one connected object per upper-cased
 * database and company in sessions_. It also records the database it served in lastDatabase_, so
 * that later calls naming none go back to it. SetLogin drops both the cache and that database,
 * while SetOpener drops only the cache.
 */
#include "services/workcenter/ServerLink.h"

#include <cstdlib>

#include "platform/core/Strings.h"
#include "services/appserver/RemoteServer.h"
#include "src/server/VelmoraINI.h"

namespace {

// A stored value wins even when the variable is set. The environment is read again on every Login
// call, and an unset variable gives "".
std::string FromEnvironment(const std::string& value, const char* name) {
    if (!value.empty()) return value;
    const char* env = std::getenv(name);
    return env ? env : "";
}

// Turns a nonzero result of the server's Connect into the reason shown in Connected's error. A
// code outside 1 to 4 is reported as its number, so 7 gives "code 7".
std::string ConnectRefusal(int code) {
    switch (code) {
        case 1: return "unknown user";
        case 2: return "database unavailable";
        case 3: return "not the user this connection logged in as";
        case 4: return "not a user of that company";
        default: return "code " + std::to_string(code);
    }
}

}  // namespace

// Only the first column of a two-dimensional list is used, with index 0 holding the address and
// index 1 the port. Any other shape leaves the host empty, which InProcess treats as in-process.
TServerAddress ConfiguredServerAddress() {
    TVelmoraIniC config;
    const Variant& servers = config.ServerList();
    TServerAddress address;
    if (servers.IsArray() && servers.DimCount() == 2 && servers.Count(2) > 0) {
        address.Host = Trim(servers.At(0, servers.LowBound(2)).AsString());
        const Variant& p = servers.At(1, servers.LowBound(2));
        if (!p.IsClear() && !Trim(p.AsString()).empty()) address.Port = p.AsInt();
    }
    return address;
}

Variant OpenConfiguredServer(const TWorkCenterLogin& login, const std::string& database) {
    const TServerAddress address = ConfiguredServerAddress();
    if (address.InProcess()) return CreateOleObject("TessmarS.Class1");
    return OpenRemoteServer(login, database, address.Host, address.Port, "TessmarS.Class1");
}

Variant OpenRemoteServer(const TWorkCenterLogin& login, const std::string& database, const std::string& host,
                         int port, const std::string& serverName) {
    // Checked before the cast to uint16_t, where a larger value would wrap: 65536 would become
    // port 0.
    if (port <= 0 || port > 65535) throw ERemoteError("Invalid server port " + std::to_string(port));
    TRemoteOptions options;
    options.Host = host;
    options.Port = static_cast<uint16_t>(port);
    options.ServerName = serverName;
    options.Database = database;
    options.User = login.UserID;
    options.Password = login.Password;
    return Variant(std::static_pointer_cast<IDispatch>(TRemoteServer::Connect(options)));
}

TServerLink::TServerLink(TServerOpener opener) : opener_(std::move(opener)) {}

TWorkCenterLogin TServerLink::Login() const {
    return {FromEnvironment(login_.UserID, "VELMORA_USER"), FromEnvironment(login_.CompanyID, "VELMORA_COMPANY"),
            FromEnvironment(login_.DatabaseName, "VELMORA_DATABASE"), FromEnvironment(login_.Password, "VELMORA_PASSWORD")};
}

void TServerLink::SetLogin(TWorkCenterLogin login) {
    login_ = std::move(login);
    // Open sessions were logged in as the old user. Forgetting lastDatabase_ also keeps the old
    // login's database from becoming the new default.
    sessions_.clear();
    lastDatabase_.clear();
}

void TServerLink::SetOpener(TServerOpener opener) {
    opener_ = std::move(opener);
    sessions_.clear();
}

std::string TServerLink::DefaultDatabase() const {
    const std::string database = Login().DatabaseName;
    return database.empty() ? lastDatabase_ : database;
}

Variant TServerLink::Connected(const std::string& program, const std::string& database, const std::string& company) {
    const TWorkCenterLogin login = Login();
    if (login.UserID.empty()) throw EOleError("The work center has no login user");
    if (database.empty()) throw EOleError("The work center knows no company database yet");
    Variant server = opener_(login, database);
    Variant params = Variant::ArrayOf({program, login.UserID, company, database, true, true});
    const int rc = server.Call("Connect", ByRef(params)).AsInt();
    if (rc != 0)
        throw EOleError("The application server refused user " + login.UserID + " for database " + database + ": " +
                        ConnectRefusal(rc));
    return server;
}

Variant TServerLink::Server(const std::string& databaseName, const std::string& companyName) {
    // Blank names fall back to DefaultDatabase and to the login's company. Only the database is
    // upper-cased in the key, so "acct" and "ACCT" share a session, while companies must match
    // exactly.
    const std::string database = Trim(databaseName).empty() ? DefaultDatabase() : Trim(databaseName);
    const std::string company = Trim(companyName).empty() ? Login().CompanyID : Trim(companyName);
    auto key = std::make_pair(UpperCase(database), company);
    auto it = sessions_.find(key);
    // When Connected throws, nothing is emplaced, so a refused login is tried again on the next
    // call.
    if (it == sessions_.end()) it = sessions_.emplace(key, Connected("", database, company)).first;
    lastDatabase_ = database;
    return it->second;
}

std::string TServerLink::ProgramServerData(const std::string& program, const std::string& companyName) {
    const std::string company = Trim(companyName).empty() ? Login().CompanyID : Trim(companyName);
    // This bypasses sessions_, so every call opens and logs in a fresh server object and drops it
    // after SvrData.
    return Connected(program, DefaultDatabase(), company).Call("SvrData").AsString();
}

Variant TServerLink::Query(const std::string& database, const std::string& sql, const std::string& fields,
                           const Variant& values) {
    return Server(database).Call("SimpleSQL", sql, fields, database, "N", values);
}

TServerLink& WorkCenterLink() {
    static TServerLink link;
    return link;
}
