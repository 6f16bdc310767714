/*
 * Defines the TOVI58 data module. Its constructor creates every field of cdsMain, each named after
 * the data set plus the field name, adds control hints and wires the validation and set-text
 * handlers. NewRecordHook fills defaults for new records. CheckDuplicate asks the broker whether
 * the MB001 and MB002 pair already exists. The validators look up the codes entered, copy the
 * names found into the read-only name fields, and call Reject when a code is not found.
 */
#include "src/programs/tovi58/TOVI58CD.h"

#include "platform/core/Strings.h"
#include "platform/db/Fields.h"
#include "src/lib/LibRTTI.h"
#include "src/server/Brokers.h"

const TClassInfo& TdmTOVI58::StaticClass() {
    static const TClassInfo info("TdmTOVI58", &TdmSingle::StaticClass(),
                                 [](TComponent* owner) -> TComponent* { return NewDataModule<TdmTOVI58>(owner); });
    return info;
}

namespace {

// A text field of cdsMain; a display width of 0 hides it.
TStringField* Text(TComponent* owner, TDataSet* dataSet, const char* name, int size, const char* label = "",
                   int width = 0, bool readOnly = false) {
    // The field is owned by owner, which every caller passes as this, so it lives as long as the
    // module.
    auto* field = new TStringField(owner);
    field->SetName(std::string(dataSet->Name()) + name);
    field->SetFieldName(name);
    field->SetSize(size);
    // An empty label leaves the field's default display label unchanged.
    if (*label) field->SetDisplayLabel(label);
    if (width > 0)
        field->SetDisplayWidth(width);
    else
        field->SetVisible(false);
    field->SetReadOnly(readOnly);
    field->SetDataSet(dataSet);
    return field;
}

void Number(TComponent* owner, TDataSet* dataSet, const std::string& name) {
    auto* field = new TFloatField(owner);
    field->SetName(dataSet->Name() + name);
    field->SetFieldName(name);
    field->SetVisible(false);
    field->SetDataSet(dataSet);
}

// Numbers below 10 are padded to two digits: 5 gives "UDF05", 12 gives "UDF12" and 57 gives
// "UDF57".
std::string Udf(int n) { return (n < 10 ? "UDF0" : "UDF") + std::to_string(n); }

}  // namespace

// Member initialisers run in the order the members are declared in the class, not the order
// written here; each of them needs cdsMain to be set already.
TdmTOVI58::TdmTOVI58(TComponent* owner)
    : TdmSingle(owner),
      cdsMainMB002(Text(this, cdsMain, "MB002", 4, "单别", 4)),
      cdsMainMB002C(Text(this, cdsMain, "MB002C", 10, "单别名称", 10, true)),
      cdsMainMB003(Text(this, cdsMain, "MB003", 4, "凭证单别", 4)),
      cdsMainMB003C(Text(this, cdsMain, "MB003C", 10, "单别名称", 10, true)),
      cdsMainMB048(Text(this, cdsMain, "MB048", 1, "凭证生成方式", 6)),
      cdsMainMB021(Text(this, cdsMain, "MB021", 1, "同单号科目汇总", 1)),
      cdsMainMB018(Text(this, cdsMain, "MB018", 7, "借方摘要来源", 7)),
      cdsMainMB022(Text(this, cdsMain, "MB022", 7, "贷方摘要来源", 7)),
      cdsMainMB019(Text(this, cdsMain, "MB019", 255, "备注", 32)),
      cdsMainMB020(Text(this, cdsMain, "MB020", 1, "分录类别")),
      cdsMainMB034(Text(this, cdsMain, "MB034", 1, "费用会计科目来源", 14)),
      cdsMainMB006(Text(this, cdsMain, "MB006", 20, "费用会计科目", 20)),
      cdsMainMB006C(Text(this, cdsMain, "MB006C", 60, "费用会计科目名称", 60, true)),
      cdsMainMB035(Text(this, cdsMain, "MB035", 1, "对方会计科目来源", 14)),
      cdsMainMB012(Text(this, cdsMain, "MB012", 20, "对方会计科目", 20)),
      cdsMainMB012C(Text(this, cdsMain, "MB012C", 60, "对方会计科目名称", 60, true)),
      cdsMainMB001(Text(this, cdsMain, "MB001", 2, "单据性质")) {
    SetName("dmTOVI58");
    cdsMain->SetProviderName("pvdMain");
    TStrings* controls = cdsMain->ControlType();
    // Each entry is the field name, the control kind, then extra values: MB021 becomes a check box
    // with the values Y and N, and the other three use the named custom editors.
    controls->Add("MB021;CheckBox;Y;N");
    controls->Add("MB048;CustomEdit;cboMB048G");
    controls->Add("MB034;CustomEdit;cboMB034G");
    controls->Add("MB035;CustomEdit;cboMB035G");

    Number(this, cdsMain, "FLAG");
    Text(this, cdsMain, "MODI_DATE", 17);
    Text(this, cdsMain, "MODIFIER", 10);
    Text(this, cdsMain, "CREATE_DATE", 17);
    Text(this, cdsMain, "USR_GROUP", 10);
    Text(this, cdsMain, "CREATOR", 10);
    Text(this, cdsMain, "COMPANY", 10);
    // User-defined fields in the stored order: texts 1-6, numbers 51-56,
    // texts 7-12, numbers 57-62.
    for (int block = 0; block < 2; ++block) {
        // The returned pointers are not kept in members, unlike the fields created in the
        // initialiser list.
        for (int n = 1; n <= 6; ++n) Text(this, cdsMain, Udf(block * 6 + n).c_str(), 255);
        for (int n = 51; n <= 56; ++n) Number(this, cdsMain, Udf(block * 6 + n));
    }

    // The handlers capture this; the fields are owned by the module, so no handler outlives it.
    cdsMainMB002->OnValidate = [this](TField* f) { cdsMainMB002Validate(f); };
    cdsMainMB003->OnValidate = [this](TField* f) { cdsMainMB003Validate(f); };
    cdsMainMB006->OnSetText = [this](TField* f, const std::string& t) { cdsMainMB006SetText(f, t); };
    cdsMainMB006->OnValidate = [this](TField* f) { cdsMainMB006Validate(f); };
    cdsMainMB012->OnSetText = [this](TField* f, const std::string& t) { cdsMainMB012SetText(f, t); };
    cdsMainMB012->OnValidate = [this](TField* f) { cdsMainMB012Validate(f); };
}

