#pragma once
// `TUserDefIni`: the local format-defaults file "UserDef.ini" in the client
// installation folder: the default print format of each document type and
// record key on this machine. Section "VoucherFormatDef"; each key is the
// document type, "_" and the record key with every "=" written "$EQUAL$", and
// what a key line cannot hold written "$" two hex digits "$" (a line break; a
// blank or control character first or last; ";" or "[" first); the value is the
// format's name. "<New>" stands for no default.
//
// Each use creates one object, calls one operation and lets it go: the file
// is read afresh every time. Writes replace the file as a whole (a temporary
// file renamed over it), so a crash never leaves half a file; a write that
// fails raises EFileError and leaves the file as it was.
#include <string>
#include <vector>

class TUserDefIni {
public:
    // Entries read from the file (Reload).
    TUserDefIni();

    // Members, in order.
    std::string FilePath;               // <InstallPath>/UserDef.ini
    std::vector<std::string> Entries;   // "key=value", one per key of the section, in file order

    // Refills Entries from the file; a missing file gives none.
    void Reload();
    // The format name for the type and key (type compared without regard to
    // case), or "<New>".
    std::string GetFormatName(const std::string& documentType, const std::string& recordKey) const;
    // Stores the name as the default, or removes the default when the name is
    // "<New>" (any case); then Reload.
    void SetFormatName(const std::string& documentType, const std::string& recordKey, const std::string& formatName);
    void DeleteFormatName(const std::string& documentType, const std::string& recordKey);

    // The key of an entry: type, "_" and the record key, escaped.
    static std::string EntryKey(const std::string& documentType, const std::string& recordKey);
};
