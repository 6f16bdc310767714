/*
 * Implements the broker a program window uses to reach the work center, its validator, lookup
 * window and counter service objects, and the modal message dialog. Window() resolves the owner to
 * IBrokersOwner or falls back to one shared TPlainOwner, and every step that needs a code page,
 * handle, caption, right or lookup state reads through it. ConnectServices fetches the services
 * named by ServiceMask and then runs LoadProgramInfo, which itself calls the validator, so the
 * validator must already be held for the program record to load. Service arguments are copied into
 * local Variants and passed by reference so the service can write answers back; ShowMessageByCode
 * builds its dialog from GetMessageText, FormatMessage and the window's settings.
 */
#include "src/server/Brokers.h"

#include <memory>

#include "platform/core/Automation.h"
#include "platform/core/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Button.h"
#include "src/language/LangCommon.h"
#include "src/language/LanguageController.h"
#include "src/lib/LibStrs.h"
#include "src/lib/LibSys.h"
#include "src/lib/SqlLiteral.h"

// The class info is a function-local static, built on the first call; its factory creates a
// TBrokers owned by the given component.
const TClassInfo& TBrokers::StaticClass() {
    static const TClassInfo info("TBrokers", &TComponent::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return new TBrokers(owner); });
    return info;
}

namespace {

// The integer that tells the lookup window which product is installed; the
// work center's lookup window accepts any value here.
constexpr int kInstalledProduct = 0;

// A window that converts nothing and has no lookup in progress: what a broker
// without a program window reads.
class TPlainOwner final : public IBrokersOwner {
public:
    // Both code pages read "936" and the mode reads 0, so MessageTextToUI leaves texts as they
    // are, and the dialog gets no extra padding from the window.
    std::string UICodePage() const override { return "936"; }
    std::string SysCodePage() const override { return "936"; }
    uint8_t UIConvertMode() const override { return 0; }
    std::string ProgramTextToUI(const std::string& text) const override { return text; }
    std::string WindowCaption() const override { return {}; }
    intptr_t WindowHandle() const override { return 0; }
    uint8_t LookupState() const override { return 0; }
    void SetLookupParams(const Variant&) override {}
    const Variant& LookupReturn() const override {
        static const Variant none;
        return none;
    }
    bool HasRight(int) const override { return false; }
    void AfterMessage() override {}
};

// Element i (counted from the low bound) of a one-dimensional array, or
// unassigned when the array has none.
Variant ElementOr(const Variant& array, int i) {
    // The index counts from the low bound: for bounds 1..3, i = 0 reads element 1 and i = 3 gives
    // unassigned because Count() is 3.
    if (!array.IsArray() || array.DimCount() != 1 || i >= array.Count()) return {};
    return array[array.LowBound() + i];
}

bool IsNonEmptyArray(const Variant& v) { return v.IsArray() && !v.Elements().empty(); }

// A text of the broker's own messages from the interface language's file,
// else the Chinese default.
std::string BrokerText(const std::string& key, const char* chinese) {
    // Reads from the client design type's "TBrokers" section, with the given text as the fallback.
    return ReadLangMessage(TDesignType::dtClient, "TBrokers", key, chinese);
}

// The failure texts of ExecWork for the codes -1 to -7 ("sExecWork1" to "sExecWork7").
std::string ExecWorkErrorText(int code) {
    static const char* const texts[] = {
        "[%s]作业程序文档不存在!",           "[%s]作业程序文档装入失败!",
        "[%s]作业程序启动时无法录入公用元件!", "[%s]作业程序启动时取作业权限错误!",
        "[%s]作业程序无运行作业权限!",       "[%s]作业程序起始化错误!",
        "[%s]作业程序发生不可预知的错误!",
    };
    // Codes outside -7..-1 give an empty text; code -3, for example, reads key "sExecWork3" with
    // texts[2] as the default.
    if (code < -7 || code > -1) return {};
    return BrokerText("sExecWork" + std::to_string(-code), texts[-code - 1]);
}

}  // namespace

TBrokers::TBrokers(TComponent* owner) : TComponent(owner) {}

TBrokers::~TBrokers() = default;

IBrokersOwner& TBrokers::Window() const {
    // A null owner or one that does not implement the interface gets the shared plain window,
    // which ignores SetLookupParams and lends no rights.
    if (auto* window = dynamic_cast<IBrokersOwner*>(Owner())) return *window;
    static TPlainOwner plain;
    return plain;
}

