#include "src/query/ChkList.h"

#include <algorithm>

#include "platform/classes/IntegerConsts.h"
#include "platform/core/Strings.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Types.h"

const TClassInfo& TFCheckListBox::StaticClass() {
    static const TClassInfo info = [] {
        using C = TFCheckListBox;
        TClassInfo c("TFCheckListBox", &TCustomListBox::StaticClass(), [](TComponent* o) { return new C(o); });
        c.Add(Property("CheckStyle", &C::CheckStyle, &C::SetCheckStyle));
        c.Add(Property("BoxSize", &C::BoxSize, &C::SetBoxSize));
        c.Add(TypedProperty("BarColor", ColorType(), &C::BarColor, &C::SetBarColor));
        c.Add(EventProperty("OnCheck", &C::OnCheck));
        return c;
    }();
    return info;
}

namespace {

// The symbol of a mark: a character of the "WingDings" font and its colour.
struct TMarkSymbol {
    char32_t code;
    TColor color;
};

// By CheckStyle 1..4: {checked, unchecked}.
constexpr TMarkSymbol kSymbols[4][2] = {
    {{254, clRed}, {168, clBlack}},   // ticked box / empty box
    {{168, clBlack}, {254, clRed}},
    {{233, clRed}, {234, clBlack}},   // up arrow / down arrow
    {{234, clBlack}, {233, clRed}},
};

// TextOut takes UTF-8 text, so the symbol's code point is encoded first; for example, 254 becomes
// two bytes.
std::string Utf8(char32_t c) {
    std::string s;
    AppendUtf8(s, c);
    return s;
}

// The mark starts 4 pixels into the item. The text starts kTextGap after the mark, or 8 pixels
// from the left when no mark is drawn.
constexpr int kMarkLeft = 4;
constexpr int kTextGap = 8;

}  // namespace

TFCheckListBox::TFCheckListBox(TComponent* owner) : TCustomListBox(owner), barColor_(clActiveCaption) {
    // With a fixed owner-drawn style every row has ItemHeight pixels and is painted by DrawItem.
    // The default box of 18 fits inside the item height of 24.
    SetStyle(TListBoxStyle::lbOwnerDrawFixed);
    SetItemHeight(24);
    Font()->SetName("宋体");
    Font()->SetSize(11);
}

TFCheckListBox::~TFCheckListBox() {
    // The destructor body runs before checks_ is destroyed, so clearing the item objects here
    // means no item is left pointing at a freed mark.
    for (int i = 0; i < Items()->Count(); ++i) Items()->SetObjects(i, nullptr);
}

void TFCheckListBox::SetCheckStyle(int style) {
    checkStyle_ = style;
    Invalidate();
}

// For example, a BoxSize of 30 with an item height of 24 gives 24.
int TFCheckListBox::BoxSize() const noexcept { return std::min(boxSize_, ItemHeight()); }

void TFCheckListBox::SetBoxSize(int size) {
    // A negative size is stored as 0.
    boxSize_ = std::max(size, 0);
    Invalidate();
}

void TFCheckListBox::SetBarColor(TColor color) {
    barColor_ = color;
    Invalidate();
}

