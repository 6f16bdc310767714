/*
 * Implements a combo box as an edit with a list of items: ItemIndex names the chosen item, and the
 * edit text shows its string. Code sets the choice through SetItemIndex, which stays silent.
 * ChooseItem is the user's path: it raises OnChange, closes the list and raises OnSelect. The
 * choosing_ and silent_ flags tell Change whether a text change came from a choice or from typing,
 * and typing clears ItemIndex. Keys open and close the list, step through the items, and in
 * non-editable styles jump to an item by its first character.
 */
#include "platform/vcl/ComboBox.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/core/Strings.h"

const TTypeInfo& ComboBoxStyleType() {
    static const TTypeInfo t("TComboBoxStyle", TTypeKind::tkEnumeration,
                             {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return t;
}

const TClassInfo& TCustomComboBox::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TCustomComboBox", &TCustomEdit::StaticClass());
        c.Add(ObjectProperty("Items", &TCustomComboBox::Items));
        c.Add(Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex));
        c.Add(TypedProperty("Style", ComboBoxStyleType(), &TCustomComboBox::Style, &TCustomComboBox::SetStyle));
        c.Add(Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight));
        c.Add(Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount));
        c.Add(Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted));
        c.Add(Property("DroppedDown", &TCustomComboBox::DroppedDown, &TCustomComboBox::SetDroppedDown));
        c.Add(EventProperty("OnSelect", &TCustomComboBox::OnSelect));
        c.Add(EventProperty("OnDropDown", &TCustomComboBox::OnDropDown));
        c.Add(EventProperty("OnCloseUp", &TCustomComboBox::OnCloseUp));
        c.Add(EventProperty("OnDrawItem", &TCustomComboBox::OnDrawItem));
        c.Add(EventProperty("OnMeasureItem", &TCustomComboBox::OnMeasureItem));
        return c;
    }();
    return info;
}

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomEdit(owner), items_(std::make_unique<TStringList>()) {
    SetBoundsQuiet(0, 0, 145, 21);
    items_->OnChange = [this](TObject*) { ItemsChanged(); };
}

TCustomComboBox::~TCustomComboBox() { items_->OnChange = nullptr; }

void TCustomComboBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count()) index = -1;
    // choosing_ keeps Change from clearing the index this call sets, and silent_ keeps the text
    // change from reaching the edit's change handling. The guard clears both even if SetText
    // throws.
    choosing_ = silent_ = true;
    {
        const TScopeGuard restore([&] { choosing_ = silent_ = false; });
        itemIndex_ = index;
        SetText(index >= 0 ? ItemText(index) : std::string());
    }
    SelectAll();
}

void TCustomComboBox::Change() {
    // Typed text no longer names a chosen item.
    if (!choosing_) itemIndex_ = -1;
    if (!silent_) TCustomEdit::Change();
}

void TCustomComboBox::ChooseItem(int index) {
    if (index < 0 || index >= items_->Count()) return;
    const bool changed = index != itemIndex_;
    // Only choosing_ is set here, not silent_, so a text change caused by SetText still reaches
    // the edit's own Change.
    choosing_ = true;
    itemIndex_ = index;
    // The old text is kept so that choosing an item whose text is already shown can still be
    // reported.
    const std::string old = Text();
    {
        const TScopeGuard restore([&] { choosing_ = false; });
        SetText(ItemText(index));
    }
    SelectAll();
    // Choosing the item whose text is already shown still counts as a change of choice.
    if (changed && old == Text() && OnChange) OnChange(this);
    SetDroppedDown(false);
    if (OnSelect) OnSelect(this);
}

void TCustomComboBox::SetDroppedDown(bool v) {
    if (v == droppedDown_) return;
    droppedDown_ = v;
    if (v && OnDropDown) OnDropDown(this);
    if (!v && OnCloseUp) OnCloseUp(this);
}

bool TCustomComboBox::WantsKey(uint16_t key, TShiftState) const {
    // An open list takes Enter and Escape to close itself.
    return droppedDown_ && (key == VK_RETURN || key == VK_ESCAPE);
}

void TCustomComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    if (key == VK_F4 || (key == VK_DOWN && shift.Contains(TShiftStateItem::ssAlt))) {
        SetDroppedDown(!droppedDown_);
        key = 0;
        return;
    }
    if ((key == VK_RETURN || key == VK_ESCAPE) && droppedDown_) {
        SetDroppedDown(false);
        key = 0;
        return;
    }
    if (key == VK_UP || key == VK_DOWN) {
        // Up and Down step one item and stop at the ends. With 5 items and ItemIndex 2, Up gives
        // 1. At 4, Down gives min(5,4) = 4, so nothing happens. With no choice (-1), either key
        // picks item 0.
        const int to = key == VK_UP ? std::max(itemIndex_ - 1, 0) : std::min(itemIndex_ + 1, items_->Count() - 1);
        if (to >= 0 && to != itemIndex_) {
            const bool open = droppedDown_;
            ChooseItem(to);
            // ChooseItem closes the list, so a list that was open is opened again, raising
            // OnCloseUp and then OnDropDown.
            if (open) SetDroppedDown(true);
        }
        key = 0;
        return;
    }
    if (Editable()) TCustomEdit::KeyDown(key, shift);
}

void TCustomComboBox::KeyPress(char32_t& key) {
    if (Editable()) {
        TCustomEdit::KeyPress(key);
        return;
    }
    if (key < U' ') return;
    // The next item (after the current one, wrapping) that starts with the character.
    const std::string prefix = FromChars(std::u32string(1, key));
    const int n = items_->Count();
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index non-negative. With no choice (-1), the search starts at item 0.
        // With 4 items and ItemIndex 3, it starts at item 0 and ends on item 3, the current one.
        const int i = (itemIndex_ + k + n) % n;
        const std::string s = ItemText(i);
        if (s.size() >= prefix.size() && SameText(std::string_view(s).substr(0, prefix.size()), prefix)) {
            ChooseItem(i);
            return;
        }
    }
}

void TCustomComboBox::ItemsChanged() {
    // Only a choice beyond the new count is cleared; the shown text stays as it was.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
}

std::string TCustomComboBox::ItemText(int index) const { return items_->Strings(index); }

int TCustomComboBox::MeasureItem(int index) {
    int h = itemHeight_;
    // Only csOwnerDrawVariable asks OnMeasureItem, which may change h. Other styles give every
    // item ItemHeight.
    if (style_ == TComboBoxStyle::csOwnerDrawVariable && OnMeasureItem) OnMeasureItem(this, index, h);
    return h;
}

void TCustomComboBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
    canvas_ = &canvas;
    canvas.Font()->Assign(Font());
    {
        const TScopeGuard restore([&] { canvas_ = nullptr; });
        const bool ownerDraw =
            style_ == TComboBoxStyle::csOwnerDrawFixed || style_ == TComboBoxStyle::csOwnerDrawVariable;
        if (ownerDraw && OnDrawItem) {
            OnDrawItem(this, index, rect, state);
        } else {
            const bool sel = state.Contains(TOwnerDrawStateItem::odSelected);
            canvas.Brush()->SetColor(sel ? clHighlight : Color());
            canvas.FillRect(rect);
            canvas.Font()->SetColor(sel ? clHighlightText : Font()->Color());
            if (index >= 0 && index < items_->Count())
                canvas.AlignedText(rect, ItemText(index), TAlignment::taLeftJustify);
        }
    }
}

const TClassInfo& TComboBox::StaticClass() {
    static const TClassInfo info("TComboBox", &TCustomComboBox::StaticClass(),
                                 [](TComponent* o) { return new TComboBox(o); });
    return info;
}
