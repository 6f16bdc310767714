/*
 * Base data module of the client programs: it owns the socket connection MIDAS to the application
 * server, the lookup connection scLookUpData and the dataset of saved query schemes, and keeps
 * each record's audit stamps and FLAG change counter. ConnectServer takes the first server of the
 * client configuration, attaches MIDAS, logs the session in with the broker's ids and loads the
 * server data. It then attaches the lookup connection to the same host and port and opens the
 * datasets. StampAudit marks a changed record with a negative FLAG; SaveData turns each negative
 * FLAG positive through NormaliseFlags before sending the changes.
 */
#include "src/data/RadicalCD.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/Automation.h"
#include "platform/core/DateTime.h"
#include "platform/core/Strings.h"
#include "platform/db/Fields.h"
#include "src/data/KnlRadical.h"
#include "src/language/CodeConverter.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibRTTI.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/server/Brokers.h"
#include "src/server/VelmoraINI.h"

// Registers the class name, its parent's class info and a factory that builds the module through
// NewDataModule; the info is built once.
const TClassInfo& TdmRadical::StaticClass() {
    static const TClassInfo info("TdmRadical", &TDataModule::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmRadical>(owner); });
    return info;
}

namespace {

template <typename T>
T* Named(T* component, const char* name) {
    component->SetName(name);
    return component;
}

// The stored field definitions of the saved query schemes.
void DefineSchemeFields(TFieldDefs& defs) {
    defs.Add("NCONDITION", TFieldType::ftString, 20);
    defs.Add("CREATOR", TFieldType::ftString, 20);
    defs.Add("PROGRAMME", TFieldType::ftString, 20);
    defs.Add("CREATE_DATE", TFieldType::ftString, 8);
    defs.Add("VCONDITION", TFieldType::ftMemo, 0);
    defs.Add("ActivePage", TFieldType::ftInteger, 0);
}

// Every counter step needs FLAG, so a dataset without it, or a null one, raises EDatabaseError
// instead of yielding nullptr.
TField* FlagField(TDataSet* dataSet) {
    TField* flag = dataSet ? dataSet->FindField("FLAG") : nullptr;
    if (!flag)
        throw EDatabaseError((dataSet ? dataSet->Name() : std::string("(none)")) +
                             ": the dataset has no FLAG field, so its changes cannot be counted");
    return flag;
}

// FLAG read as an integer; 0 when empty or not a number.
long long FlagValue(const TField* flag) {
    const std::string text = Trim(flag->AsString());
    if (text.empty()) return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // Text with anything after the digits counts as 0: "12" gives 12, "12a" gives 0.
    return *end == '\0' ? value : 0;
}

bool Editing(const TDataSet* dataSet) {
    return dataSet->State() == TDataSetState::dsEdit || dataSet->State() == TDataSetState::dsInsert;
}

// The nested datasets of the current record.
std::vector<TDataSet*> NestedDataSets(const TDataSet* dataSet) {
    std::vector<TDataSet*> nested;
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (auto* field = dynamic_cast<TDataSetField*>(dataSet->Fields(i)); field && field->NestedDataSet())
            nested.push_back(field->NestedDataSet());
    return nested;
}

bool IsNested(const TDataSet* dataSet) {
    const auto* client = dynamic_cast<const TClientDataSet*>(dataSet);
    return client && client->DataSetField();
}

// Makes a negative FLAG of the current record positive, events held back.
void FixFlag(TDataSet* dataSet, TField* flag) {
    const long long value = FlagValue(flag);
    if (value >= 0) return;
    // Held events keep this internal Edit and Post from running the dataset's edit and post
    // handlers, so no audit stamp turns the FLAG negative again.
    THeldDataSetEvents held(dataSet);
    dataSet->Edit();
    SetFieldValue(flag, std::to_string(-value), false);
    dataSet->Post();
}

// One audit field: its field name, the language message key of its label and the default label
// text passed to the language lookup.
struct AuditLabel {
    const char* field;
    const char* key;
    const char* text;
};
constexpr AuditLabel kAuditLabels[] = {
    {"COMPANY", "sCompany", "公司编号"},      {"CREATOR", "sCreator", "录入者"},
    {"USR_GROUP", "sGroup", "组编号"},        {"CREATE_DATE", "sCreateDate", "录入日期"},
    {"MODIFIER", "sModifier", "更改者"},      {"MODI_DATE", "sModiDate", "更改日期"},
    {"FLAG", "sFlag", "标识"},
};

// The local date as eight digits (year, month and day, zero-padded), the fallback of RefreshToday.
std::string LocalToday() {
    int y, m, d;
    DecodeDate(::Today(), y, m, d);
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
    return text;
}

}  // namespace

