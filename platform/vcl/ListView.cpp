/*
 * Implements the list view: class registration, items owned through unique_ptr, selection,
 * in-place caption editing, keyboard and mouse handling, and painting. Each item keeps a back
 * pointer to its view, which it uses to reach the view's item list, MultiSelect setting and
 * SelectionChanged, and to redraw after a caption change. Every selection change goes through
 * TListItem::SetSelected, which raises OnSelectItem and OnChange. RowHeight and HeaderHeight give
 * the geometry that hit-testing, the editor's placement and painting all share, so clicks, the
 * editor and the painted rows line up. The editor is one TEdit, created on the first edit and
 * reused after that.
 */
#include "platform/vcl/ListView.h"

#include <algorithm>

#include "platform/vcl/ImageList.h"

namespace {
const TTypeInfo& ViewStyleType() {
    // The names follow the order of the TViewStyle enumerators.
    static const TTypeInfo t("TViewStyle", TTypeKind::tkEnumeration, {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return t;
}
}  // namespace

const TClassInfo& TListColumn::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TListColumn", &TCollectionItem::StaticClass());
        c.Add(Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption));
        c.Add(Property("Width", &TListColumn::Width, &TListColumn::SetWidth));
        c.Add(TypedProperty("Alignment", AlignmentType(), &TListColumn::Alignment, &TListColumn::SetAlignment));
        return c;
    }();
    return info;
}

TListColumn::TListColumn(TCollection* c) : TCollectionItem(c) {}

const TClassInfo& TListColumns::StaticClass() {
    static const TClassInfo info("TListColumns", &TCollection::StaticClass());
    return info;
}

const TClassInfo& TListItem::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TListItem", &TPersistent::StaticClass());
        c.Add(Property("Caption", &TListItem::Caption, &TListItem::SetCaption));
        c.Add(ObjectProperty("SubItems", &TListItem::SubItems));
        c.Add(Property("ImageIndex", &TListItem::ImageIndex, &TListItem::SetImageIndex));
        c.Add(Property("Checked", &TListItem::Checked, &TListItem::SetChecked));
        c.Add(Property("Selected", &TListItem::Selected, &TListItem::SetSelected));
        return c;
    }();
    return info;
}

// The owner may be null; each method that reaches the view checks owner_ first.
TListItem::TListItem(TListView* owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

TListItem::~TListItem() = default;

void TListItem::SetCaption(const std::string& c) {
    caption_ = c;
    if (owner_) owner_->Invalidate();
}

void TListItem::SetSelected(bool v) {
    // Setting the value the item already has raises no events.
    if (v == selected_) return;
    // In single selection, every other selected item is cleared and reported before this one is
    // selected.
    if (v && owner_ && !owner_->multiSelect_)
        for (auto& other : owner_->items_)
            if (other.get() != this && other->selected_) {
                other->selected_ = false;
                owner_->SelectionChanged(other.get(), false);
            }
    selected_ = v;
    // Deselecting also reports, with selected false.
    if (owner_) owner_->SelectionChanged(this, v);
}

// Searches the view's items in order; a detached item gives -1.
int TListItem::Index() const {
    if (!owner_) return -1;
    auto& items = owner_->items_;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this) return static_cast<int>(i);
    return -1;
}

// A detached item does nothing, since it has no owner to delete it from.
void TListItem::Delete() {
    if (owner_) owner_->DeleteItem(Index());
}

bool TListItem::EditCaption() { return owner_ && owner_->EditCaption(this); }