std::string TBrokers::ProgramTextToUI(const std::string& text) const { return Window().ProgramTextToUI(text); }

std::string TBrokers::MessageTextToUI(const std::string& text) const {
    // Only mode 2 converts; modes 0 and 4 show the program text unchanged.
    return Window().UIConvertMode() == 2 ? GBTextToBig5Utf8(text) : text;
}

// ---- session and parameters ----

std::string TBrokers::GetSysParam(const std::string& name) const {
    if (name.empty()) return {};
    return SysParams.Values(name);
}

void TBrokers::SetSysParam(const std::string& name, const std::string& value) {
    if (name.empty()) return;
    SysParams.SetValues(name, value);
}

int TBrokers::GetMaxRecord() const {
    int64_t value = 0;
    try {
        // ServerData gives an empty text when MAX_RECORD is missing, which fails conversion and
        // gives 0; "100" gives 40, "25" gives 25.
        value = Variant(ServerData.Values("MAX_RECORD")).AsInteger();
    } catch (const EConvertError&) {
        return 0;
    }
    // More than 40 records per packet would make every fetch slow for the others.
    return value > 40 ? 40 : static_cast<int>(value);
}

// ---- attaching ----

bool TBrokers::ConnectServices() {
    // Each service is fetched only when its mask bit is set and it is not held yet, so calling
    // again fills in only the missing ones.
    if (!WorkCenter.IsDispatch()) return false;
    try {
        if ((ServiceMask & 1) && !Validator.IsDispatch()) Validator = WorkCenter.Get("Com_Validator");
        if ((ServiceMask & 2) && !Pikvalo.IsDispatch()) Pikvalo = WorkCenter.Get("Com_Pikvalo");
        if ((ServiceMask & 4) && !Counter.IsDispatch()) Counter = WorkCenter.Get("Com_Counter");
        LoadProgramInfo();
        return true;
    } catch (const std::exception&) {
        // Services fetched before the failing call stay assigned; only the beeps mark the failure.
        for (int i = 0; i < 3; ++i) Beep();
        return false;
    }
}

void TBrokers::LoadProgramInfo() {
    ProgramName.clear();
    Variant record;
    // Sends ProgramID and DatabaseName as the values; on failure ProgramName stays cleared while
    // PrintProgram and ProgramFlag keep whatever they held before.
    if (!CheckValue("ADMMB", "06", Variant::ArrayOf({ProgramID, DatabaseName}), record) || !IsNonEmptyArray(record))
        return;
    ProgramName = ElementOr(record, 0).AsString();
    PrintProgram = ElementOr(record, 1).AsString();
    ProgramFlag = ElementOr(record, 7).AsString() == "Y";
    // Count() > 9 guarantees element 9 exists before it replaces the name.
    if (record.Count() > 9 && Window().UICodePage() == "437") ProgramName = ElementOr(record, 9).AsString();
}

bool TBrokers::LoadSysParams() {
    if (!Counter.IsDispatch()) return false;
    Variant company = CompanyID;
    // The company id travels by reference in a local copy, so CompanyID itself is not changed by
    // the service.
    const Variant pairs = Counter.Call("GetSysInfo", ByRef(company));
    // Row 0 holds the names, row 1 the values.
    if (pairs.DimCount() != 2 || pairs.Elements().empty() || pairs.LowBound(1) > 0 || pairs.HighBound(1) < 1)
        return false;
    for (int i = pairs.LowBound(2); i <= pairs.HighBound(2); ++i)
        SetSysParam(pairs.At(0, i).AsString(), pairs.At(1, i).AsString());
    return true;
}

// ---- service calls ----

std::string TBrokers::GetMessageText(const std::string& kind, const std::string& code) {
    if (!WorkCenter.IsDispatch()) return {};
    return WorkCenter.Call("GetMessage", Variant(kind), Variant(code)).AsString();
}

void TBrokers::SetValidatorBaseLimited() {
    try {
        // An absent BaseLimited entry sends an empty text.
        Validator.Set("BaseLimited", Variant(ServerData.Values("BaseLimited")));
    } catch (const std::exception&) {
        // A validator without basic-data rights still answers the lookup itself.
    }
}

