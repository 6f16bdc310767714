#pragma once
// The fixture of the program window tests: a private registry, client folder
// and data folder (the in-process application server makes a fresh SQLite
// demonstration database there), the work center's services registered, and
// windows logged in as DS of the demonstration company DEMO the way the host
// controller opens them.
//
// Client configuration: interface code page as given (936 unless a test
// writes another), the loopback server, help under <dir>/help and grid views
// under <dir>/views.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/core/Automation.h"
#include "services/workcenter/ServerLink.h"
#include "services/workcenter/WorkCenterServices.h"
#include "src/forms/RadicalCF.h"
#include "tests/support/TempDir.h"

class SessionTest : public ::testing::Test {
protected:
    TempDir dir;
    ScopedEnv registry{"VELMORA_REGISTRY", dir.File("registry.ini").c_str()};
    ScopedEnv data{"VELMORA_DATA_DIR", dir.File("data").c_str()};
    ScopedEnv cache{"XDG_CACHE_HOME", dir.File("cache").c_str()};
    ScopedEnv lcAll{"LC_ALL", "zh_CN.UTF-8"};
    ScopedEnv user{"VELMORA_USER", nullptr};
    ScopedEnv company{"VELMORA_COMPANY", nullptr};
    ScopedEnv database{"VELMORA_DATABASE", nullptr};

    // Writes the registry and the client configuration and registers the
    // work center's services with `options`.
    void StartSession(const TWorkCenterOptions& options = {}) {
        WriteBytes(dir.File("registry.ini"), "[Software\\QVN\\Velmora]\nClientPath=" + dir.File("client") + "\n");
        WriteClientIni("936");
        RegisterWorkCenterServices(options);
        WorkCenterLink().SetLogin({});
    }

    void WriteClientIni(const std::string& uiCodePage) {
        WriteBytes(dir.File("client/VelmoraC.ini"),
                   "[CodePage]\nUICodePage=" + uiCodePage +
                       "\n[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n"
                       "[Help]\nFolder=" + dir.File("help") + "\n"
                       "[Client Components]\nGridViewDataPath=" + dir.File("views") + "\n");
    }

    // Runs SQL statements on the demonstration company's SQLite database
    // (which the first window of a test creates).
    void ExecuteSql(const std::string& statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.File("data/DEMO.db").c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // Hands the window a work center logged in as DS of DEMO and opens the
    // program with the session parameter array; true when it opened.
    static bool OpenHosted(TfrmRadical& window, const Variant& params) {
        Variant workCenter = CreateOleObject("KestrinWorkCenter.Manager");
        workCenter.Set("UserID", Variant("DS"));
        workCenter.Set("CompanyID", Variant("DEMO"));
        workCenter.Set("DatabaseName", Variant("DEMO"));
        window.Brokers()->WorkCenter = workCenter;
        return window.OpenProgram(params);
    }
};
