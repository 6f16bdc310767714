#pragma once
// A data module under test: owned by a program window that answers the data
// module's questions (required check, edit state, record rights), with a
// broker over recording stand-ins of the work center's services, and an
// installation folder whose client configuration points at the loopback
// server. `TRecordingServer` stands in for the application server: it logs
// every call in order and serves named in-memory providers.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Automation.h"
#include "platform/db/MemoryProvider.h"
#include "src/data/BaseCD.h"
#include "src/data/SingleCD.h"
#include "src/server/Brokers.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"

class TDataWindow : public TTestWindow, public IDataModuleWindow, public ISingleDataModuleWindow {
public:
    using TTestWindow::TTestWindow;

    bool CheckRequired(TDataSet*) override {
        ++RequiredChecks;
        return RequiredAnswer;
    }
    void UpdateRecordRights(TDataSet*) override {
        ++RightsUpdates;
        if (RightsFail) throw Exception("rights cannot be read");
    }
    uint8_t EditState() const override { return Edit; }

    // The single-table window's side: colour and layout calls are logged in
    // Calls ("TakeRecordColours" with the colour row's NH001).
    bool ColorManageOn() const override { return ColorManage; }
    void RefreshColorData(bool added) override { Calls.push_back(added ? "RefreshColorData added" : "RefreshColorData"); }
    void ClearRecordColours() override { Calls.push_back("ClearRecordColours"); }
    void TakeRecordColours(TDataSet* colorData) override;
    void ApplyFieldDefaults() override;
    bool BrowseRecordSelected() const override { return Selected; }
    void RefreshBrowseLayout() override { Calls.push_back("RefreshBrowseLayout"); }
    bool SortAllowed() const override { return AllowSort; }
    bool HoldsHostCondition() const override { return HostCondition; }
    std::string ProfileFolder() const override { return Profile; }

    bool RequiredAnswer = true;
    bool RightsFail = false;
    uint8_t Edit = 0;
    int RequiredChecks = 0;
    int RightsUpdates = 0;
    bool ColorManage = false;
    bool Selected = false;
    bool AllowSort = true;
    bool HostCondition = false;
    std::string Profile;
    // Field name and text the user's settings give a new record.
    std::map<std::string, std::string> FieldDefaults;
    std::vector<std::string> Calls;
};

class TRecordingServer : public AutoObject {
public:
    TRecordingServer();
    // Calls in order: the member name, for provider calls followed by a blank
    // and the provider's name ("GetRecords pvdMain").
    std::vector<std::string> Log;
    void AddProvider(const std::string& name, std::shared_ptr<TMemoryProvider> provider);
    TMemoryProvider& Provider(const std::string& name) { return *providers_.at(name); }
    Variant AsVariant() { return Variant(std::static_pointer_cast<IDispatch>(shared_from_this())); }

    int ConnectResult = 0;
    Variant ConnectArgs;
    std::string ServerData = "M11_TABLE=AJSMB\r\nM11_KEY=MB001,MB002\r\nMAX_RECORD=100\r\n";
    Variant Today = "20240305";   // Empty: WhatIs("TODAY") fails
    int RecCount = 0;
    bool FailApply = false;       // ApplyUpdates raises
    std::string FailingProvider;  // GetRecords of this provider raises
    Variant BaseLimited;          // the answer of GetBaseLimitedRecs; Empty: it fails
    OleArgs BaseLimitedArgs;

private:
    std::map<std::string, std::shared_ptr<TMemoryProvider>, LessText> providers_;
};

class DataModuleTest : public ::testing::Test {
protected:
    using TModuleMaker = TdmBase* (*)(TComponent* owner);
    // The module under test is made by `make` (a plain TdmBase by default).
    explicit DataModuleTest(TModuleMaker make = [](TComponent* owner) { return NewDataModule<TdmBase>(owner); });
    ~DataModuleTest() override;

    // VelmoraC.ini of the installation, after "[Server Information]".
    void ServerConfig(const std::string& lines);
    // Fields of the main table of the recording server's "pvdMain".
    static TFieldDefs MainFields();
    // Serves "pvdMain" with rows of MainFields (MB001, MB002, MB019, FLAG, QTY,
    // CUR, AMT; the audit fields empty) and registers the server as
    // "TessmarS.Class1" and the lookup server as "PikvaloS.Class1".
    void ServeMain(const std::vector<std::vector<Variant>>& rows);
    // The codes (kind/code) the broker showed, in order.
    std::vector<std::string> MessageCodes() const;

    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};
    TFormPtr<TDataWindow> window = MakeForm<TDataWindow>("frmTest");
    TBrokers* brokers = new TBrokers(window.get());
    std::shared_ptr<TFakeService> workCenter = std::make_shared<TFakeService>("KestrinWorkCenter.Manager");
    std::shared_ptr<TFakeService> validator = std::make_shared<TFakeService>("Validator");
    std::shared_ptr<TFakeService> pikvalo = std::make_shared<TFakeService>("Pikvalo");
    std::shared_ptr<TFakeService> counter = std::make_shared<TFakeService>("Counter");
    std::shared_ptr<TRecordingServer> server = std::make_shared<TRecordingServer>();
    TdmBase* dm = nullptr;
};
