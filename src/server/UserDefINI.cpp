/*
 * Reads and writes the local table of default format names kept in one INI section. Reload copies
 * the section into Entries as "key=value" strings, GetFormatName searches that copy, and
 * SetFormatName writes through the INI file and then reloads. DeleteFormatName writes through
 * without reloading, so Entries keep the old line until the next Reload. EntryKey builds the same
 * escaped key for all three operations.
 */
#include "src/server/UserDefINI.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/IniFile.h"
#include "platform/core/Strings.h"
#include "src/lib/LibStrs.h"
#include "src/server/VelmoraINI.h"

namespace {

constexpr const char* kSection = "VoucherFormatDef";
constexpr const char* kNoDefault = "<New>";

}  // namespace

TUserDefIni::TUserDefIni() { Reload(); }

std::string TUserDefIni::EntryKey(const std::string& documentType, const std::string& recordKey) {
    // Escaping "=" first keeps the key from splitting at the key/value separator. The loop then
    // escapes single characters: a key " A" becomes "$20$A", and a one-character key counts as
    // both first and last.
    const std::string key = ReplaceAll(documentType + "_" + recordKey, "=", "$EQUAL$", false);
    // What a line of the file cannot hold as a key is written "$" hex "$": a
    // line break anywhere, blanks and control characters at either end (the
    // file trims them), ";" or "[" first (a comment, a section header).
    std::string escaped;
    for (size_t i = 0; i < key.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        const bool end = i == 0 || i + 1 == key.size();
        if (c == '\n' || (end && c <= ' ') || (i == 0 && (c == ';' || c == '['))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "$%02X$", c);
            escaped += hex;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

void TUserDefIni::Reload() {
    Entries.clear();
    std::string folder = TVelmoraIniC().InstallPath();
    if (folder.empty() || folder.back() != '/') folder += '/';
    FilePath = folder + "UserDef.ini";
    // With no file, Entries stays empty and every lookup gives "<New>".
    if (!std::filesystem::exists(FilePath)) return;
    const TIniFile ini(FilePath);
    for (const std::string& key : ini.ReadSection(kSection)) Entries.push_back(key + "=" + ini.ReadString(kSection, key, ""));
}

std::string TUserDefIni::GetFormatName(const std::string& documentType, const std::string& recordKey) const {
    const std::string key = EntryKey(documentType, recordKey);
    for (const std::string& entry : Entries) {
        const size_t equal = entry.find('=');
        // The key part ends at the first "=", which EntryKey never leaves inside a key, and it is
        // compared without regard to case.
        if (SameText(std::string_view(entry).substr(0, equal), key)) return entry.substr(equal + 1);
    }
    return kNoDefault;
}

void TUserDefIni::SetFormatName(const std::string& documentType, const std::string& recordKey,
                                const std::string& formatName) {
    TIniFile ini(FilePath);
    if (UpperCase(formatName) != "<NEW>")
        ini.WriteString(kSection, EntryKey(documentType, recordKey), formatName);
    else
        ini.DeleteKey(kSection, EntryKey(documentType, recordKey));
    Reload();
}

void TUserDefIni::DeleteFormatName(const std::string& documentType, const std::string& recordKey) {
    TIniFile(FilePath).DeleteKey(kSection, EntryKey(documentType, recordKey));
}
