#pragma once
// `TFDbCheckBox`: a TBitCheckBox bound to a field that holds codes ("Y"/"N").
//
// Field to state (whenever the field's value or the data source changes): no
// field, or a null value, is unchecked; a boolean field shows its value; any
// other field compares its edit text, without regard to case, with each
// ";"-separated code of ValueChecked (checked), then of ValueUnchecked
// (unchecked); no match is grayed. Changing ValueChecked or ValueUnchecked reads
// the field again.
//
// State to field (when the record is updated): grayed clears the field to null;
// a boolean field gets the checked state; any other field gets, as edit text, the
// first code of ValueChecked or ValueUnchecked.
//
// Toggling happens only when the data link can put the dataset into edit state,
// and then marks the link modified. Backspace and Space put the dataset into edit
// state; Escape shows the field's value again. Leaving the control updates the
// record; when that fails the error goes on to the caller and the focus stays.
#include <string>

#include "platform/vcl/DBControl.h"
#include "src/controls/BtChkBox.h"

class TFDbCheckBox : public TFieldLinked<TBitCheckBox> {
    VELMORA_CLASS(TFDbCheckBox)
public:
    explicit TFDbCheckBox(TComponent* owner);

    bool ReadOnly() const noexcept { return link_->ReadOnly(); }
    void SetReadOnly(bool value) { link_->SetReadOnly(value); }
    const std::string& ValueChecked() const noexcept { return valueChecked_; }
    void SetValueChecked(const std::string& codes);
    const std::string& ValueUnchecked() const noexcept { return valueUnchecked_; }
    void SetValueUnchecked(const std::string& codes);
    // Set to true while a field is bound, the caption becomes the field's label.
    bool AutoCaption() const noexcept { return autoCaption_; }
    void SetAutoCaption(bool value);

    // The state a field shows, by the rules above.
    TCheckBoxState StateOf(const TField* field) const;

    void Toggle() override;
    void DoExit() override;

protected:
    void KeyPress(char32_t& key) override;

private:
    void DataChange();
    std::string valueChecked_ = "Y";
    std::string valueUnchecked_ = "N";
    bool autoCaption_ = true;
};
