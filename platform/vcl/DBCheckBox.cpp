/*
 * Implements the value-mapped check box and radio group over a field link. Each constructor routes
 * the link's data and active notifications to DataChange, which redisplays the field with
 * redisplaying_ set so the resulting click or change is not taken for the user's. The update
 * notification writes the control's state back. A user's change goes through the link's Edit and
 * marks the link modified; DoExit then has the link update the record, which runs that write-back.
 */
#include "platform/vcl/DBCheckBox.h"

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"
#include "platform/db/Field.h"

namespace {
// True when text equals, ignoring case, any ';'-separated entry; codes "Y;Yes" and text "yes"
// match on the second entry.
bool MatchesCode(const std::string& codes, const std::string& text) {
    for (const auto& code : SplitString(codes, ';'))
        if (SameText(code, text)) return true;
    return false;
}

// The code stored for a state is the first entry, so "Y;Yes" stores "Y".
std::string FirstCode(const std::string& codes) { return SplitString(codes, ';').front(); }
}  // namespace

TCheckBoxState CodeState(const TField& field, const std::string& valueChecked, const std::string& valueUnchecked) {
    // A boolean field ignores the codes. Null values are handled by the caller: StateOf returns
    // grayed before this is reached.
    if (field.DataType() == TFieldType::ftBoolean)
        return field.AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    const std::string text = field.Text();
    if (MatchesCode(valueChecked, text)) return TCheckBoxState::cbChecked;
    if (MatchesCode(valueUnchecked, text)) return TCheckBoxState::cbUnchecked;
    // Text matching neither list, such as "Maybe" with the defaults "True" and "False", shows
    // grayed.
    return TCheckBoxState::cbGrayed;
}

void StoreCodeState(TField& field, TCheckBoxState state, const std::string& valueChecked,
                    const std::string& valueUnchecked) {
    if (state == TCheckBoxState::cbGrayed)
        field.Clear();
    else if (field.DataType() == TFieldType::ftBoolean)
        field.SetAsBoolean(state == TCheckBoxState::cbChecked);
    else
        field.SetText(FirstCode(state == TCheckBoxState::cbChecked ? valueChecked : valueUnchecked));
}

// ---- TDBCheckBox ----

const TClassInfo& TDBCheckBox::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TDBCheckBox", &TCheckBox::StaticClass(), [](TComponent* o) { return new TDBCheckBox(o); });
        AddFieldLinkProperties<TDBCheckBox>(c);
        c.Add(Property("ValueChecked", &TDBCheckBox::ValueChecked, &TDBCheckBox::SetValueChecked));
        c.Add(Property("ValueUnchecked", &TDBCheckBox::ValueUnchecked, &TDBCheckBox::SetValueUnchecked));
        c.Add(Property("ReadOnly", &TDBCheckBox::ReadOnly, &TDBCheckBox::SetReadOnly));
        return c;
    }();
    return info;
}

TDBCheckBox::TDBCheckBox(TComponent* owner) : TFieldLinked<TCheckBox>(owner) {
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    link_->OnActiveChange = [this](TObject*) { DataChange(); };
    link_->OnUpdateData = [this](TObject*) {
        // The write-back does nothing without a field.
        if (TField* f = Field()) StoreCodeState(*f, State(), valueChecked_, valueUnchecked_);
    };
}

// A new code list remaps the current value at once: a field holding "Y" turns checked as soon as
// ValueChecked becomes "Y".
void TDBCheckBox::SetValueChecked(const std::string& v) {
    valueChecked_ = v;
    DataChange();
}

void TDBCheckBox::SetValueUnchecked(const std::string& v) {
    valueUnchecked_ = v;
    DataChange();
}

TCheckBoxState TDBCheckBox::StateOf(const TField* f) const {
    if (!f || f->IsNull()) return TCheckBoxState::cbGrayed;
    return CodeState(*f, valueChecked_, valueUnchecked_);
}

void TDBCheckBox::DataChange() {
    // With no field the box shows unchecked, not the grayed that StateOf gives a null value. The
    // guard clears the flag on any exit from the block, a throw from SetState included.
    const TCheckBoxState s = Field() ? StateOf(Field()) : TCheckBoxState::cbUnchecked;
    redisplaying_ = true;
    {
        const TScopeGuard restore([&] { redisplaying_ = false; });
        SetState(s);
    }
}

void TDBCheckBox::Click() {
    // A redisplay of the field is not a click.
    if (!redisplaying_) TCheckBox::Click();
}

void TDBCheckBox::Toggle() {
    // A refused Edit leaves the state unchanged; Modified marks the toggle so the next record
    // update writes it.
    if (!link_->Edit()) return;
    TCheckBox::Toggle();
    link_->Modified();
}

void TDBCheckBox::DoExit() {
    link_->UpdateRecord();
    TCheckBox::DoExit();
}

// ---- TDBRadioGroup ----

const TClassInfo& TDBRadioGroup::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TDBRadioGroup", &TCustomRadioGroup::StaticClass(),
                     [](TComponent* o) { return new TDBRadioGroup(o); });
        AddFieldLinkProperties<TDBRadioGroup>(c);
        c.Add(ObjectProperty("Values", &TDBRadioGroup::Values));
        c.Add(Property("ReadOnly", &TDBRadioGroup::ReadOnly, &TDBRadioGroup::SetReadOnly));
        return c;
    }();
    return info;
}

TDBRadioGroup::TDBRadioGroup(TComponent* owner)
    : TFieldLinked<TCustomRadioGroup>(owner), values_(std::make_unique<TStringList>()) {
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    link_->OnActiveChange = [this](TObject*) { DataChange(); };
    link_->OnUpdateData = [this](TObject*) {
        if (Field()) Field()->SetText(ItemIndex() >= 0 ? ValueOf(ItemIndex()) : std::string());
    };
    // Editing Values remaps the field, since the codes that select items have changed.
    values_->OnChange = [this](TObject*) { DataChange(); };
}

// The handler is cleared before the members are released, so no change raised while values_ goes
// can reach this partly destroyed object.
TDBRadioGroup::~TDBRadioGroup() { values_->OnChange = nullptr; }

std::string TDBRadioGroup::ValueOf(int index) const {
    // Values may be shorter than Items: with Values {"A","B"} and three items, index 2 falls back
    // to its caption; an index past both gives an empty code.
    if (index < values_->Count()) return values_->Strings(index);
    return index < Items()->Count() ? Items()->Strings(index) : std::string();
}

void TDBRadioGroup::DataChange() {
    int index = -1;
    // Null values and unmatched texts select no item (-1). The comparison is exact and case
    // sensitive, unlike the check box, and the first matching item wins.
    if (TField* f = Field(); f && !f->IsNull()) {
        const std::string text = f->Text();
        for (int i = 0; i < Items()->Count() && index < 0; ++i)
            if (ValueOf(i) == text) index = i;
    }
    redisplaying_ = true;
    {
        const TScopeGuard restore([&] { redisplaying_ = false; });
        SetItemIndex(index);
    }
}

// A user's selection is refused when the link cannot put the dataset into edit state.
bool TDBRadioGroup::CanModify() const { return link_->Edit(); }

void TDBRadioGroup::Changed() {
    // Only user selections mark the link modified; DataChange's SetItemIndex runs with
    // redisplaying_ set.
    if (!redisplaying_) link_->Modified();
    TCustomRadioGroup::Changed();
}

void TDBRadioGroup::DoExit() {
    link_->UpdateRecord();
    TCustomRadioGroup::DoExit();
}