TdmTOVI58::~TdmTOVI58() = default;

void TdmTOVI58::NewRecordHook() {
    TdmSingle::NewRecordHook();
    // MB001 gets "K5", the same value the MB002 lookup sends as its second key.
    SetFieldValue(cdsMainMB001, "K5", false);
    SetFieldValue(cdsMainMB048, "1", false);
    SetFieldValue(cdsMainMB021, "Y", false);
    SetFieldValue(cdsMainMB020, "1", false);
    SetFieldValue(cdsMainMB034, "1", false);
    SetFieldValue(cdsMainMB035, "1", false);
}

bool TdmTOVI58::CheckDuplicate() {
    Variant found;
    const Variant key = Variant::ArrayOf({cdsMainMB001->AsString(), cdsMainMB002->AsString()});
    // A missing broker or no match counts as no duplicate. A match shows message 000002 with both
    // labels joined by "-", such as "单据性质-单别", and returns false.
    if (!Brokers || !Brokers->CheckValue("AJSMB", "01", key, found)) return true;
    Brokers->ShowMessageByCode("E", "000002", {cdsMainMB001->DisplayLabel() + "-" + cdsMainMB002->DisplayLabel()});
    return false;
}

void TdmTOVI58::cdsMainMB002Validate(TField* sender) {
    // An empty code clears the name field and skips the lookup.
    if (sender->AsString().empty()) {
        SetFieldValue(cdsMainMB002C, "", false);
        return;
    }
    Variant rows;
    // The keys are the code, "K5" and two empty values for query "22". rows[0] is read as a count
    // and rows[1] as the name.
    QueryFieldValues(sender, "CMSMQ", rows, Variant::ArrayOf({sender->AsString(), "K5", "", ""}), "22");
    // A count below 1 calls Reject with message 100007.
    if (rows[0].AsInt() < 1) Reject("100007");
    SetFieldValue(cdsMainMB002C, rows[1].AsString(), false);
}

void TdmTOVI58::cdsMainMB003Validate(TField* sender) {
    if (sender->AsString().empty()) {
        SetFieldValue(cdsMainMB003C, "", false);
        return;
    }
    // The validator reports a failing lookup as "not found".
    Variant rows;
    // This lookup uses the same pattern as MB002, with the keys "91" and "1" for query "25".
    QueryFieldValues(sender, "CMSMQ", rows, Variant::ArrayOf({sender->AsString(), "91", "1"}), "25");
    if (rows[0].AsInt() < 1) Reject("100007");
    SetFieldValue(cdsMainMB003C, rows[1].AsString(), false);
}

void TdmTOVI58::cdsMainMB006SetText(TField* sender, const std::string& text) {
    // Both account fields use the same lookup: query "68" on ACTMA, with the typed text as the
    // only key.
    CostFieldSetText(sender, text, Variant::ArrayOf({text}), "68", "ACTMA");
}

void TdmTOVI58::cdsMainMB012SetText(TField* sender, const std::string& text) {
    CostFieldSetText(sender, text, Variant::ArrayOf({text}), "68", "ACTMA");
}

void TdmTOVI58::cdsMainMB006Validate(TField* sender) { ValidateAccount(sender, "MB006C"); }

void TdmTOVI58::cdsMainMB012Validate(TField* sender) { ValidateAccount(sender, "MB012C"); }

// This is the validator shared by MB006 and MB012; nameField picks which name field receives the
// result.
void TdmTOVI58::ValidateAccount(TField* sender, const char* nameField) {
    TField* name = cdsMain->FieldByName(nameField);
    if (sender->AsString().empty()) {
        SetFieldValue(name, "", false);
        return;
    }
    Variant found;
    // When CheckFieldSilently returns false, Reject is called with message 100009.
    if (!CheckFieldSilently(sender, "ACTMA", found, Variant::ArrayOf({sender->AsString()}), "06")) Reject("100009");
    const TDataSetState state = cdsMain->State();
    // The name is written only while editing or inserting. found may be an array, whose element at
    // LowBound is taken, or a single value, taken as it is.
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert)
        SetFieldValue(name, found.IsArray() ? found[found.LowBound()].AsString() : found.AsString(), false);
}