// The module owns all four components. The lookup connection starts on the loopback address;
// ConnectLookupServer later gives it MIDAS's address and port.
TdmRadical::TdmRadical(TComponent* owner)
    : TDataModule(owner),
      SOB(Named(new TSimpleObjectBroker(this), "SOB")),
      MIDAS(Named(new TSocketConnection(this), "MIDAS")),
      cdsSaveCondition(Named(new TClientDataSet(this), "cdsSaveCondition")),
      scLookUpData(Named(new TSocketConnection(this), "scLookUpData")) {
    MIDAS->SetSupportCallbacks(false);
    MIDAS->SetServerName("TessmarS.Class1");
    MIDAS->Bind(cdsSaveCondition);
    cdsSaveCondition->SetProviderName("pvdConSave");
    cdsSaveCondition->IndexDefs().Add("Index1", "NCONDITION;CREATOR;PROGRAMME");
    cdsSaveCondition->SetIndexName("Index1");
    DefineSchemeFields(cdsSaveCondition->FieldDefs());
    scLookUpData->SetServerName("PikvaloS.Class1");
    scLookUpData->SetServerGUID("{5E0A7C31-2F4B-4D8E-9A16-3C7B1E2D9F40}");
    scLookUpData->SetAddress("127.0.0.1");
    scLookUpData->SetSupportCallbacks(false);
}

TdmRadical::~TdmRadical() = default;

// ---- connecting ----

void TdmRadical::Attach(TSocketConnection* connection, const std::string& progId) {
    // A connection already open is left as it is; on a loopback address the server object is
    // created through automation from progId instead of opening the socket.
    if (connection->Connected()) return;
    if (IsLoopback(connection->Address()))
        connection->SetAppServer(CreateOleObject(progId));
    else
        connection->Open();
}

bool TdmRadical::ConnectServer() {
    std::string host;
    // The host and port come from the first entry of the two-dimensional server list; the port
    // stays 211 when the configuration gives none or a blank one.
    int port = 211;
    {
        const TVelmoraIniC config;
        const Variant& servers = config.ServerList();
        if (config.ErrorText().empty() && servers.IsArray() && servers.DimCount() == 2 && servers.Count(2) > 0) {
            host = Trim(servers.At(0, servers.LowBound(2)).AsString());
            const Variant& p = servers.At(1, servers.LowBound(2));
            if (!p.IsClear() && !Trim(p.AsString()).empty()) port = p.AsInt();
        }
    }
    // MIDAS is closed and reconfigured before any early return, so with no host, or without a
    // broker, it stays closed and false comes back before any connection attempt.
    MIDAS->Close();
    MIDAS->SetAddress(host);
    MIDAS->SetObjectBroker(nullptr);
    MIDAS->SetPort(port);
    if (host.empty() || !Brokers) return false;
    Attach(MIDAS, "TESSMARS.Class1");
    AppServer = MIDAS->AppServer();
    if (!AppServer.IsDispatch()) return false;

    // Every element travels as text, the flags as "True"/"False".
    Variant session = Variant::ArrayOf({Brokers->ProgramID, Brokers->UserID, Brokers->CompanyID,
                                        Brokers->DatabaseName, Variant(ConnectFlag).AsString(),
                                        Variant(Brokers->ProgramFlag).AsString()});
    const Variant answer = AppServer.Call("Connect", ByRef(session));
    // Only a numeric 0 counts as connected; any other answer still lets the server data load and
    // the datasets open, and the result reports the failure.
    const bool connected = answer.IsNumeric() && answer.AsInteger() == 0;
    // Server data is loaded before OpenMainData, which in TdmBase reads the main table and key
    // fields from it.
    Brokers->ServerData.SetText(AppServer.Call("SvrData").AsString());
    ConnectLookupServer();
    OpenMainData();
    OpenOtherDatasets();
    return connected;
}

void TdmRadical::ConnectLookupServer() {
    scLookUpData->Close();
    scLookUpData->SetAddress(MIDAS->Address());
    scLookUpData->SetPort(MIDAS->Port());
    scLookUpData->SetObjectBroker(nullptr);
    Attach(scLookUpData, "PikvaloS.Class1");
}

bool TdmRadical::OpenMainData() { return false; }

void TdmRadical::OpenOtherDatasets() { OpenClosedDataSets(nullptr); }

// Opens, in component order, every closed client dataset that has a provider name, except skip;
// datasets without a provider stay closed.
void TdmRadical::OpenClosedDataSets(const TDataSet* skip) {
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* dataSet = dynamic_cast<TClientDataSet*>(Components(i));
        if (dataSet && dataSet != skip && !dataSet->ProviderName().empty() && !dataSet->Active()) dataSet->Open();
    }
}

// Without an application server Today keeps its value; a failing server call falls back to the
// local date.
void TdmRadical::RefreshToday() {
    if (!AppServer.IsDispatch()) return;
    try {
        Today = AppServer.Call("WhatIs", "TODAY").AsString();
    } catch (const Exception&) {
        Today = LocalToday();
    }
}

