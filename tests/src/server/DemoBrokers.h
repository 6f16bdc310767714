#pragma once
// A broker owned by a test window and attached to the work center stand-in
// over an in-process application server with the demonstration data (SQLite
// files in a fresh folder), logged in as user DS of company DEMO for program
// TOVI58.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "services/appserver/AppServer.h"
#include "services/workcenter/WorkCenter.h"
#include "src/server/Brokers.h"
#include "tests/src/server/BrokersFakes.h"
#include "tests/support/TempDir.h"
#include "tests/support/vcl/TestForm.h"

class DemoBrokersTest : public ::testing::Test {
protected:
    // Writes the registry and `clientIni` as VelmoraC.ini, logs in and hands
    // the work center and the session to the broker.
    void Install(const std::string& clientIni) {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteBytes(dir.File("client/VelmoraC.ini"), clientIni);
        link.SetLogin({"DS", "DEMO", "DEMO", ""});
        brokers->WorkCenter = Variant(std::make_shared<TWorkCenter>(link, TWorkCenterOptions{}));
        brokers->UserID = "DS";
        brokers->CompanyID = "DEMO";
        brokers->DatabaseName = "DEMO";
        brokers->ProgramID = "TOVI58";
    }

    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv cache{"XDG_CACHE_HOME", dir.File("cache").c_str()};
    TServerLink link{[this](const TWorkCenterLogin&, const std::string&) {
        TServerSettings settings;
        settings.Kind = TStorageKind::SQLite;
        settings.DataFolder = dir.File("data");
        return Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TAppServer>(settings)));
    }};
    TFormPtr<TTestWindow> window = MakeForm<TTestWindow>("frmTest");
    TBrokers* brokers = new TBrokers(window.get());
};
