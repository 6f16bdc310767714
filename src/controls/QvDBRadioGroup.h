#pragma once
// `TQvDBRadioGroup`: a radio group bound to a field that holds a code per item
// ("1"/"2" for "逐张"/"汇总"). The value of button i is Values[i] when that
// exists and is not empty, else its caption Items[i].
//
// Field to buttons (the field's value or the data source changed): the field's
// edit text (empty without a field) is the new value; when it differs from the
// last one, the first button whose value equals it (case-sensitively) is
// selected, or none (ItemIndex -1), and OnChange fires. Setting Items or Values
// matches the field again.
//
// A user's click (CanModify: the data link can put the dataset into edit state)
// raises OnClick, makes the selected button's value the current value (OnChange)
// and marks the link modified while it is editing; the record update writes the
// value as the field's edit text. Backspace and Space put the dataset into edit
// state, Escape shows the field's value again. Leaving the group updates the
// record; when that fails, the selected button (or the first) takes the focus
// and the error goes on to the caller.
#include <memory>
#include <string>

#include "platform/vcl/DBControl.h"
#include "src/controls/QvRadioGroup.h"

class TQvDBRadioGroup : public TFieldLinked<TQvRadioGroup> {
    VELMORA_CLASS(TQvDBRadioGroup)
public:
    explicit TQvDBRadioGroup(TComponent* owner);
    ~TQvDBRadioGroup() override;

    // Codes parallel to Items.
    TStrings* Values() const noexcept { return values_.get(); }
    void SetValues(TStrings* values);   // copies the lines
    bool ReadOnly() const noexcept { return link_->ReadOnly(); }
    void SetReadOnly(bool value) { link_->SetReadOnly(value); }
    // The current value (the field's, or the one the user chose).
    const std::string& Value() const noexcept { return value_; }
    // The value of button `index`, by the rule above.
    std::string ValueOf(int index) const;

    bool CanModify() const override;
    void Click() override;
    void DoExit() override;

    TNotifyEvent OnChange;

protected:
    void KeyPress(char32_t& key) override;
    void ItemsChanged() override;

private:
    void DataChange(bool rematch);
    void SetValue(const std::string& value, bool rematch);
    std::unique_ptr<TStringList> values_;
    std::string value_;
    bool redisplaying_ = false;
};