bool TBrokers::CallValidator(const char* member, const std::string& table, const std::string& kind,
                             const Variant& values, Variant& result) {
    // Without a validator nothing is set and false is returned, leaving `result` untouched.
    if (!Validator.IsDispatch()) return false;
    SetValidatorBaseLimited();
    try {
        // Database and values are copied because ByRef needs writable Variants; `result` is passed
        // straight through so the validator's answer lands in the caller's variable.
        Variant database = DatabaseName;
        Variant valuesArg = values;
        return Validator.Call(member, Variant(table), Variant(kind), ByRef(database), ByRef(valuesArg), ByRef(result))
            .AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

bool TBrokers::CheckValue(const std::string& table, const std::string& kind, const Variant& values, Variant& result) {
    return CallValidator("CheckValue", table, kind, values, result);
}

bool TBrokers::QueryData(const std::string& table, const std::string& kind, const Variant& values, Variant& result) {
    return CallValidator("QueryData", table, kind, values, result);
}

void TBrokers::QueryMaxSeq(const TDataSet& dataset, const std::string& table, std::string& number,
                           const std::string& dateText, const std::string& keyFields) {
    // Set first so the early return and every failure below leave "unKnow".
    number = "unKnow";
    if (!Validator.IsDispatch()) return;
    SetValidatorBaseLimited();
    try {
        // The last key field is the one being numbered; the others fix the group.
        const std::vector<std::string> names = SplitString(keyFields, ',');
        // For keyFields "TA001,TA002,TA003" the array has bounds 0..1 holding the current values
        // of TA001 and TA002, while TA003 is the field being numbered.
        Variant keyValues = Variant::CreateArray({VarBounds{0, static_cast<int>(names.size()) - 2}});
        for (size_t i = 0; i + 1 < names.size(); ++i)
            keyValues[static_cast<int>(i)] = dataset.FieldByName(names[i])->Value();
        Variant tableArg = table, keyFieldsArg = keyFields, dateArg = dateText, programArg = ProgramID,
                databaseArg = DatabaseName, answer = std::string();
        if (Validator.Call("QueryMaxSeq", ByRef(tableArg), ByRef(keyFieldsArg), ByRef(keyValues), ByRef(dateArg),
                           ByRef(programArg), ByRef(databaseArg), ByRef(answer))
                .AsBoolean())
            number = answer.AsString();
    } catch (const std::exception&) {
        number = "unKnow";
    }
}

Variant TBrokers::CallCounter(const std::string& functionName, const Variant& parameters) {
    if (!Counter.IsDispatch()) return {};
    Variant name = functionName;
    Variant params = parameters;
    // The third argument, CompanyID and DatabaseName, is sent by value; errors of the counter
    // reach the caller.
    return Counter.Call("GETCOUNTER", ByRef(name), ByRef(params), Variant::ArrayOf({CompanyID, DatabaseName}));
}

Variant TBrokers::OpenPikvalo(const std::string& table, const std::string& kind, const Variant& values,
                              const std::string& currentText, bool firstFlag, bool secondFlag, intptr_t windowHandle,
                              const std::string& linkText1, const std::string& linkText2,
                              const std::string& linkText3) {
    IBrokersOwner& window = Window();
    const std::string baseLimited = ServerData.Values("BaseLimited");
    switch (window.LookupState()) {
        case 1: {
            // Another control asks how this lookup would open; it opens the
            // lookup window itself with these parameters.
            const bool linked = !linkText3.empty();
            // The fourteen elements follow the lookup window's layout, with the link texts in
            // reverse order; all three link slots stay empty unless linkText3 is set, even when
            // linkText1 or linkText2 is given.
            window.SetLookupParams(Variant::ArrayOf({
                Variant(table), Variant(kind), values, Variant(1), Variant(currentText), Variant(DatabaseName),
                Variant(kInstalledProduct), Variant(linked ? linkText3 : std::string()),
                Variant(linked ? linkText2 : std::string()), Variant(linked ? linkText1 : std::string()),
                Variant(baseLimited), Variant(std::string()), Variant(std::string()), Variant("9"),
            }));
            return {};
        }
        case 2:
            // The stored answer is returned without contacting the lookup window.
            return window.LookupReturn();
        default:
            break;
    }
    if (!Pikvalo.IsDispatch()) return {};
    // Nineteen elements; a handle of 0 becomes the owner's, rights 33 or 35 make one flag and
    // rights 32 or 34 the next, and the work center itself is passed along.
    Variant request = Variant::ArrayOf({
        Variant(table), Variant(kind), values, Variant(secondFlag), Variant(currentText), Variant(CompanyID),
        Variant(DatabaseName), Variant(windowHandle != 0 ? windowHandle : window.WindowHandle()), Variant(1),
        Variant(firstFlag), Variant(kInstalledProduct), Variant(linkText3), Variant(linkText2), Variant(linkText1),
        Variant(baseLimited), Variant(window.HasRight(33) || window.HasRight(35)),
        Variant(window.HasRight(32) || window.HasRight(34)), WorkCenter, Variant(UserID),
    });
    return Pikvalo.Call("F2GetData", ByRef(request));
}

std::string TBrokers::GetPhrase(const std::string& text) {
    if (!Pikvalo.IsDispatch()) return {};
    Variant phrase = text;
    // The phrase is written back through the reference; a negative answer means nothing was chosen
    // and gives empty.
    const int64_t answer = Pikvalo
                               .Call("GetPhrase2", Variant(UserID), Variant(CompanyID),
                                     Variant(Window().WindowHandle()), ByRef(phrase))
                               .AsInteger();
    return answer < 0 ? std::string() : phrase.AsString();
}

void TBrokers::ShowCharaters(int number, bool flag, Variant& result, intptr_t windowHandle,
                             const std::string& company, const std::string& user) {
    if (!Pikvalo.IsDispatch()) return;
    Variant userArg = user.empty() ? UserID : user;
    Variant companyArg = company.empty() ? CompanyID : company;
    Variant numberArg = number;
    // Unlike the other calls, the handle goes as decimal text: handle 0 with an owner handle of
    // 1234 sends "1234".
    Variant handleArg = std::to_string(windowHandle != 0 ? windowHandle : Window().WindowHandle());
    result = Pikvalo.Call("ShowCharaters", ByRef(userArg), ByRef(companyArg), ByRef(numberArg), Variant(flag),
                          ByRef(handleArg));
}

std::string TBrokers::GetCalcValue(const std::string& expression) {
    if (!Pikvalo.IsDispatch()) return {};
    Variant value = expression;
    try {
        // The expression Variant is replaced in place by the computed value, which the method
        // returns as text.
        Pikvalo.Call("GetCalcValue", ByRef(value), Variant(Window().WindowHandle()));
    } catch (const std::exception&) {
        // Lookup windows older than the calculator do not know the member.
        ShowMessageByCode("E", "000032",
                          {Variant(Window().ProgramTextToUI(BrokerText("sUpdateLookup", "请更新PikvaloC.dll")))});
        return {};
    }
    return value.AsString();
}

int TBrokers::ExecWork(const std::string& programId, const Variant& parameter, bool showErrors, Variant& result,
                       const Variant& options) {
    if (!WorkCenter.IsDispatch()) return -1;
    Variant session = Variant::ArrayOf({UserID, CompanyID, programId, Variant(Window().WindowHandle())});
    Variant parameterArg = parameter;
    // Only an unassigned options Variant gets the default triple.
    Variant optionsArg = options.IsClear() ? Variant::ArrayOf({Variant(0), Variant(4), Variant()}) : options;
    Variant mode = 2;
    // Cleared before the call so the caller never sees an earlier answer when the work center
    // writes nothing back.
    result = Variant();
    const int code = static_cast<int>(
        WorkCenter.Call("ExecWork", ByRef(session), ByRef(parameterArg), ByRef(optionsArg), ByRef(mode), ByRef(result))
            .AsInteger());
    if (code < 0 && showErrors) {
        // Both the failure template and the program title go through MessageTextToUI; for code -2
        // and program "ABC", the second failure text is filled with ABC's title.
        const std::string text = FormatMessage(MessageTextToUI(ExecWorkErrorText(code)),
                                               {Variant(MessageTextToUI(GetProgramTitle(programId)))});
        ShowMessageByCode("E", "000032", {Variant(text)});
    }
    return code;
}

std::string TBrokers::GetProgramTitle(const std::string& programId) {
    std::string title = programId;
    // QuotedStr embeds the id as an SQL literal; the counter gets the statement, its field list,
    // the database and "N".
    const Variant rows = CallCounter(
        "SimpleSQL", Variant::ArrayOf({"SELECT MB002,MB011,MB012,MB013 FROM ADMMB WHERE MB001=" + QuotedStr(programId),
                                       "MB002,MB011,MB012,MB013", DatabaseName, "N"}));
    if (!IsNonEmptyArray(rows)) return title;
    const Variant row = ElementOr(rows, 0);
    // In the first row, element 1 (MB011) is used for code page "437" and element 0 (MB002)
    // otherwise.
    if (IsNonEmptyArray(row)) title = ElementOr(row, Window().UICodePage() == "437" ? 1 : 0).AsString();
    return title;
}

// ---- messages ----

namespace {
// One observer for the whole process, shared by every broker; SetMessageObserver swaps the new one
// in and returns the old.
TBrokers::TMessageObserver& MessageObserver() {
    static TBrokers::TMessageObserver observer;
    return observer;
}
}  // namespace

TBrokers::TMessageObserver TBrokers::SetMessageObserver(TMessageObserver observer) {
    std::swap(MessageObserver(), observer);
    return observer;
}

int TBrokers::ShowMessageByCode(const std::string& kind, const std::string& code, const std::vector<Variant>& args,
                                bool abortOnCancel, TMsgDlgBtn defaultButton) {
    // The observer hears the kind and code before the text is fetched or any dialog is built.
    if (MessageObserver()) MessageObserver()(kind, code);
    IBrokersOwner& window = Window();
    const uint8_t convertMode = window.UIConvertMode();
    const std::string uiCodePage = window.UICodePage();

    // Kind "T" reuses the "E" text and adds the continue question below.
    std::string text = MessageTextToUI(GetMessageText(kind == "T" ? "E" : kind, code));
    // Four trailing spaces when either code page is "950", then one more space before the
    // arguments are filled in.
    if (uiCodePage == "950" || window.SysCodePage() == "950") text += "    ";
    text = FormatMessage(text + " ", args);
    if (kind == "T") text += "\r\n" + MessageTextToUI(BrokerText("sContinue", "是否继续?"));

    using B = TMsgDlgBtn;
    // Unknown kinds fall through to a custom dialog with only OK.
    TMsgDlgType type = TMsgDlgType::mtCustom;
    TMsgDlgButtons buttons{B::mbOK};
    if (kind == "T") {
        type = TMsgDlgType::mtError;
        buttons = {B::mbYes, B::mbNo, B::mbCancel, B::mbYesToAll};
    } else if (kind == "C" || kind == "W") {
        type = TMsgDlgType::mtWarning;
        buttons = {B::mbOK, B::mbCancel};
    } else if (kind == "D") {
        type = TMsgDlgType::mtWarning;
        buttons = {B::mbYes, B::mbNo, B::mbCancel};
    } else if (kind == "E") {
        type = TMsgDlgType::mtError;
    } else if (kind == "I") {
        type = TMsgDlgType::mtInformation;
    } else if (kind == "Q") {
        type = TMsgDlgType::mtConfirmation;
        buttons = {B::mbOK, B::mbCancel};
    }

    // Extra padding whenever the window converts or the system code page is not 936.
    if (convertMode != 0 || SystemCodePage() != 936) text += "      ";
    TFormPtr<TForm> dialog(CreateMessageDialog(text, type, buttons));
    dialog->SetCaption(window.WindowCaption());
    const std::string defaultName = MsgDlgButtonName(defaultButton);
    // Every button gets its caption translated unless the interface code page is "437"; the
    // default button is also moved to tab order 0 so it has the focus.
    for (int i = 0; i < dialog->ComponentCount(); ++i) {
        auto* button = dynamic_cast<TButton*>(dialog->Components(i));
        if (!button) continue;
        if (uiCodePage != "437") button->SetCaption(MessageTextToUI(ButtonCaption(button->Name())));
        const bool isDefault = button->Name() == defaultName;
        button->SetDefault(isDefault);
        if (isDefault) button->SetTabOrder(0);
    }
    dialog->Font()->SetName("SimSun");
    dialog->Font()->SetCharset(convertMode == 2 ? CHINESEBIG5_CHARSET : GB2312_CHARSET);

    const int answer = dialog->ShowModal();
    // The dialog is destroyed before Abort can raise, so it is never left alive; an abort also
    // skips AfterMessage.
    dialog.reset();
    if (kind == "W" && answer != mrOk && abortOnCancel) Abort();
    window.AfterMessage();
    return answer;
}
