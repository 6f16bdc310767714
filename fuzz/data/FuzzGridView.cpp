// Feeds arbitrary grid view files (".ugs") to a dataset shaped like the program's
// (texts, an integer, a float and a currency). Loading takes whatever the file
// holds and raises nothing. Round trip: the view the dataset has after loading,
// saved and loaded into a fresh dataset, gives every field the same position,
// display width and display format (a line break inside a format, which only a
// hand-made file can hold, is kept as a blank, as the file keeps values).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/support/Installation.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/Field.h"
#include "src/data/KnlBase.h"

namespace {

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
    std::string format = numeric ? numeric->DisplayFormat() : std::string();
    for (char& c : format)
        if (c == '\r' || c == '\n') c = ' ';
    return format;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static TFuzzInstallation installation;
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
