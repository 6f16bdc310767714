#pragma once
// `TFCheckListBox`: an owner-drawn list box whose items each carry a two-state
// mark, drawn as a symbol of the "WingDings" font in front of the item's text.
// The query dialog's chosen sort list uses the mark as the descending flag
// (CheckStyle 4: an up arrow for ascending, a down arrow for descending).
//
// Marks live in a small `TCheck` object attached to the item (the item list's
// object; the list box owns it), made unchecked the first time it is read.
//
// Input: a left press inside an item's mark area (4 pixels from the left,
// BoxSize wide and high, vertically centred in the item) toggles that item; a
// press elsewhere only selects. Space toggles the selected item. With
// DragReorder, pressing an item and releasing the button over another row
// moves it there (below the last item: to the end); OnDragOver may refuse.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/ListBox.h"

// The mark of one item.
class TCheck : public TObject {
public:
    bool Checked = false;
};

using TCheckEvent = std::function<void(TObject* sender, int index)>;

class TFCheckListBox : public TCustomListBox {
    VELMORA_CLASS(TFCheckListBox)
public:
    // Owner-drawn, item height 24, font "宋体" size 11.
    explicit TFCheckListBox(TComponent* owner);
    ~TFCheckListBox() override;

    // 1..4 pick the symbols (see the .cpp); 0 or less draws no mark.
    int CheckStyle() const noexcept { return checkStyle_; }
    void SetCheckStyle(int style);
    // The symbol's size in pixels, never more than the item height.
    int BoxSize() const noexcept;
    void SetBoxSize(int size);
    // Background of selected items; the active-caption colour by default.
    TColor BarColor() const noexcept { return barColor_; }
    void SetBarColor(TColor color);
    bool DragReorder() const noexcept { return dragReorder_; }
    void SetDragReorder(bool v) { dragReorder_ = v; }

    // The item's mark. Raises EListError outside the items.
    bool Checked(int index) const;
    // A different state repaints the item and raises OnCheck.
    void SetChecked(int index, bool checked);
    // The mark area of an item, in client coordinates.
    TRect CheckRect(int index) const;
    // Moves item `from` (with its mark) to `to` (clamped to the last index) and
    // selects it there.
    void MoveItem(int from, int to);

    // Draws one item: background, mark symbol, text (see the .cpp).
    void DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state);
    void PaintOn(TCanvas& canvas) override;

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    TCheckEvent OnCheck;

protected:
    void KeyPress(char32_t& key) override;

private:
    TCheck* CheckOf(int index) const;
    mutable std::vector<std::unique_ptr<TCheck>> checks_;   // the marks the items point to
    int checkStyle_ = 1;
    int boxSize_ = 18;
    TColor barColor_;
    bool dragReorder_ = false;
    int dragFrom_ = -1;
};

// The sort-field choosers: the selected items of `from` that `to` lacks are
// appended to `to`; the selected item of `list` is deleted.
void AddSelectedItems(const TFCheckListBox& from, TFCheckListBox& to);
void DeleteSelectedItem(TFCheckListBox& list);
