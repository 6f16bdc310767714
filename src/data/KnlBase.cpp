/*
 * Implements the shared dataset helpers declared in the header. DeleteWithDetails and the local
 * DeleteRecordAndDetails call each other, so each level of nesting loses its child records before
 * its own record goes. OpenWithRequest and the fetch helpers reach the server only through
 * provider requests and packets of client datasets. The grid view helpers share GridViewFolder,
 * UserFolder and SectionName, so saving and loading agree on file and section names.
 */
#include "src/data/KnlBase.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>

#include "platform/core/IniFile.h"
#include "platform/core/Strings.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "src/data/KnlRadical.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/server/VelmoraINI.h"

namespace {

// A client dataset filled through a dataset field is a nested detail; any other dataset counts as
// a top-level one.
bool IsNested(const TDataSet* dataSet) {
    const auto* client = dynamic_cast<const TClientDataSet*>(dataSet);
    return client && client->DataSetField();
}

// Every nested dataset of the current record is emptied whole (walkAll true), and only then is the
// record itself deleted.
void DeleteRecordAndDetails(TDataSet* dataSet, bool holdEvents) {
    for (int i = 0; i < dataSet->FieldCount(); ++i)
        if (auto* field = dynamic_cast<TDataSetField*>(dataSet->Fields(i)); field && field->NestedDataSet())
            DeleteWithDetails(field->NestedDataSet(), true, holdEvents);
    dataSet->Delete();
}

// Appends a closing "/" when it is missing; an empty folder becomes "/".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// For "cdsBody2" and body number 1 the section is "cdsBody2_1"; "cdsMain" with the same number, or
// any name with -1, keeps the bare name.
std::string SectionName(const TDataSet* dataSet, int bodyNumber) {
    if (bodyNumber >= 0 && UpperCase(dataSet->Name()).find("CDSBODY") != std::string::npos)
        return dataSet->Name() + "_" + std::to_string(bodyNumber);
    return dataSet->Name();
}

std::string UserFolder(const std::string& userId) {
    return userId.empty() ? GridViewFolder() : GridViewFolder() + userId + "/";
}

}  // namespace

void OpenWithRequest(TClientDataSet* dataSet, const std::string& condition, const std::string& order) {
    // Closing first makes the following Open fetch anew with the new request.
    dataSet->Close();
    const std::string where = SameText(condition, "All") ? std::string() : condition;
    THourGlass hourGlass;
    try {
        dataSet->DataRequest(Variant::ArrayOf({where, order}));
        dataSet->Open();
    } catch (const Exception& e) {
        WriteAlertLog("knlBase-103", e.Message(), "D");
    }
}

void FetchNextOnScroll(TDataSet* dataSet, TDataSource* dataSource) {
    auto* client = dynamic_cast<TClientDataSet*>(dataSet);
    // Only a browsing client dataset at its end fetches; in edit or insert state, or before the
    // end, nothing happens.
    if (!client || !client->Eof() || client->State() != TDataSetState::dsBrowse) return;
    TDisabledControls disabled(client);
    THeldEvents quiet(dataSource, {"OnDataChange"});
    client->GetNextPacket();
}

void GoLastOrFetch(TClientDataSet* dataSet) {
    // Last sets Eof, so a first call moves to the last loaded record and a second call fetches the
    // next packet.
    if (dataSet->Eof())
        dataSet->GetNextPacket();
    else
        dataSet->Last();
}

bool DeleteWithDetails(TDataSet* dataSet, bool walkAll, bool holdEvents) {
    // The events are held only when asked; the optional guard restores them when the function is
    // left, also by an error.
    std::optional<THeldEvents> held;
    if (holdEvents) held.emplace(dataSet, DeleteAndScrollEventNames());
    if (IsNested(dataSet) && walkAll) {
        TDisabledControls disabled(dataSet);
        dataSet->Last();
        // Deletes from the end until the dataset is empty, going back to the last record after
        // each delete.
        while (!dataSet->IsEmpty()) {
            DeleteRecordAndDetails(dataSet, holdEvents);
            dataSet->Last();
        }
        return true;
    }
    DeleteRecordAndDetails(dataSet, holdEvents);
    return true;
}