TCheck* TFCheckListBox::CheckOf(int index) const {
    if (index < 0 || index >= Items()->Count()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    auto* check = dynamic_cast<TCheck*>(Items()->Objects(index));
    // checks_ is mutable, so the const readers can create and purge marks. A new mark starts
    // unchecked, so an item reads as unchecked until it is set.
    if (!check) {
        // The item list does not own its objects: marks of items that left the
        // list are freed here, before a new one is made.
        std::erase_if(checks_, [this](const std::unique_ptr<TCheck>& c) { return Items()->IndexOfObject(c.get()) < 0; });
        checks_.push_back(std::make_unique<TCheck>());
        check = checks_.back().get();
        Items()->SetObjects(index, check);
    }
    return check;
}

bool TFCheckListBox::Checked(int index) const { return CheckOf(index)->Checked; }

void TFCheckListBox::SetChecked(int index, bool checked) {
    TCheck* check = CheckOf(index);
    // Setting the same state again neither repaints nor raises OnCheck.
    if (check->Checked == checked) return;
    check->Checked = checked;
    Invalidate();
    if (OnCheck) OnCheck(this, index);
}

TRect TFCheckListBox::CheckRect(int index) const {
    const TRect item = ItemRect(index);
    const int size = BoxSize();
    // For example, an item with top 48 and height 24, with a box of 18, gives top 48 + 3 = 51, so
    // the mark area runs from (4,51) to (22,69).
    return Bounds(kMarkLeft, item.Top + (item.Height() - size) / 2, size, size);
}

void TFCheckListBox::MoveItem(int from, int to) {
    const int count = Items()->Count();
    if (from < 0 || from >= count) return;
    // For example, a target of 10 among 5 items is clamped to 4. The item's object moves with its
    // string, so the mark follows the item.
    to = std::clamp(to, 0, count - 1);
    if (from != to) Items()->Move(from, to);
    SetItemIndex(to);
    Invalidate();
}

void TFCheckListBox::DrawItem(TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
    const bool selected = state.Contains(TOwnerDrawStateItem::odSelected);
    canvas.Brush()->SetColor(selected ? barColor_ : Color());
    canvas.FillRect(rect);
    // The clear brush keeps TextOut from painting over the background that was just filled.
    canvas.Brush()->SetStyle(TBrushStyle::bsClear);
    const std::string& text = Items()->Strings(index);
    // textTop is computed on each call because the canvas font changes between drawing the mark
    // and drawing the text. The text is therefore centred with the item font, not with the symbol
    // font.
    const auto textTop = [&] { return rect.Top + (rect.Height() - canvas.TextHeight(text)) / 2; };
    const TColor textColor = selected ? clHighlightText : Font()->Color();
    if (checkStyle_ <= 0) {
        canvas.Font()->SetColor(textColor);
        canvas.TextOut(rect.Left + kTextGap, textTop(), text);
        return;
    }
    // Styles above 4 use the fourth row of kSymbols. Column 0 holds the checked symbol and column
    // 1 the unchecked one.
    const TMarkSymbol& symbol = kSymbols[std::min(checkStyle_, 4) - 1][Checked(index) ? 0 : 1];
    const int size = BoxSize();
    canvas.Font()->SetName("WingDings");
    canvas.Font()->SetCharset(DEFAULT_CHARSET);
    canvas.Font()->SetHeight(size);
    // On a selected row, black symbols switch to the highlight-text colour to contrast with the
    // bar; red symbols keep their colour.
    canvas.Font()->SetColor(symbol.color == clBlack && selected ? clHighlightText : symbol.color);
    canvas.TextOut(rect.Left + kMarkLeft, rect.Top + (rect.Height() - size) / 2, Utf8(symbol.code));
    // The item font is restored before the text is drawn, after the symbol font was used for the
    // mark.
    canvas.Font()->Assign(Font());
    canvas.Font()->SetColor(textColor);
    canvas.TextOut(rect.Left + size + kTextGap, textTop(), text);
}

void TFCheckListBox::PaintOn(TCanvas& canvas) {
    canvas.Font()->Assign(Font());
    // At least one row is drawn even when the client area is shorter than one item. Only rows from
    // TopIndex onward that fit are painted.
    const int rows = std::max(ClientHeight() / ItemHeight(), 1);
    for (int i = TopIndex(); i < Items()->Count() && i < TopIndex() + rows; ++i) {
        TOwnerDrawState state;
        if (Selected(i)) state.Include(TOwnerDrawStateItem::odSelected);
        if (i == ItemIndex() && Focused()) state.Include(TOwnerDrawStateItem::odFocused);
        DrawItem(canvas, i, ItemRect(i), state);
    }
}

void TFCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListBox::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    const int index = ItemAtPos({x, y});
    // The pressed row is recorded only when DragReorder is set. Otherwise it stays -1, and MouseUp
    // moves nothing.
    dragFrom_ = dragReorder_ ? index : -1;
    if (index < 0 || checkStyle_ <= 0) return;
    const TRect mark = CheckRect(index);
    // The hit test is half-open: a press at x = Right or y = Bottom is outside the mark.
    if (x >= mark.Left && x < mark.Right && y >= mark.Top && y < mark.Bottom) SetChecked(index, !Checked(index));
}

void TFCheckListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomListBox::MouseUp(button, shift, x, y);
    const int from = dragFrom_;
    // dragFrom_ is reset before the checks, so a press can never carry over to a later release.
    dragFrom_ = -1;
    if (button != TMouseButton::mbLeft || from < 0 || from >= Items()->Count()) return;
    // Below the last item the dragged item goes to the end.
    const int at = ItemAtPos({std::clamp(x, 0, std::max(Width() - 1, 0)), y});
    // If no row is found, a release at or below the top moves the item to the end, while one above
    // the list leaves it in place.
    const int to = at >= 0 ? at : y >= 0 ? Items()->Count() - 1 : from;
    if (to != from) MoveItem(from, to);
}

void TFCheckListBox::KeyPress(char32_t& key) {
    if (key == U' ' && checkStyle_ > 0 && ItemIndex() >= 0) {
        SetChecked(ItemIndex(), !Checked(ItemIndex()));
        // The key is cleared so the base list box does not also handle the Space.
        key = 0;
        return;
    }
    TCustomListBox::KeyPress(key);
}

void AddSelectedItems(const TFCheckListBox& from, TFCheckListBox& to) {
    for (int i = 0; i < from.Items()->Count(); ++i) {
        const std::string& item = from.Items()->Strings(i);
        // Items are compared by text, so duplicates are skipped. Only the strings are copied: the
        // target's marks start unchecked.
        if (from.Selected(i) && to.Items()->IndexOf(item) < 0) to.Items()->Add(item);
    }
}

void DeleteSelectedItem(TFCheckListBox& list) {
    // Nothing happens without a current item. The deleted item's mark is freed at a later purge in
    // CheckOf.
    if (list.ItemIndex() >= 0) list.Items()->Delete(list.ItemIndex());
}
