// The data module's costs as ratios against the layers below it, in one run:
//  - opening the main dataset of 100,000 AJSMB records through TdmBase
//    (connect, SvrData, the lookup server, cdsMain in packets of MAX_RECORD,
//    the record count, the colour and scheme datasets) to its first row,
//    against a client dataset opening the same provider's first packet on an
//    already connected in-process server over SQLite;
//  - the display text of 1,000,000 money fields through the money display
//    handler (currency decimals looked up per record, rounded, thousands
//    separated), against formatting the same values with snprintf("%.2f").
//   data_bench [records]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/EntryRecords.h"
#include "bench/Timing.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Form.h"
#include "services/appserver/AppServer.h"
#include "services/appserver/LookupServer.h"
#include "src/data/BaseCD.h"
#include "src/server/Brokers.h"

namespace {

// The median time of several runs, so that one disturbed run does not decide.
double Median(int runs, const std::function<void()>& f) {
    return MedianOf(runs, [&f] { return Seconds(f); });
}

constexpr const char* kDatabase = "BENCH";

// The counter's answer to the currency master query: every code has 2 money decimals.
class TCurrencyCounter : public AutoObject {
public:
    TCurrencyCounter() : AutoObject("Counter") {
        Method("GETCOUNTER", [](OleArgs& a) {
            const Variant code = a[1][4][0];
            return Variant::ArrayOf({Variant::ArrayOf({code, 4, 2, 4, 2})});
        });
    }
};

void SetSession(TBrokers* brokers) {
    brokers->UserID = "DS";
    brokers->CompanyID = "DEMO";
    brokers->DatabaseName = kDatabase;
    brokers->ProgramID = "TOVI58";
}

}  // namespace

int main(int argc, char** argv) {
    const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("velmora-data-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "client");
    {
        std::FILE* registry = std::fopen((dir / "registry.ini").c_str(), "w");
        std::fprintf(registry, "[Software\\QVN\\Velmora]\nClientPath=%s\n", (dir / "client").c_str());
        std::fclose(registry);
        std::FILE* config = std::fopen((dir / "client" / "VelmoraC.ini").c_str(), "w");
        std::fprintf(config, "[Server Information]\nComputerName=127.0.0.1\nServerPort=211\n");
        std::fclose(config);
    }
    setenv("VELMORA_REGISTRY", (dir / "registry.ini").c_str(), 1);

    TServerSettings settings;
    settings.DataFolder = (dir / "data").string();
    FillEntries(*OpenCompanyDatabase(settings, kDatabase), records);
    RegisterOleClass("TessmarS.Class1", [settings] { return std::make_shared<TAppServer>(settings); });
    RegisterOleClass("PikvaloS.Class1", [] { return std::make_shared<TLookupServer>(); });

    // Baseline: the dataset layer's first packet on a connected server.
    Variant server = CreateOleObject("TessmarS.Class1");
    Variant session = Variant::ArrayOf({"TOVI58", "DS", "DEMO", kDatabase, "True", "False"});
    server.Call("Connect", ByRef(session));
    std::string firstRow;
    const double layer = Median(5, [&] {
        TClientDataSet cds(nullptr);
        cds.SetRemoteServer(server);
        cds.SetProviderName("pvdMain");
        cds.SetPacketRecords(40);
        cds.SetFetchOnDemand(false);
        cds.Open();
        firstRow = cds.FieldByName("MB002")->AsString();
    });

    int loaded = 0, count = 0;
    const double module = Median(5, [&] {
        TFormPtr<TForm> window(NewForm<TForm>(nullptr));
        auto* brokers = new TBrokers(window.get());
        SetSession(brokers);
        auto* dm = NewDataModule<TdmBase>(window.get());
        dm->Brokers = brokers;
        dm->cdsMain->SetProviderName("pvdMain");
        if (!dm->ConnectServer()) std::fprintf(stderr, "the data module did not connect\n");
        loaded = dm->cdsMain->RecordCount();
        count = dm->RecCount;
        firstRow = dm->cdsMain->FieldByName("MB002")->AsString();
    });
    std::printf("Opening %d AJSMB records to the first row (SQLite, in-process), median of 5:\n", records);
    std::printf("  client dataset, first packet   %8.2f ms\n", layer * 1000);
    std::printf("  data module, connect and open  %8.2f ms  (%d loaded of %d, first %s)\n", module * 1000, loaded,
                count, firstRow.c_str());
    std::printf("  ratio                          %8.2f  (aim: at most 3)\n\n", module / layer);

    // Money display.
    constexpr int kRows = 1000, kCalls = 1000000;
    TFormPtr<TForm> window(NewForm<TForm>(nullptr));
    auto* brokers = new TBrokers(window.get());
    SetSession(brokers);
    brokers->Counter = Variant(std::static_pointer_cast<IDispatch>(std::make_shared<TCurrencyCounter>()));
    auto* dm = NewDataModule<TdmBase>(window.get());
    dm->Brokers = brokers;
    auto* money = new TClientDataSet(dm);
    money->SetName("cdsMoney");
    money->FieldDefs().Add("CUR", TFieldType::ftString, 4);
    money->FieldDefs().Add("AMT", TFieldType::ftFloat);
    money->CreateDataSet();
    std::vector<double> values;
    for (int i = 0; i < kRows; ++i) {
        values.push_back(i * 1234.567 + 0.005);
        money->Append();
        money->FieldByName("CUR")->SetAsString(i % 3 ? "RMB" : "USD");
        money->FieldByName("AMT")->SetAsFloat(values.back());
        money->Post();
    }
    dm->CurrencyFieldMap.Add("CUR||cdtMoney=cdsMoney:AMT");
    dm->ApplyAllCurrencyFormats();
    TField* amount = money->FieldByName("AMT");
    size_t bytes = 0;
    const double handler = Median(3, [&] {
        for (int i = 0; i < kCalls; ++i) {
            money->SetDisplayPosition(i % kRows);
            bytes += amount->DisplayText().size();
        }
        money->SetDisplayPosition(-1);
    });
    const double plain = Median(3, [&] {
        char text[64];
        for (int i = 0; i < kCalls; ++i) bytes += static_cast<size_t>(std::snprintf(text, sizeof text, "%.2f", values[i % kRows]));
    });
    std::printf("Display text of %d money fields, median of 3:\n", kCalls);
    std::printf("  snprintf(\"%%.2f\")                %8.2f ms\n", plain * 1000);
    std::printf("  money display handler          %8.2f ms\n", handler * 1000);
    std::printf("  ratio                          %8.2f  (%zu bytes)\n", handler / plain, bytes);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
