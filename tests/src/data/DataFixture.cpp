/*
 * Implements the fixture's recording server, window hooks and setup. TRecordingServer registers
 * its automation methods by name; each appends to Log, then answers from public fields or from
 * named in-memory providers. DataModuleTest writes a registry file and client configuration into
 * its temp folder, wires the brokers to fake services, and makes the module owned by the window as
 * "dmTest". A test calls ServeMain to install the providers and register the OLE classes, and the
 * destructor unregisters them.
 */
#include "tests/src/data/DataFixture.h"

#include "platform/db/Fields.h"

TRecordingServer::TRecordingServer() : AutoObject("TessmarS.Class1") {
    Method("Connect", [this](OleArgs& a) {
        Log.push_back("Connect");
        // Only the first argument is kept, for tests to inspect.
        ConnectArgs = Arg(a, 0);
        return Variant(ConnectResult);
    });
    Method("SvrData", [this](OleArgs&) {
        Log.push_back("SvrData");
        return Variant(ServerData);
    });
    Method("WhatIs", [this](OleArgs& a) {
        Log.push_back("WhatIs " + Arg(a, 0).AsString());
        // An empty Today makes every WhatIs fail. "SQLTYPE", in any case, answers 1, and any other
        // query answers Today.
        if (Today.IsEmpty()) throw EOleError("WhatIs failed");
        return SameText(Arg(a, 0).AsString(), "SQLTYPE") ? Variant(1) : Today;
    });
    Method("GetRecCount", [this](OleArgs&) {
        Log.push_back("GetRecCount");
        return Variant(RecCount);
    });
    Method("GetBaseLimitedRecs", [this](OleArgs& a) {
        Log.push_back("GetBaseLimitedRecs");
        // The arguments are recorded before the failure check, so tests can see them even when the
        // call throws.
        BaseLimitedArgs = a;
        if (BaseLimited.IsEmpty()) throw EOleError("rights table missing");
        return BaseLimited;
    });
    Method("GetRecords", [this](OleArgs& a) {
        const std::string name = Arg(a, 0).AsString();
        Log.push_back("GetRecords " + name);
        auto it = providers_.find(name);
        // An unknown provider, or one named like FailingProvider without regard to case, throws
        // after the call has been logged.
        if (it == providers_.end() || SameText(name, FailingProvider)) throw EOleError("No provider " + name);
        return it->second->GetRecords(Arg(a, 1).AsInt(), Arg(a, 2).AsInt(), Arg(a, 3));
    });
    Method("DataRequest", [this](OleArgs& a) {
        const std::string name = Arg(a, 0).AsString();
        Log.push_back("DataRequest " + name);
        return providers_.at(name)->DataRequest(Arg(a, 1));
    });
    Method("ApplyUpdates", [this](OleArgs& a) {
        const std::string name = Arg(a, 0).AsString();
        Log.push_back("ApplyUpdates " + name);
        // FailApply throws before any provider is touched, so nothing is applied.
        if (FailApply) throw EOleError("The connection to the database was lost");
        int errors = 0;
        Variant result = providers_.at(name)->ApplyUpdates(Arg(a, 1), Arg(a, 2).AsInt(), errors);
        // The error count is written back into the fourth argument only when the caller passed
        // one.
        if (a.size() > 3) a[3] = errors;
        return result;
    });
}

void TRecordingServer::AddProvider(const std::string& name, std::shared_ptr<TMemoryProvider> provider) {
    // A second provider under the same name replaces the first.
    providers_[name] = std::move(provider);
}

void TDataWindow::TakeRecordColours(TDataSet* colorData) {
    Calls.push_back("TakeRecordColours " + colorData->FieldByName("NH001")->AsString());
}

void TDataWindow::ApplyFieldDefaults() {
    Calls.push_back("ApplyFieldDefaults");
    // This finds the module under the name "dmTest", which the fixture's constructor gives it.
    auto* module = dynamic_cast<TdmBase*>(FindComponent("dmTest"));
    for (const auto& [name, text] : FieldDefaults) module->cdsMain->FieldByName(name)->SetAsString(text);
}

