/*
 * Talks to the counter's user-settings store through the broker and reads or writes its flag
 * groups. GetUserDefine and SetUserDefine are the only calls to the counter. They turn failures
 * into an empty text or an error text, so callers see no exceptions. Reads go through GroupRoot,
 * which parses the stored group and hands its document element to the flag readers. Writes build a
 * path and either a "True"/"False" text or the whole group's text.
 */
#include "src/server/UserSettings.h"

#include "platform/core/Strings.h"
#include "src/data/KnlXML.h"
#include "src/server/Brokers.h"

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// The group's document element (which keeps its document), or the null node
// when nothing readable is stored.
TXmlNode GroupRoot(TBrokers& brokers, const std::string& group) {
    const std::string text = GetUserDefine(brokers, group);
    // Blank or missing text gives the null node, so callers fall back to defaults without parsing.
    if (Trim(text).empty()) return {};
    return LoadXMLText(text).DocumentElement();
}

}  // namespace

std::string GetUserDefine(TBrokers& brokers, const std::string& group) {
    try {
        const Variant answer = brokers.CallCounter(
            "GetUserDefine", Variant::ArrayOf({brokers.CompanyID, brokers.UserID, brokers.ProgramID, group}));
        // A clear or array answer means nothing usable is stored, and it counts as empty.
        return answer.IsClear() || answer.IsArray() ? std::string() : answer.AsString();
    } catch (const Exception&) {
        return {};
    }
}

std::string SetUserDefine(TBrokers& brokers, const std::string& programSlot, const std::string& path,
                          const std::string& value) {
    try {
        const Variant answer = brokers.CallCounter(
            "SetUserDefine", Variant::ArrayOf({brokers.CompanyID, brokers.UserID, programSlot, path, value}));
        return answer.IsClear() ? std::string() : answer.AsString();
    } catch (const Exception& e) {
        return e.Message();
    }
}

bool ReadUserSettingFlag(TBrokers& brokers, const std::string& group, const std::string& key, bool defaultValue,
                         bool ignoreCase) {
    const TXmlNode element = GroupRoot(brokers, group).ChildElement(key);
    if (!element) return defaultValue;
    const std::string text = element.Text();
    // Without ignoreCase only an exact "True" is true, so "true" gives false; the flag overload
    // always passes false.
    return ignoreCase ? SameText(text, "True") : text == "True";
}

bool ReadUserSettingFlag(TBrokers& brokers, const TUserSettingFlag& flag) {
    return ReadUserSettingFlag(brokers, flag.Group, flag.Key, flag.Default, false);
}

std::string WriteUserSettingFlag(TBrokers& brokers, const TUserSettingFlag& flag, bool value) {
    // For example, kColorManage writes "True" at "InputSettings003/IsColorManage" under the
    // program id, while kKeepOnAdd writes under the all-programs slot.
    return SetUserDefine(brokers, flag.ForAllPrograms ? kAllProgramsSlot : brokers.ProgramID,
                         std::string(flag.Group) + "/" + flag.Key, BoolText(value));
}

std::string TNumberFieldsSetting::Text() const {
    return std::string("<NumberFieldsSetting Enabled=\"True\">  <QuantityFieldAutoZero>") +
           BoolText(QuantityFieldAutoZero) + "</QuantityFieldAutoZero>  <QuantityFieldThousand>" +
           BoolText(QuantityFieldThousand) + "</QuantityFieldThousand>  <MoneyFieldAutoZero>" +
           BoolText(MoneyFieldAutoZero) + "</MoneyFieldAutoZero>  <MoneyFieldThousand>" + BoolText(MoneyFieldThousand) +
           "</MoneyFieldThousand></NumberFieldsSetting>";
}

bool ReadNumberFieldsSetting(TBrokers& brokers, TNumberFieldsSetting& setting) {
    const TXmlNode root = GroupRoot(brokers, "NumberFieldsSetting");
    if (!root) return false;
    auto read = [&root](const char* key) {
        const TXmlNode element = root.ChildElement(key);
        // A missing element reads as true; any text other than "True" in any case (for example
        // "1") reads as false.
        return !element || SameText(element.Text(), "True");
    };
    setting.QuantityFieldAutoZero = read("QuantityFieldAutoZero");
    setting.QuantityFieldThousand = read("QuantityFieldThousand");
    setting.MoneyFieldAutoZero = read("MoneyFieldAutoZero");
    setting.MoneyFieldThousand = read("MoneyFieldThousand");
    return true;
}

std::string WriteNumberFieldsSetting(TBrokers& brokers, const TNumberFieldsSetting& setting) {
    // Path "." replaces the whole group with Text(), so every member is written together.
    return SetUserDefine(brokers, kAllProgramsSlot, ".", setting.Text());
}
