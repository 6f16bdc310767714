/*
 * Binds the radio group to a dataset field through the data link that TFieldLinked provides. The
 * link's data and active notices pass the field text to SetValue, which selects the first button
 * whose value matches. A user click goes the other way: Click stores the chosen button's value and
 * marks the link modified, and the link's update writes value_ back as field text. redisplaying_
 * stops the selections made by SetValue from being taken as user clicks.
 */
#include "src/controls/QvDBRadioGroup.h"

#include "platform/core/ScopeGuard.h"
#include "platform/db/Field.h"

const TClassInfo& TQvDBRadioGroup::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvDBRadioGroup", &TQvRadioGroup::StaticClass(),
                     [](TComponent* o) { return new TQvDBRadioGroup(o); });
        AddFieldLinkProperties<TQvDBRadioGroup>(c);
        c.Add(Property("ReadOnly", &TQvDBRadioGroup::ReadOnly, &TQvDBRadioGroup::SetReadOnly));
        c.Add(ObjectProperty("Values", &TQvDBRadioGroup::Values, &TQvDBRadioGroup::SetValues));
        c.Add(EventProperty("OnChange", &TQvDBRadioGroup::OnChange));
        return c;
    }();
    return info;
}

TQvDBRadioGroup::TQvDBRadioGroup(TComponent* owner)
    : TFieldLinked<TQvRadioGroup>(owner), values_(std::make_unique<TStringList>()) {
    // Data and active changes reselect only when the field text differs from value_.
    link_->OnDataChange = [this](TObject*) { DataChange(false); };
    link_->OnActiveChange = [this](TObject*) { DataChange(false); };
    link_->OnUpdateData = [this](TObject*) {
        // value_ is what gets written, so a group with no button selected writes the last value it
        // held.
        if (TField* f = Field()) f->SetText(value_);
    };
    // Editing Values re-matches the field text even when that text is unchanged, because the
    // button values may have moved.
    values_->OnChange = [this](TObject*) { DataChange(true); };
}

// values_ is destroyed after this body runs; clearing its handler keeps a change notice from
// reaching DataChange during destruction.
TQvDBRadioGroup::~TQvDBRadioGroup() { values_->OnChange = nullptr; }

void TQvDBRadioGroup::SetValues(TStrings* values) {
    if (values) values_->Assign(values);
}

std::string TQvDBRadioGroup::ValueOf(int index) const {
    // Example: with Values {"1", ""} and Items {"A", "B"}, button 0 gives "1" and button 1 gives
    // "B".
    if (index < values_->Count() && !values_->Strings(index).empty()) return values_->Strings(index);
    return index >= 0 && index < Items()->Count() ? Items()->Strings(index) : std::string();
}

void TQvDBRadioGroup::ItemsChanged() { DataChange(true); }

void TQvDBRadioGroup::DataChange(bool rematch) {
    const TField* f = Field();
    SetValue(f ? f->Text() : std::string(), rematch);
}

void TQvDBRadioGroup::SetValue(const std::string& value, bool rematch) {
    const bool changed = value != value_;
    // rematch forces the search for an unchanged value, as after Items or Values changed.
    if (!changed && !rematch) return;
    {
        // SetItemIndex checks a button, which reaches Click; the flag makes Click ignore it. The
        // guard resets the flag even when an exception is thrown.
        redisplaying_ = true;
        const TScopeGuard quiet([this] { redisplaying_ = false; });
        const TQvGroupButton* selected = Buttons(ItemIndex());
        const bool wasFocused = selected && selected->Focused();
        int index = -1;
        // The first matching button wins when two buttons share a value.
        for (int i = 0; i < Items()->Count() && index < 0; ++i)
            if (ValueOf(i) == value) index = i;
        SetItemIndex(index);
        // The focus moves along with the selection.
        if (TQvGroupButton* now = Buttons(ItemIndex()); wasFocused && now && now->CanFocus()) now->SetFocus();
    }
    // The value is kept even when no button matched, which leaves ItemIndex at -1.
    value_ = value;
    if (changed && OnChange) OnChange(this);
}

// True only when the data link can put the dataset into edit state.
bool TQvDBRadioGroup::CanModify() const { return link_->Edit(); }

void TQvDBRadioGroup::Click() {
    // Ignores selections made by SetValue while it redisplays the field.
    if (redisplaying_) return;
    TQvRadioGroup::Click();
    // ButtonClick has already set ItemIndex to the clicked button, so its value becomes current
    // here.
    if (ItemIndex() >= 0) SetValue(ValueOf(ItemIndex()), false);
    if (link_->Editing()) link_->Modified();
}

void TQvDBRadioGroup::KeyPress(char32_t& key) {
    // Backspace and Space put the dataset into edit state before the group handles them, and
    // Escape (27) resets the link to the field's value.
    if (key == U'\b' || key == U' ')
        link_->Edit();
    else if (key == 27)
        link_->Reset();
    TQvRadioGroup::KeyPress(key);
}

void TQvDBRadioGroup::DoExit() {
    try {
        link_->UpdateRecord();
    } catch (const std::exception&) {
        // Refused: the user goes back to the choice (or to the first button).
        TQvGroupButton* back = Buttons(ItemIndex()) ? Buttons(ItemIndex()) : Buttons(0);
        if (back && back->CanFocus()) back->SetFocus();
        // The focus is moved before the error is passed on, so it is still thrown to the caller.
        throw;
    }
    TQvRadioGroup::DoExit();
}