DataModuleTest::DataModuleTest(TModuleMaker make) {
    // ClientPath points at the folder's "client" directory, where ServerConfig writes
    // VelmoraC.ini; the registry member reads this file through VELMORA_REGISTRY.
    WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
    ServerConfig("ComputerName=127.0.0.1\nServerPort=211\n");
    // The message fake answers "kind/code:%s;%s" from its first two arguments, and MessageCodes
    // later reads the same arguments back from the call log.
    workCenter->On("GetMessage", [](OleArgs& a) { return Variant(a[0].AsString() + "/" + a[1].AsString() + ":%s;%s"); });
    validator->OnSet("BaseLimited", [](const Variant&) {});
    brokers->UserID = "DS";
    brokers->UserGroup = "G1";
    brokers->CompanyID = "DEMO";
    brokers->DatabaseName = "DEMO";
    brokers->ProgramID = "TOVI58";
    brokers->WorkCenter = workCenter->AsVariant();
    brokers->Validator = validator->AsVariant();
    brokers->Pikvalo = pikvalo->AsVariant();
    brokers->Counter = counter->AsVariant();
    // The module is named after it is made, and ApplyFieldDefaults finds it by that name.
    dm = make(window.get());
    dm->SetName("dmTest");
    dm->Brokers = brokers;
    dm->cdsMain->SetProviderName("pvdMain");
}

DataModuleTest::~DataModuleTest() {
    UnregisterOleClass("TessmarS.Class1");
    UnregisterOleClass("PikvaloS.Class1");
}

void DataModuleTest::ServerConfig(const std::string& lines) {
    WriteBytes(dir.File("client/VelmoraC.ini"), "[CodePage]\nUICodePage=936\n[Server Information]\n" + lines);
}

// MB001 and MB002 form the key. With the six audit fields there are 15 fields in all.
TFieldDefs DataModuleTest::MainFields() {
    TFieldDefs defs;
    defs.Add("MB001", TFieldType::ftString, 2).Key = true;
    defs.Add("MB002", TFieldType::ftString, 4).Key = true;
    defs.Add("MB019", TFieldType::ftString, 40);
    defs.Add("FLAG", TFieldType::ftFloat);
    defs.Add("QTY", TFieldType::ftFloat);
    defs.Add("CUR", TFieldType::ftString, 4);
    defs.Add("AMT", TFieldType::ftFloat);
    defs.Add("CNT", TFieldType::ftInteger);
    defs.Add("DOC_DATE", TFieldType::ftDateTime);
    for (const char* audit : {"COMPANY", "CREATOR", "USR_GROUP", "CREATE_DATE", "MODIFIER", "MODI_DATE"})
        defs.Add(audit, TFieldType::ftString, 17);
    return defs;
}

void DataModuleTest::ServeMain(const std::vector<std::vector<Variant>>& rows) {
    auto main = std::make_shared<TMemoryProvider>(MainFields());
    for (const auto& row : rows) {
        std::vector<Variant> values = row;
        while (static_cast<int>(values.size()) < main->Fields().Count()) values.push_back(Variant::Null());
        main->AppendRow(values);
    }
    server->AddProvider("pvdMain", main);
    TFieldDefs colour;
    colour.Add("NH001", TFieldType::ftString, 10);
    server->AddProvider("pvdColor", std::make_shared<TMemoryProvider>(colour));
    TFieldDefs schemes;
    for (const char* name : {"NCONDITION", "CREATOR", "PROGRAMME"}) schemes.Add(name, TFieldType::ftString, 20);
    server->AddProvider("pvdConSave", std::make_shared<TMemoryProvider>(schemes));
    // Both factories share this pointer. TessmarS always returns the same server, while each
    // PikvaloS creation logs a line and returns a new fake.
    std::shared_ptr<TRecordingServer> recording = server;
    RegisterOleClass("TessmarS.Class1", [recording] { return recording; });
    RegisterOleClass("PikvaloS.Class1", [recording] {
        recording->Log.push_back("PikvaloS.Class1");
        return std::make_shared<TFakeService>("PikvaloS.Class1");
    });
}

// Only GetMessage calls are kept, each as its first two arguments joined by "/".
std::vector<std::string> DataModuleTest::MessageCodes() const {
    std::vector<std::string> codes;
    for (const auto& call : workCenter->Calls)
        if (call.Member == "GetMessage") codes.push_back(call.Args[0].AsString() + "/" + call.Args[1].AsString());
    return codes;
}
