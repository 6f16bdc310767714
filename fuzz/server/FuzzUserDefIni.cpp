// Feeds "UserDef.ini" files and default-format changes to the format-defaults
// store. The input is the file's text, then (each after a NUL) a document type,
// a record key and a format name. The file is read whatever it holds; when the
// three parts are there, the name is stored as the default of the type and key.
// Texts are valid UTF-8 for the write (as everywhere inside the program).
// Oracles: reading it back gives the stored name (trimmed, line breaks as
// blanks, as the file keeps values), or "<New>" when "<New>" was stored, and
// every other default that was there before keeps its name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/support/Installation.h"
#include "fuzz/support/Parts.h"
#include "platform/core/Exception.h"
#include "platform/core/Strings.h"
#include "src/server/UserDefINI.h"

namespace {

std::string StoredName(const std::string& name) {
    std::string stored = Trim(name);
    for (char& c : stored)
        if (c == '\n' || c == '\r') c = ' ';
    return Trim(stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TFuzzInstallation installation;
    const std::vector<std::string> parts = SplitAtNul(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const std::string file = installation.folder + "client/UserDef.ini";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << parts[0];

    const TUserDefIni before;
    for (const std::string& entry : before.Entries)
        if (entry.find('=') == std::string::npos) __builtin_trap();
    if (parts.size() < 4) return 0;
    const std::string &type = parts[1], &key = parts[2], &name = parts[3];
    // Texts are UTF-8 inside the program; a file holding other bytes is read as
    // one an older tool wrote (GB18030), so such writes are out of the game.
    if (!IsValidUtf8(parts[0]) || !IsValidUtf8(type) || !IsValidUtf8(key) || !IsValidUtf8(name)) return 0;

    TUserDefIni store;
    store.SetFormatName(type, key, name);
    const TUserDefIni after;
    const bool removed = UpperCase(name) == "<NEW>";
    if (after.GetFormatName(type, key) != (removed ? std::string("<New>") : StoredName(name))) __builtin_trap();

    // Every other default keeps its name.
    const std::string changed = TUserDefIni::EntryKey(type, key);
    for (const std::string& entry : before.Entries) {
        const std::string entryKey = entry.substr(0, entry.find('='));
        if (SameText(Trim(entryKey), Trim(changed))) continue;
        bool kept = false;
        for (const std::string& other : after.Entries) kept = kept || other == entry;
        if (!kept) __builtin_trap();
    }
    return 0;
}