const TClassInfo& TListView::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TListView", &TWinControl::StaticClass(), [](TComponent* o) { return new TListView(o); });
        c.Add(ObjectProperty("Columns", &TListView::Columns));
        c.Add(TypedProperty("ViewStyle", ViewStyleType(), &TListView::ViewStyle, &TListView::SetViewStyle));
        c.Add(Property("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly));
        c.Add(Property("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect));
        c.Add(Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect));
        c.Add(Property("GridLines", &TListView::GridLines, &TListView::SetGridLines));
        c.Add(Property("Checkboxes", &TListView::Checkboxes, &TListView::SetCheckboxes));
        c.Add(Property("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders));
        c.Add(ObjectProperty("SmallImages", &TListView::SmallImages, &TListView::SetSmallImages));
        c.Add(Property("ItemIndex", &TListView::ItemIndex, &TListView::SetItemIndex));
        c.Add(EventProperty("OnEditing", &TListView::OnEditing));
        c.Add(EventProperty("OnEdited", &TListView::OnEdited));
        c.Add(EventProperty("OnSelectItem", &TListView::OnSelectItem));
        c.Add(EventProperty("OnColumnClick", &TListView::OnColumnClick));
        c.Add(EventProperty("OnChange", &TListView::OnChange));
        return c;
    }();
    return info;
}

TListView::TListView(TComponent* owner) : TWinControl(owner), columns_(std::make_unique<TListColumns>(this)) {
    SetBoundsQuiet(0, 0, 250, 150);
    SetTabStop(true);
    SetColor(clWindow);
}

TListView::~TListView() {
    MarkDestroying();
    // Items are destroyed after this body runs; with owner_ cleared, any item code that runs
    // during teardown no longer reaches back into the view.
    for (auto& item : items_) item->owner_ = nullptr;
}

TListItem* TListView::Items(int index) const {
    // With 3 items, Items(3) throws and Items(2) returns the last one.
    if (index < 0 || index >= ItemCount()) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

TListItem* TListView::AddItem() { return InsertItem(ItemCount()); }

TListItem* TListView::InsertItem(int index) {
    // Out-of-range indices are clamped rather than rejected: -5 inserts at the front, and 10 on a
    // three-item list appends at index 3.
    index = std::clamp(index, 0, ItemCount());
    items_.insert(items_.begin() + index, std::make_unique<TListItem>(this));
    Invalidate();
    return items_[static_cast<size_t>(index)].get();
}

void TListView::DeleteItem(int index) {
    TListItem* item = Items(index);
    // The editor is closed without keeping its text before the item is freed, so editing_ never
    // points to a deleted item.
    if (item == editing_) EndEdit(false);
    items_.erase(items_.begin() + index);
    Invalidate();
}

void TListView::ClearItems() {
    // An open edit is dropped before every item is destroyed.
    if (editing_) EndEdit(false);
    items_.clear();
    Invalidate();
}

void TListView::SetSmallImages(TImageList* images) {
    // The old image list stops notifying this view; Notification clears the pointer if the list is
    // freed.
    if (smallImages_) RemoveFreeNotification(smallImages_);
    smallImages_ = images;
    if (images) FreeNotification(images);
}

void TListView::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == smallImages_) smallImages_ = nullptr;
    TWinControl::Notification(component, operation);
}

// A font height can be negative; a height of -11 gives rows of 15 pixels.
int TListView::RowHeight() const { return std::abs(Font()->Height()) + 4; }

int TListView::HeaderHeight() const {
    return viewStyle_ == TViewStyle::vsReport && showColumnHeaders_ ? RowHeight() : 0;
}

TListItem* TListView::Selected() const {
    // With several items selected, the first in item order is returned.
    for (auto& item : items_)
        if (item->selected_) return item.get();
    return nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // Going through each item's SetSelected raises the events for every item that is deselected; a
    // null item leaves nothing selected.
    for (auto& other : items_)
        if (other.get() != item && other->selected_) other->SetSelected(false);
    if (item) item->SetSelected(true);
}

int TListView::ItemIndex() const {
    TListItem* s = Selected();
    return s ? s->Index() : -1;
}

// An index out of range clears the selection instead of throwing.
void TListView::SetItemIndex(int index) { SetSelected(index >= 0 && index < ItemCount() ? Items(index) : nullptr); }

void TListView::SelectionChanged(TListItem* item, bool selected) {
    Invalidate();
    if (OnSelectItem) OnSelectItem(this, item, selected);
    if (OnChange) OnChange(this);
}

bool TListView::EditCaption(TListItem* item) {
    // Refuses a null item, a read-only view, and an item that belongs to another view.
    if (!item || readOnly_ || item->owner_ != this) return false;
    // An edit that is already open is kept before the new one starts.
    if (editing_) EndEdit(true);
    bool allow = true;
    // OnEditing can refuse the edit by setting allow to false.
    if (OnEditing) OnEditing(this, item, allow);
    if (!allow) return false;
    editing_ = item;
    if (!editor_) {
        editor_ = new TEdit(this);
        editor_->SetParent(this);
        // Enter keeps the text and Escape drops it; the key is set to 0 so the editor does not
        // handle it as well.
        editor_->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
            if (key == VK_RETURN || key == VK_ESCAPE) {
                const bool keep = key == VK_RETURN;
                key = 0;
                EndEdit(keep);
            }
        };
    }
    // The editor covers the item's row in the first column: with a header of 15, rows of 15 and
    // item 2, its top is 45. Its width is the first column's width, or the view's width when there
    // are no columns.
    editor_->SetBounds(0, HeaderHeight() + item->Index() * RowHeight(),
                       columns_->Count() > 0 ? columns_->Items(0)->Width() : Width(), RowHeight());
    editor_->SetText(item->Caption());
    editor_->Show();
    // The focus moves to the editor only if the view had it.
    if (Focused()) editor_->SetFocus();
    editor_->SelectAll();
    return true;
}

void TListView::EndEdit(bool keep) {
    if (!editing_) return;
    TListItem* item = editing_;
    // editing_ is cleared first, so a nested EndEdit call, for example from the editor's key
    // handler or from focus changes, returns at once.
    editing_ = nullptr;
    // The text is read before the editor is hidden.
    std::string text = editor_->Text();
    const bool hadFocus = editor_->Focused();
    editor_->Hide();
    // The focus comes back to the view only when the editor held it.
    if (hadFocus && CanFocus()) SetFocus();
    if (!keep) return;
    // OnEdited gets the text by reference, so it can change what becomes the caption.
    if (OnEdited) OnEdited(this, item, text);
    item->SetCaption(text);
}

void TListView::KeyDown(uint16_t& key, TShiftState) {
    // With no selection, ItemIndex is -1: Down gives min(0, count-1) and Up gives max(-2, 0), so
    // both land on item 0. On an empty list, Down and End give -1, and nothing changes.
    int to = ItemIndex();
    switch (key) {
        case VK_UP: to = std::max(to - 1, 0); break;
        case VK_DOWN: to = std::min(to + 1, ItemCount() - 1); break;
        case VK_HOME: to = 0; break;
        case VK_END: to = ItemCount() - 1; break;
        case VK_F2:
            // With no selection, EditCaption receives nullptr and opens nothing, but the key is
            // still consumed.
            EditCaption(Selected());
            key = 0;
            return;
        default: return;
    }
    // A navigation key is consumed even when the selection does not move.
    key = 0;
    if (to >= 0 && to != ItemIndex()) SetItemIndex(to);
}

void TListView::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TWinControl::MouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // Columns span from their left edge up to, but not including, left plus width: widths 50 and
    // 80 put x=60 in column 1. A click past the last column raises nothing.
    if (y < HeaderHeight()) {
        // The header: a column click.
        int left = 0;
        for (int i = 0; i < columns_->Count(); ++i) {
            const int w = columns_->Items(i)->Width();
            if (x >= left && x < left + w) {
                if (OnColumnClick) OnColumnClick(this, columns_->Items(i));
                return;
            }
            left += w;
        }
        return;
    }
    // With a header of 15 and rows of 15, y=47 falls on row (47-15)/15 = 2.
    const int row = (y - HeaderHeight()) / RowHeight();
    if (row < 0 || row >= ItemCount()) return;
    // With MultiSelect, Ctrl toggles the clicked item; any other click selects only that item.
    if (multiSelect_ && shift.Contains(TShiftStateItem::ssCtrl))
        Items(row)->SetSelected(!Items(row)->Selected());
    else
        SetSelected(Items(row));
}

