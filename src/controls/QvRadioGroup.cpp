/*
 * One group box manages one button per item. Any change to Items runs UpdateButtons, which creates
 * or deletes buttons, sets their captions and checks, and then lays them out. Buttons report
 * clicks and keys back through the friend methods ButtonClick and ButtonKeyDown. itemIndex_ is the
 * selection they keep in step. updating_ stops the checks made during rebuilding from counting as
 * clicks. ArrangeButtons recomputes the grid after load, resize, font, column and item changes.
 */
#include "src/controls/QvRadioGroup.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"

// ---- TQvRadioGroup ----

const TClassInfo& TQvRadioGroup::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TQvRadioGroup", &TGroupBox::StaticClass(), [](TComponent* o) { return new TQvRadioGroup(o); });
        c.Add(ObjectProperty("Items", &TQvRadioGroup::Items, &TQvRadioGroup::SetItems));
        c.Add(Property("ItemIndex", &TQvRadioGroup::ItemIndex, &TQvRadioGroup::SetItemIndex));
        c.Add(Property("Columns", &TQvRadioGroup::Columns, &TQvRadioGroup::SetColumns));
        return c;
    }();
    return info;
}

TQvRadioGroup::TQvRadioGroup(TComponent* owner) : TGroupBox(owner), items_(std::make_unique<TStringList>()) {
    // Default size 185 x 105; no buttons exist yet to arrange.
    SetBoundsQuiet(0, 0, 185, 105);
    items_->OnChange = [this](TObject*) { UpdateButtons(); };
    // The buttons follow the font's height.
    Font()->OnChange = [this, fontChanged = Font()->OnChange](TObject* sender) {
        if (fontChanged) fontChanged(sender);
        ArrangeButtons();
    };
}

TQvRadioGroup::~TQvRadioGroup() {
    // Once marked, UpdateButtons and ArrangeButtons return at once, so tearing down the items and
    // buttons does no rebuilding or layout.
    MarkDestroying();
    items_->OnChange = nullptr;
}

void TQvRadioGroup::SetItems(TStrings* items) {
    if (items) items_->Assign(items);
}

TQvGroupButton* TQvRadioGroup::Buttons(int index) const {
    // Gives nullptr for -1 and any other index out of range.
    return index >= 0 && index < ButtonCount() ? buttons_[static_cast<size_t>(index)] : nullptr;
}

