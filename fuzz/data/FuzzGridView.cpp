// Feeds arbitrary grid view files (".ugs") to a dataset shaped like the program's
// (texts, an integer, a float and a currency). Loading takes whatever the file
// holds and raises nothing. Round trip: the view the dataset has after loading,
// saved and loaded into a fresh dataset, gives every field the same position,
// display width and display format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "src/data/KnlBase.h"

namespace {

// A client installation of its own under the temporary folder.
struct TInstallation {
    std::string folder;
    TInstallation() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder = pattern + "/";
        std::ofstream(folder + "registry.ini") << "[Software\\QVN\\Velmora]\nClientPath=" << folder << "client\n";
        std::filesystem::create_directories(folder + "client/c_Data");
        std::ofstream(folder + "client/VelmoraC.ini") << "[CodePage]\nUICodePage=936\n";
        setenv("VELMORA_REGISTRY", (folder + "registry.ini").c_str(), 1);
    }
    ~TInstallation() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

std::unique_ptr<TClientDataSet> MainData() {
    auto data = std::make_unique<TClientDataSet>(nullptr);
    data->SetName("cdsMain");
    data->FieldDefs().Add("MB001", TFieldType::ftString, 4);
    data->FieldDefs().Add("MB002", TFieldType::ftString, 10);
    data->FieldDefs().Add("MB005", TFieldType::ftInteger);
    data->FieldDefs().Add("MB006", TFieldType::ftCurrency);
    data->FieldDefs().Add("MB007", TFieldType::ftFloat);
    data->FieldDefs().Add("MB019", TFieldType::ftMemo);
    data->CreateDataSet();
    return data;
}

std::string Format(const TField* field) {
    const auto* numeric = dynamic_cast<const TNumericField*>(field);
    return numeric ? numeric->DisplayFormat() : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static TInstallation installation;
    const std::string user = installation.folder + "client/c_Data/DS/";
    std::filesystem::remove_all(user);
    std::ofstream(installation.folder + "client/c_Data/TOVI58C.ugs", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));

    auto loaded = MainData();
    LoadGridView("DS", "TOVI58C", loaded.get());
    SaveGridView("DS", "TOVI58C", loaded.get());
    auto again = MainData();
    LoadGridView("DS", "TOVI58C", again.get());
    for (int i = 0; i < loaded->FieldCount(); ++i) {
        const TField* a = loaded->Fields(i);
        const TField* b = again->Fields(i);
        if (a->FieldName() != b->FieldName() || a->DisplayWidth() != b->DisplayWidth() || Format(a) != Format(b))
            __builtin_trap();
    }
    return 0;
}