void TListView::PaintOn(TCanvas& canvas) {
    canvas.Font()->Assign(Font());
    const int h = RowHeight();
    int y = 0;
    // The header row is painted only in the report style with headers shown; the items then start
    // below it.
    if (HeaderHeight() > 0) {
        int x = 0;
        for (int i = 0; i < columns_->Count(); ++i) {
            const TRect r = Bounds(x, 0, columns_->Items(i)->Width(), h);
            canvas.Brush()->SetColor(clBtnFace);
            canvas.FillRect(r);
            canvas.AlignedText(r, columns_->Items(i)->Caption(), columns_->Items(i)->Alignment());
            x += r.Width();
        }
        y = h;
    }
    for (auto& item : items_) {
        int x = 0;
        // The report style paints one cell per column, or one cell when there are no columns; the
        // other styles paint one cell as wide as the view.
        const int cols = viewStyle_ == TViewStyle::vsReport ? std::max(columns_->Count(), 1) : 1;
        for (int c = 0; c < cols; ++c) {
            const int w = viewStyle_ == TViewStyle::vsReport && columns_->Count() ? columns_->Items(c)->Width() : Width();
            const TRect r = Bounds(x, y, w, h);
            // Only the first cell of a selected item is highlighted unless RowSelect is on.
            const bool highlight = item->Selected() && (c == 0 || rowSelect_);
            canvas.Brush()->SetColor(highlight ? clHighlight : Color());
            canvas.FillRect(r);
            // The caption stands beside the item's image, not over it.
            TRect textRect = r;
            // The image is drawn only in the first cell.
            if (c == 0 && smallImages_) {
                smallImages_->Draw(canvas, r.Left, r.Top, item->ImageIndex());
                textRect.Left += smallImages_->Width();
            }
            // Column c shows sub-item c-1; a row with fewer sub-items shows empty cells.
            const std::string text = c == 0 ? item->Caption()
                                            : (c - 1 < item->SubItems()->Count() ? item->SubItems()->Strings(c - 1) : "");
            // The alignment comes from column c; in a style other than report, c is always 0, so
            // column 0's alignment is used.
            canvas.AlignedText(textRect, text, columns_->Count() ? columns_->Items(c)->Alignment() : TAlignment::taLeftJustify);
            x += w;
        }
        y += h;
    }
}