int TQvRadioGroup::IndexOf(const TQvGroupButton* button) const {
    const auto it = std::find(buttons_.begin(), buttons_.end(), button);
    return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

void TQvRadioGroup::UpdateButtons() {
    if (Destroying()) return;
    const int count = items_->Count();
    // For example, ItemIndex 4 with 3 items becomes 2, and with no items it becomes -1.
    if (itemIndex_ >= count) itemIndex_ = count - 1;
    // Buttons are removed from the end, so the remaining buttons keep their positions.
    while (ButtonCount() > count) {
        delete buttons_.back();
        buttons_.pop_back();
    }
    while (ButtonCount() < count) buttons_.push_back(new TQvGroupButton(this));
    {
        // Checking a button fires Click and then ButtonClick; the flag makes ButtonClick ignore
        // those checks, so itemIndex_ keeps its clamped value.
        updating_ = true;
        const TScopeGuard quiet([this] { updating_ = false; });
        for (int i = 0; i < count; ++i) {
            TQvGroupButton* b = buttons_[static_cast<size_t>(i)];
            b->SetCaption(items_->Strings(i));
            if (i != itemIndex_) b->SetChecked(false);
        }
        // The selected button is checked last, after all the others are unchecked.
        if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
    }
    UpdateTabStops();
    ArrangeButtons();
    // Called last, once the buttons and layout are final; a data-aware group re-matches its value
    // here.
    ItemsChanged();
}

void TQvRadioGroup::UpdateTabStops() {
    // With no selection, the first button is the tab stop.
    const int stop = itemIndex_ >= 0 ? itemIndex_ : 0;
    for (int i = 0; i < ButtonCount(); ++i) buttons_[static_cast<size_t>(i)]->SetTabStop(i == stop);
}

void TQvRadioGroup::ArrangeButtons() {
    // Skipped while loading, because Loaded calls it again.
    if (buttons_.empty() || ComponentState().Contains(TComponentStateItem::csLoading) || Destroying()) return;
    TCanvas measure;
    measure.Font()->Assign(Font());
    const int h = measure.TextHeight("0");
    const int count = ButtonCount();
    // Worked example: 5 items, 2 columns, Width 185, Height 105 and h 13 give perColumn 3, width
    // 87, space 87, height 29 and topMargin 14. Button 4 lands at left 95, top 43.
    const int perColumn = (count + columns_ - 1) / columns_;
    const int width = (Width() - 10) / columns_;
    const int space = Height() - h - 5;
    const int height = space / perColumn;
    const int topMargin = (space % perColumn) / 2 + h + 1;
    for (int i = 0; i < count; ++i) {
        TQvGroupButton* b = buttons_[static_cast<size_t>(i)];
        b->SetBounds((i / perColumn) * width + 8, (i % perColumn) * height + topMargin, width, height);
        b->Show();
    }
}

void TQvRadioGroup::SetColumns(int columns) {
    // The clamp keeps columns_ at least 1 for the divisions in ArrangeButtons.
    columns = std::clamp(columns, 1, 16);
    if (columns == columns_) return;
    columns_ = columns;
    ArrangeButtons();
}

void TQvRadioGroup::SetItemIndex(int index) {
    if (ComponentState().Contains(TComponentStateItem::csLoading) && buttons_.empty()) {
        // Only values below -1 are raised here; the upper clamp waits for UpdateButtons, once the
        // items exist.
        itemIndex_ = std::max(index, -1);   // the items come later; UpdateButtons clamps
        return;
    }
    // For example, with 3 buttons an index of 7 becomes 2.
    index = std::clamp(index, -1, ButtonCount() - 1);
    if (index == itemIndex_) return;
    // The old button is unchecked first, so the new check below is the only one left.
    if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(false);
    itemIndex_ = index;
    UpdateTabStops();
    // Checking the button counts as its click (ButtonClick).
    if (index >= 0) buttons_[static_cast<size_t>(index)]->SetChecked(true);
}

void TQvRadioGroup::ButtonClick(TQvGroupButton* button) {
    // Ignores the checks made while UpdateButtons rebuilds the buttons.
    if (updating_) return;
    itemIndex_ = IndexOf(button);
    UpdateTabStops();
    Click();
}

void TQvRadioGroup::ButtonKeyDown(TQvGroupButton* button, uint16_t& key, TShiftState shift) {
    // The group's OnKeyDown runs first, then its KeyDown; either one can set key to 0 to stop
    // further handling.
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key != 0) KeyDown(key, shift);
    if (key != VK_UP && key != VK_LEFT && key != VK_DOWN && key != VK_RIGHT) return;
    const int step = (key == VK_UP || key == VK_LEFT) ? -1 : 1;
    // Consumed even when changes are refused below, so an arrow key never reaches the button's own
    // handling.
    key = 0;
    const int count = ButtonCount();
    // Wraps around: with 3 buttons, Up from button 0 gives (0 - 1 + 3) % 3 = 2.
    const int next = (IndexOf(button) + step + count) % count;
    TQvGroupButton* target = buttons_[static_cast<size_t>(next)];
    if (!CanModify()) return;
    if (target->CanFocus()) target->SetFocus();
    // Checking fires the button's Click, which updates ItemIndex through ButtonClick.
    target->SetChecked(true);
}

void TQvRadioGroup::SetEnabled(bool enabled) {
    TGroupBox::SetEnabled(enabled);
    // Keeps every button's enabled state the same as the group's.
    for (TQvGroupButton* b : buttons_) b->SetEnabled(enabled);
}

void TQvRadioGroup::Loaded() {
    TGroupBox::Loaded();
    ArrangeButtons();
}

void TQvRadioGroup::Resize() {
    TGroupBox::Resize();
    ArrangeButtons();
}

// ---- TQvGroupButton ----

const TClassInfo& TQvGroupButton::StaticClass() {
    // Registered without a creation function; buttons are made only by UpdateButtons.
    static const TClassInfo info("TQvGroupButton", &TQvRadioButton::StaticClass());
    return info;
}

TQvGroupButton::TQvGroupButton(TQvRadioGroup* group) : TQvRadioButton(group), group_(group) {
    // Hidden until ArrangeButtons places it and shows it.
    SetVisible(false);
    SetEnabled(group->Enabled());
    SetParentShowHint(false);
    SetParent(group);
}

void TQvGroupButton::UserClick() {
    // Refused before anything moves the focus or checks the button.
    if (!group_->CanModify()) return;
    if (CanFocus()) SetFocus();
    TQvRadioButton::UserClick();
}

void TQvGroupButton::Click() {
    // The radio button handles the check first, then the group records the selection.
    TQvRadioButton::Click();
    group_->ButtonClick(this);
}

void TQvGroupButton::KeyDown(uint16_t& key, TShiftState shift) {
    group_->ButtonKeyDown(this, key, shift);
    if (key != 0) TQvRadioButton::KeyDown(key, shift);
}

void TQvGroupButton::KeyPress(char32_t& key) {
    // The group sees the key first and may clear it.
    group_->ForwardKeyPress(key);
    // Backspace and Space are dropped when the group refuses changes, so they cannot check the
    // button.
    if ((key == U'\b' || key == U' ') && !group_->CanModify()) key = 0;
    if (key != 0) TQvRadioButton::KeyPress(key);
}