// ---- audit ----

void TdmRadical::NewRecordHook() {}

// A negative FLAG means the record was already stamped since the last save, so nothing changes.
// Insert stamps company, creator, date and group and sets FLAG -1; edit stamps modifier and date
// and counts on: FLAG 5 becomes -6, and FLAG 999 becomes 0 through % 1000. Other states change
// nothing.
void TdmRadical::StampAudit(TDataSet* dataSet) {
    TField* flag = FlagField(dataSet);
    const long long value = FlagValue(flag);
    if (value < 0) return;
    auto set = [dataSet](const char* name, const std::string& text) {
        SetFieldValue(dataSet->FindField(name), text, false);
    };
    const std::string user = Brokers ? Brokers->UserID : std::string();
    if (dataSet->State() == TDataSetState::dsInsert) {
        set("COMPANY", Brokers ? Brokers->CompanyID : std::string());
        set("CREATOR", user);
        set("CREATE_DATE", Today);
        set("USR_GROUP", Brokers ? Brokers->UserGroup : std::string());
        SetFieldValue(flag, "-1", false);
    } else if (dataSet->State() == TDataSetState::dsEdit) {
        set("MODIFIER", user);
        set("MODI_DATE", Today);
        SetFieldValue(flag, std::to_string(-((value + 1) % 1000)), false);
    }
}

// Nested datasets of the current record are handled first, and a nested dataset with walkAll is
// walked from its last record back to its first; every level must have a FLAG field or
// EDatabaseError is raised.
void TdmRadical::NormaliseFlags(TDataSet* dataSet, bool walkAll) {
    TField* flag = FlagField(dataSet);
    for (TDataSet* nested : NestedDataSets(dataSet)) NormaliseFlags(nested, true);
    if (IsNested(dataSet) && walkAll) {
        THeldDataSetEvents held(dataSet);
        TDisabledControls disabled(dataSet);
        dataSet->Last();
        while (!dataSet->Bof()) {
            for (TDataSet* nested : NestedDataSets(dataSet)) NormaliseFlags(nested, true);
            FixFlag(dataSet, flag);
            dataSet->Prior();
        }
        return;
    }
    FixFlag(dataSet, flag);
}

// ApplyUpdates(0) allows no error and returns the error count, so true means none was reported; a
// server error is logged as "Class knlRadical-311" and rethrown.
bool TdmRadical::SaveData(TDataSet* dataSet) {
    NormaliseFlags(dataSet, true);
    if (Editing(dataSet)) dataSet->Post();
    auto* client = dynamic_cast<TClientDataSet*>(dataSet);
    if (!client) throw EDatabaseError(dataSet->Name() + ": only a client dataset sends its changes to the server");
    try {
        return client->ApplyUpdates(0) == 0;
    } catch (const Exception& e) {
        WriteAlertLog("Class knlRadical-311", e.Message(), "D");
        throw;
    }
}

bool TdmRadical::AuditFieldName(const std::string& name) {
    for (const AuditLabel& label : kAuditLabels)
        if (SameText(name, label.field)) return true;
    return false;
}

// A null dataset is ignored and audit fields the dataset lacks are skipped; the two date fields
// get DateTimeFieldGetText as their display handler, replacing any handler they had.
void TdmRadical::SetAuditLabels(TDataSet* dataSet) {
    if (!dataSet) return;
    TDisabledControls disabled(dataSet);
    for (const AuditLabel& label : kAuditLabels) {
        TField* field = dataSet->FindField(label.field);
        if (!field) continue;
        field->SetDisplayLabel(ReadLangMessage(TDesignType::dtClient, "TdmRadical", label.key, label.text));
        if (SameText(label.field, "CREATE_DATE") || SameText(label.field, "MODI_DATE"))
            field->OnGetText = [this](TField* sender, std::string& text, bool displayText) {
                DateTimeFieldGetText(sender, text, displayText);
            };
    }
}

// ---- conversion and messages ----

TCodeConverter* TdmRadical::Converter() const {
    return Owner() ? dynamic_cast<TCodeConverter*>(Owner()->FindComponent("QvConverter")) : nullptr;
}

std::string TdmRadical::ProgramToUI(const std::string& text) const {
    const TCodeConverter* converter = Converter();
    return converter ? converter->ProgramToUI(Variant(text)).AsString() : text;
}

std::string TdmRadical::UIToProgram(const std::string& text) const {
    const TCodeConverter* converter = Converter();
    return converter ? converter->UIToProgram(Variant(text)).AsString() : text;
}

// Abort runs even without a broker, so the caller's operation stops whether or not the message
// could be shown.
void TdmRadical::Reject(const std::string& code) const {
    if (Brokers) Brokers->ShowMessageByCode("E", code, {});
    Abort();
}