bool FindEmptyRequired(const TDataSet* dataSet, const std::string& requiredFields, TField*& field) {
    field = nullptr;
    for (const std::string& entry : SplitString(requiredFields, ';')) {
        std::string names = entry;
        const std::string dataSetName = Trim(CutToken(names, ":"));
        if (!SameText(dataSetName, dataSet->Name())) continue;
        for (const std::string& name : SplitString(names, ',')) {
            TField* candidate = dataSet->FindField(Trim(name));
            if (candidate && !candidate->ReadOnly() && candidate->Visible() &&
                candidate->FieldKind() == TFieldKind::fkData && Trim(candidate->Text()).empty()) {
                field = candidate;
                return true;
            }
        }
        return false;
    }
    return false;
}

// Starts from the installation folder's "c_Data/", which the INI key overrides only when the
// client configuration names an INI file.
std::string GridViewFolder() {
    const TVelmoraIniC config;
    std::string folder = config.InstallPath() + "c_Data/";
    if (!config.IniFileName().empty()) {
        const TIniFile ini(config.IniFileName());
        folder = ini.ReadString("Client Components", "GridViewDataPath", folder);
    }
    // Folders written for the suite's other platform use "\".
    for (char& c : folder)
        if (c == '\\') c = '/';
    return WithSlash(folder);
}

void SaveGridView(const std::string& userId, const std::string& baseName, TDataSet* dataSet, int bodyNumber) {
    if (!dataSet || dataSet->Name().empty()) return;
    const std::string folder = UserFolder(userId);
    std::error_code ec;
    // With an error code, create_directories reports instead of throwing; an existing folder is no
    // error.
    std::filesystem::create_directories(folder, ec);
    if (ec) throw EFileError("Cannot create the folder " + folder + ": " + ec.message());
    std::vector<std::pair<std::string, std::string>> keys;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        const TField* field = dataSet->Fields(i);
        // A numeric field at index 2 with width 12 and format "#,0.00" is written as
        // "2;12;#,0.00".
        std::string value = std::to_string(i) + ";" + std::to_string(field->DisplayWidth());
        if (const auto* numeric = dynamic_cast<const TNumericField*>(field))
            value += ";" + numeric->DisplayFormat();
        keys.emplace_back(field->FieldName(), std::move(value));
    }
    TIniFile(folder + baseName + ".ugs").WriteSection(SectionName(dataSet, bodyNumber), keys);
}

void LoadGridView(const std::string& userId, const std::string& baseName, TDataSet* dataSet, int bodyNumber) {
    if (!dataSet || dataSet->Name().empty()) return;
    const std::string fileName = baseName + ".ugs";
    std::string path = UserFolder(userId) + fileName;
    // The shared file is used only when the user's own file does not exist.
    if (!std::filesystem::exists(path)) path = GridViewFolder() + fileName;
    const TIniFile ini(path);
    const std::string section = SectionName(dataSet, bodyNumber);
    for (const std::string& key : ini.ReadSection(section)) {
        const std::string value = ini.ReadString(section, key, "");
        TField* field = dataSet->FindField(key);
        if (value.empty() || !field) continue;
        try {
            // Both numbers are read before any setter runs, so a bad position or width leaves the
            // field untouched.
            const int position = static_cast<int>(StrToInt(GetField(value, ";", 1)));
            const int width = static_cast<int>(StrToInt(GetField(value, ";", 2)));
            field->SetDisplayWidth(width);
            if (auto* numeric = dynamic_cast<TNumericField*>(field)) {
                std::string rest = value;
                // Cutting only the first two items keeps any ";" inside the format:
                // "2;12;#,0.00;-#,0.00" leaves "#,0.00;-#,0.00".
                CutToken(rest, ";");
                CutToken(rest, ";");
                if (!Trim(rest).empty()) numeric->SetDisplayFormat(Trim(rest));
            }
            field->SetIndex(position);
        } catch (const Exception&) {
            // A bad value leaves that field as it is.
        }
    }
}

void ShowFileProperties(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    std::string text = "文件: " + file.filename().string() + "\n位置: " + file.parent_path().string();
    // Size and time are added only when their query succeeds; a missing file shows its name and
    // folder alone.
    const auto size = fs::file_size(file, ec);
    if (!ec) text += "\n大小: " + std::to_string(size) + " 字节";
    const auto changed = fs::last_write_time(file, ec);
    if (!ec) {
        // Moves the file clock's time onto the system clock by the difference between the two
        // clocks' current times, as to_time_t needs.
        const auto system = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            changed - fs::file_time_type::clock::now() + std::chrono::system_clock::now());
        const std::time_t t = std::chrono::system_clock::to_time_t(system);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", std::localtime(&t));
        text += std::string("\n修改时间: ") + stamp;
    }
    MessageDlg(text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}
