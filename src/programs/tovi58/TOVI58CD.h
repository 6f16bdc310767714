#pragma once
// `TdmTOVI58`: the data module of the entry-property window. It holds the
// `AJSMB` records (one per expense-adjustment document type: which voucher
// type to make, how, the summary sources and where the two accounts come
// from), gives a new record its defaults and checks the codes the user types
// against the server's master data:
//
// | field        | check (table, kind, parameters)             | fills  | refused with |
// |--------------|---------------------------------------------|--------|--------------|
// | MB002        | CMSMQ, "22", [type, "K5", "", ""]           | MB002C | E/100007     |
// | MB003        | CMSMQ, "25", [type, "91", "1"]              | MB003C | E/100007     |
// | MB006, MB012 | ACTMA, "06", [account]                      | name   | E/100009     |
//
// An empty code clears its name. A refused code shows its message and raises
// the silent abort, so the field keeps its previous value. Typed account codes
// go through the account entry lookup (ACTMA, "68"; "69" with SYS056 "2").
//
// A record is identified by MB001 (always "K5" here) and MB002;
// CheckDuplicate tells whether a new record would repeat an existing one.
#include <string>

#include "src/data/SingleCD.h"

class TFloatField;
class TStringField;

class TdmTOVI58 : public TdmSingle {
    VELMORA_CLASS(TdmTOVI58)
public:
    explicit TdmTOVI58(TComponent* owner);
    ~TdmTOVI58() override;

    // ---- the fields of cdsMain, in declaration order (owned by the module) ----
    TStringField* const cdsMainMB002;
    TStringField* const cdsMainMB002C;
    TStringField* const cdsMainMB003;
    TStringField* const cdsMainMB003C;
    TStringField* const cdsMainMB048;
    TStringField* const cdsMainMB021;
    TStringField* const cdsMainMB018;
    TStringField* const cdsMainMB022;
    TStringField* const cdsMainMB019;
    TStringField* const cdsMainMB020;
    TStringField* const cdsMainMB034;
    TStringField* const cdsMainMB006;
    TStringField* const cdsMainMB006C;
    TStringField* const cdsMainMB035;
    TStringField* const cdsMainMB012;
    TStringField* const cdsMainMB012C;
    TStringField* const cdsMainMB001;
    // Audit and user-defined fields follow (hidden); see the .cpp for the list.

    // After the base defaults: MB001 "K5", MB048 "1", MB021 "Y", MB020 "1",
    // MB034 "1", MB035 "1".
    void NewRecordHook() override;

    // True when no record with the current MB001 and MB002 exists on the
    // server; otherwise shows E/000002 naming "<label of MB001>-<label of
    // MB002>" and gives false. The window runs it before a new record is posted.
    bool CheckDuplicate();

    // ---- published handlers ----
    void cdsMainMB002Validate(TField* sender);
    void cdsMainMB003Validate(TField* sender);
    void cdsMainMB006SetText(TField* sender, const std::string& text);
    void cdsMainMB012SetText(TField* sender, const std::string& text);
    void cdsMainMB006Validate(TField* sender);
    void cdsMainMB012Validate(TField* sender);

private:
    // MB003: the voucher type's name, or E/100007 (also when the lookup fails).
    // MB006/MB012: the account's name into `nameField`, or E/100009.
    void ValidateAccount(TField* sender, const char* nameField);
};
