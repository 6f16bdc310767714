#pragma once
// The user-settings store: small XML groups kept per company and user by the
// work center's counter ("GetUserDefine" and "SetUserDefine" through the
// broker's CallCounter). A group's document element has one child element per
// key whose text is "True" or "False":
//
// | group                 | key(s)                         | program slot       | default |
// |-----------------------|--------------------------------|--------------------|---------|
// | "InputSettings001"    | "IsFocusPageOne"               | all programs       | true    |
// | "InputSettings002"    | "IsKeepOnAdd"                  | all programs       | true    |
// | "InputSettings003"    | "IsColorManage"                | the program id     | false   |
// | "InputSettings004"    | "FastInputEnabled"             | the program id     | true    |
// | "NumberFieldsSetting" | QuantityFieldAutoZero, ...     | all programs, the  | true    |
// |                       | (TNumberFieldsSetting)         | whole group at "." |         |
//
// Reading never raises: a failing call, an answer that is not XML or a
// missing key gives the default. Writing returns the store's error text
// (empty on success) and raises nothing either.
#include <string>

class TBrokers;

// The program slot that stands for all programs of the user.
inline constexpr const char* kAllProgramsSlot = "********************";

struct TUserSettingFlag {
    const char* Group;
    const char* Key;
    bool ForAllPrograms;   // else stored under the program id
    bool Default;
};
inline constexpr TUserSettingFlag kFocusPageOne{"InputSettings001", "IsFocusPageOne", true, true};
inline constexpr TUserSettingFlag kKeepOnAdd{"InputSettings002", "IsKeepOnAdd", true, true};
inline constexpr TUserSettingFlag kColorManage{"InputSettings003", "IsColorManage", false, false};
inline constexpr TUserSettingFlag kFastInputEnabled{"InputSettings004", "FastInputEnabled", false, true};

// The group's text as the store answers for the broker's company, user and
// program; empty when nothing is stored or the call fails.
std::string GetUserDefine(TBrokers& brokers, const std::string& group);
// The store's answer to a write: empty on success, else its error text (also
// when the call itself fails).
std::string SetUserDefine(TBrokers& brokers, const std::string& programSlot, const std::string& path,
                          const std::string& value);

// The key's element of the group's document: true when its text is "True"
// (with `ignoreCase`, in any case); the default without one.
bool ReadUserSettingFlag(TBrokers& brokers, const std::string& group, const std::string& key, bool defaultValue,
                         bool ignoreCase);
bool ReadUserSettingFlag(TBrokers& brokers, const TUserSettingFlag& flag);
// Writes "True" or "False" at "<group>/<key>" in the flag's program slot.
std::string WriteUserSettingFlag(TBrokers& brokers, const TUserSettingFlag& flag, bool value);

// The number display settings ("NumberFieldsSetting").
struct TNumberFieldsSetting {
    bool QuantityFieldAutoZero = true;
    bool QuantityFieldThousand = true;
    bool MoneyFieldAutoZero = true;
    bool MoneyFieldThousand = true;

    bool operator==(const TNumberFieldsSetting&) const = default;
    // The group document as it is stored.
    std::string Text() const;
};
// Reads the group: a key's element sets its member (true for "True" in any
// case, false for any other text), a missing element gives true. False, and
// `setting` unchanged, when nothing is stored or the text cannot be read.
bool ReadNumberFieldsSetting(TBrokers& brokers, TNumberFieldsSetting& setting);
// Replaces the whole group (path "." in the all-programs slot).
std::string WriteNumberFieldsSetting(TBrokers& brokers, const TNumberFieldsSetting& setting);

// What the user chose in the options dialog, for the window that opened it:
// the input flags it applies at once and the number display settings.
struct TUserOptions {
    bool FocusPageOne = true;
    bool KeepOnAdd = true;
    bool ColorManage = false;
    TNumberFieldsSetting Numbers;

    bool operator==(const TUserOptions&) const = default;
};
