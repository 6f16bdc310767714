#include "src/controls/FDbChkBox.h"

#include "platform/core/Strings.h"
#include "platform/db/Field.h"

namespace {
bool MatchesCode(const std::string& codes, const std::string& text) {
    for (const std::string& code : SplitString(codes, ';'))
        if (SameText(code, text)) return true;
    return false;
}

std::string FirstCode(const std::string& codes) { return codes.substr(0, codes.find(';')); }
}  // namespace

const TClassInfo& TFDbCheckBox::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TFDbCheckBox", &TBitCheckBox::StaticClass(), [](TComponent* o) { return new TFDbCheckBox(o); });
        AddFieldLinkProperties<TFDbCheckBox>(c);
        c.Add(Property("ReadOnly", &TFDbCheckBox::ReadOnly, &TFDbCheckBox::SetReadOnly));
        c.Add(Property("ValueChecked", &TFDbCheckBox::ValueChecked, &TFDbCheckBox::SetValueChecked));
        c.Add(Property("ValueUnchecked", &TFDbCheckBox::ValueUnchecked, &TFDbCheckBox::SetValueUnchecked));
        c.Add(Property("AutoCaption", &TFDbCheckBox::AutoCaption, &TFDbCheckBox::SetAutoCaption));
        return c;
    }();
    return info;
}

TFDbCheckBox::TFDbCheckBox(TComponent* owner) : TFieldLinked<TBitCheckBox>(owner) {
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    link_->OnActiveChange = [this](TObject*) { DataChange(); };
    link_->OnUpdateData = [this](TObject*) {
        TField* f = Field();
        if (!f) return;
        if (State() == TCheckBoxState::cbGrayed)
            f->Clear();
        else if (f->DataType() == TFieldType::ftBoolean)
            f->SetAsBoolean(Checked());
        else
            f->SetText(FirstCode(Checked() ? valueChecked_ : valueUnchecked_));
    };
}

void TFDbCheckBox::SetValueChecked(const std::string& codes) {
    valueChecked_ = codes;
    DataChange();
}

void TFDbCheckBox::SetValueUnchecked(const std::string& codes) {
    valueUnchecked_ = codes;
    DataChange();
}

void TFDbCheckBox::SetAutoCaption(bool value) {
    autoCaption_ = value;
    if (value && Field()) SetCaption(Field()->DisplayLabel());
}

TCheckBoxState TFDbCheckBox::StateOf(const TField* field) const {
    if (!field || field->IsNull()) return TCheckBoxState::cbUnchecked;
    if (field->DataType() == TFieldType::ftBoolean)
        return field->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    const std::string text = field->Text();
    if (MatchesCode(valueChecked_, text)) return TCheckBoxState::cbChecked;
    if (MatchesCode(valueUnchecked_, text)) return TCheckBoxState::cbUnchecked;
    return TCheckBoxState::cbGrayed;
}

void TFDbCheckBox::DataChange() { SetState(StateOf(Field())); }

void TFDbCheckBox::Toggle() {
    if (!link_->Edit()) return;
    TBitCheckBox::Toggle();
    link_->Modified();
}

void TFDbCheckBox::KeyPress(char32_t& key) {
    if (key == U'\b' || key == U' ')
        link_->Edit();
    else if (key == 27)
        link_->Reset();
    TBitCheckBox::KeyPress(key);
}

void TFDbCheckBox::DoExit() {
    link_->UpdateRecord();
    TBitCheckBox::DoExit();
}
