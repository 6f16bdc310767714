#pragma once
// `TQvRadioGroup`: a group box with one `TQvGroupButton` per item (captions in
// the buttons' own font, OwnCaption.h).
//
// Items: setting or changing them makes one button per item with its caption;
// an ItemIndex beyond the new count becomes the last index, and the button at
// ItemIndex is checked. ItemIndex (-1 for none) is clamped to -1 .. count - 1;
// setting it unchecks the old button and checks the new one, which counts as a
// click on it. A button checked by a click or by ItemIndex makes its position
// the ItemIndex and raises the group's click (Click, OnClick).
//
// Changes: a button reacts to a click, Space or an arrow key only when the group
// allows changes (CanModify: always, for the plain group; a data-aware group asks
// its data link). A button hands its key downs and key presses to the group
// (its OnKeyDown/OnKeyPress and own handling) first; Backspace and Space are
// then dropped when the group does not allow changes. Up/Left and Down/Right
// move to the previous and next button (round), checking it. The checked button
// (else the first) is the group's tab stop.
//
// Layout (on loading, resizing, font, column and item changes; not while
// loading): with h the font's text height, per column = ceil(count / Columns),
// button width = (Width - 10) / Columns, button height = (Height - h - 5) / per
// column, top margin = ((Height - h - 5) mod per column) / 2 + h + 1; button i
// goes to column i / per column and row i mod per column, at left = column x
// width + 8 and top = row x height + top margin. Columns is clamped to 1 .. 16.
//
// Enabling or disabling the group does the same to every button.
#include <memory>
#include <vector>

#include "platform/classes/StringList.h"
#include "platform/vcl/Panel.h"
#include "src/controls/QvRadioButton.h"

class TQvGroupButton;

class TQvRadioGroup : public TGroupBox {
    VELMORA_CLASS(TQvRadioGroup)
public:
    explicit TQvRadioGroup(TComponent* owner);
    ~TQvRadioGroup() override;

    TStrings* Items() const noexcept { return items_.get(); }
    void SetItems(TStrings* items);   // copies the lines
    int ItemIndex() const noexcept { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const noexcept { return columns_; }
    void SetColumns(int columns);
    int ButtonCount() const noexcept { return static_cast<int>(buttons_.size()); }
    TQvGroupButton* Buttons(int index) const;   // nullptr out of range

    // Whether a user may change the selection now.
    virtual bool CanModify() const { return true; }
    // Places the buttons as described above.
    void ArrangeButtons();

    void SetEnabled(bool enabled) override;
    void Loaded() override;

protected:
    void Resize() override;
    // Told after the items changed and the buttons were made again.
    virtual void ItemsChanged() {}

private:
    friend class TQvGroupButton;
    void UpdateButtons();
    void ButtonClick(TQvGroupButton* button);
    void ButtonKeyDown(TQvGroupButton* button, uint16_t& key, TShiftState shift);
    void UpdateTabStops();
    int IndexOf(const TQvGroupButton* button) const;

    std::unique_ptr<TStringList> items_;
    std::vector<TQvGroupButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

// A button of a TQvRadioGroup, owned and parented by it.
class TQvGroupButton : public TQvRadioButton {
    VELMORA_CLASS(TQvGroupButton)
public:
    explicit TQvGroupButton(TQvRadioGroup* group);
    TQvRadioGroup* Group() const noexcept { return group_; }

    // Checks the button (and focuses it) when the group allows changes.
    void UserClick() override;
    // The button became checked: the group takes it as its selection.
    void Click() override;

protected:
    void KeyDown(uint16_t& key, TShiftState shift) override;
    void KeyPress(char32_t& key) override;

private:
    TQvRadioGroup* group_;
};
