/*
 * Binds a TBitCheckBox to a field through its data link. The constructor sends the link's data and
 * active changes to DataChange, which sets the state through StateOf. Record updates go to
 * StoreCodeState, which writes the state back to the field. User actions also go through the link:
 * Toggle and the Backspace and Space keys ask it to edit, Escape resets it, and leaving the
 * control updates the record.
 */
#include "src/controls/FDbChkBox.h"

#include "platform/db/Field.h"
#include "platform/vcl/DBCheckBox.h"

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
    // Both events recompute the state, so the box follows record changes and the opening or
    // closing of the link.
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    link_->OnActiveChange = [this](TObject*) { DataChange(); };
    link_->OnUpdateData = [this](TObject*) {
        // With no field, the update writes nothing.
        if (TField* f = Field()) StoreCodeState(*f, State(), valueChecked_, valueUnchecked_);
    };
}

void TFDbCheckBox::SetValueChecked(const std::string& codes) {
    valueChecked_ = codes;
    // The new codes apply at once to the current field value.
    DataChange();
}

void TFDbCheckBox::SetValueUnchecked(const std::string& codes) {
    valueUnchecked_ = codes;
    DataChange();
}

void TFDbCheckBox::SetAutoCaption(bool value) {
    autoCaption_ = value;
    // Turning AutoCaption off keeps the current caption.
    if (value && Field()) SetCaption(Field()->DisplayLabel());
}

TCheckBoxState TFDbCheckBox::StateOf(const TField* field) const {
    if (!field || field->IsNull()) return TCheckBoxState::cbUnchecked;
    return CodeState(*field, valueChecked_, valueUnchecked_);
}

void TFDbCheckBox::DataChange() { SetState(StateOf(Field())); }

void TFDbCheckBox::Toggle() {
    // A refused Edit leaves the state unchanged and nothing marked modified.
    if (!link_->Edit()) return;
    TBitCheckBox::Toggle();
    link_->Modified();
}

void TFDbCheckBox::KeyPress(char32_t& key) {
    if (key == U'\b' || key == U' ')
        link_->Edit();
    else if (key == 27)
        link_->Reset();
    // Every key, handled by the link or not, then goes on to the base class.
    TBitCheckBox::KeyPress(key);
}

void TFDbCheckBox::DoExit() {
    link_->UpdateRecord();
    TBitCheckBox::DoExit();
}
