/*
 * Implements menu items as a tree in which each item keeps pointers to its sub-items and deletes
 * them when it is cleared or destroyed, with every menu owning one invisible root item. Shortcuts
 * are packed into 16 bits, with the key code in the low byte and the modifier flags in the high
 * bits, and can be converted to and from text. A single file-scope pointer records the one open
 * menu. DropDown and CloseUp set it together with the menu's open item and selection, and every
 * change is reported to the control observer through Changed. MenuKey, Accelerate and IsShortCut
 * route keys to Choose or Click, which close the open menu before an item's action runs.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/core/Strings.h"
#include "platform/vcl/ControlObserver.h"
#include "platform/vcl/ImageList.h"

namespace {
// Pairs a key code with its display text; the table is read in both directions, by KeyText and by
// TextToShortCut.
struct KeyName {
    uint16_t key;
    const char* name;
};
constexpr KeyName kKeyNames[] = {
    {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},   {VK_RETURN, "Enter"}, {VK_ESCAPE, "Esc"},  {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},     {VK_HOME, "Home"},   {VK_LEFT, "Left"},
    {VK_UP, "Up"},     {VK_RIGHT, "Right"}, {VK_DOWN, "Down"},  {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
};

// An empty result means the key has no name, and both ShortCutToText and TextToShortCut then treat
// it as no shortcut.
std::string KeyText(uint16_t key) {
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
    // For example, VK_F1 + 4 gives "F5".
    if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
    for (const auto& k : kKeyNames)
        if (k.key == key) return k.name;
    return {};
}
}  // namespace

// Only the low byte of the key is kept. For example, 'S' (0x53) with Ctrl gives 0x4053.
TShortCut ShortCut(uint16_t key, TShiftState shift) {
    TShortCut s = key & 0xFF;
    if (shift.Contains(TShiftStateItem::ssShift)) s |= scShift;
    if (shift.Contains(TShiftStateItem::ssCtrl)) s |= scCtrl;
    if (shift.Contains(TShiftStateItem::ssAlt)) s |= scAlt;
    return s;
}

std::string ShortCutToText(TShortCut s) {
    // When the key part has no name, the whole text is empty, even if modifiers are set, so 0
    // gives "".
    const std::string key = KeyText(s & 0xFF);
    if (key.empty()) return {};
    std::string out;
    // Modifiers are always written in the order Shift, Ctrl, Alt, so scCtrl|scAlt|'V' gives
    // "Ctrl+Alt+V".
    if (s & scShift) out += "Shift+";
    if (s & scCtrl) out += "Ctrl+";
    if (s & scAlt) out += "Alt+";
    return out + key;
}

TShortCut TextToShortCut(const std::string& text) {
    TShortCut mods = 0;
    std::string_view rest = text;
    for (;;) {
        // Prefixes are accepted in any order and any case. The strict '>' demands a key name after
        // the '+', so a bare "Shift+" is left unstripped and ends up matching no key.
        if (rest.size() > 6 && SameText(rest.substr(0, 6), "Shift+")) { mods |= scShift; rest.remove_prefix(6); }
        else if (rest.size() > 5 && SameText(rest.substr(0, 5), "Ctrl+")) { mods |= scCtrl; rest.remove_prefix(5); }
        else if (rest.size() > 4 && SameText(rest.substr(0, 4), "Alt+")) { mods |= scAlt; rest.remove_prefix(4); }
        else break;
    }
    // Tries every key code from 1 to 255 through KeyText, so only names KeyText produces are
    // accepted. For example, "ctrl+s" gives scCtrl|'S' = 0x4053, and anything unknown gives 0.
    for (uint16_t key = 1; key < 256; ++key) {
        const std::string name = KeyText(key);
        if (!name.empty() && SameText(name, rest)) return static_cast<TShortCut>(key | mods);
    }
    return 0;
}

// A lone '&' is dropped, including a trailing one, and "&&" becomes one '&'. For example, "Save &&
// &Exit" gives "Save & Exit".
std::string StripHotkey(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

char32_t GetHotkey(const std::string& caption) {
    // Stops one short of the end, so a trailing '&' yields no hotkey. "&&" pairs are skipped, so
    // in "&&Save &as" the hotkey is 'A'.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const char c = caption[i + 1];
        // Only 'a'..'z' is upper-cased; any other byte after the '&' is returned as its unsigned
        // byte value.
        return static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c));
    }
    return 0;
}

namespace {
// The one open menu. DropDown sets it and CloseUp clears it, and the TMenuItem destructor and
// Click check it.
TMenu* openMenu = nullptr;

bool Selectable(const TMenuItem* item) { return item->Enabled() && item->Visible() && !item->IsLine(); }

// The index of the next selectable sub-item of `parent` after `from` in direction
// `step`, wrapping round; -1 when there is none.
int NextSelectable(const TMenuItem* parent, int from, int step) {
    const int count = parent->Count();
    for (int n = 1; n <= count; ++n) {
        // The double modulo keeps negative steps in range. With count 4 and step -1 from index 0,
        // it gives (-1 % 4 + 4) % 4 = 3. The start index itself is tried last, and a count of 0
        // skips the loop, so there is no modulo by zero.
        const int i = ((from + step * n) % count + count) % count;
        if (Selectable(parent->Items(i))) return i;
    }
    return -1;
}
}  // namespace

// ---- TMenuItem ----

const TClassInfo& TMenuItem::StaticClass() {
    // Built once as a function-local static; the factory lambda creates an item owned by the given
    // component.
    static const TClassInfo info = [] {
        TClassInfo c("TMenuItem", &TComponent::StaticClass(), [](TComponent* o) { return new TMenuItem(o); });
        c.Add(Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption));
        c.Add(Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut));
        c.Add(Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked));
        c.Add(Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem));
        c.Add(Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex));
        c.Add(Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck));
        c.Add(Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled));
        c.Add(Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible));
        c.Add(Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint));
        c.Add(Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex));
        c.Add(EventProperty("OnClick", &TMenuItem::OnClick));
        c.Add(EventProperty("OnDrawItem", &TMenuItem::OnDrawItem));
        c.Add(EventProperty("OnMeasureItem", &TMenuItem::OnMeasureItem));
        return c;
    }();
    return info;
}

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    // Closing the open menu when it shows this item's sub-items keeps openItem_ from being left
    // pointing at a freed item. Each deleted child removes itself from items_ through its parent_
    // link, which is what lets Clear's loop end.
    MarkDestroying();
    if (openMenu && openMenu->OpenItem() == this) openMenu->CloseUp();
    Clear();
    if (parent_) parent_->Remove(this);
}

void TMenuItem::SetChecked(bool v) {
    // Only checking a radio item that has a parent unchecks anything. Siblings' checked_ is
    // written directly, so the uncheck does not recurse; unchecking touches only this item.
    checked_ = v;
    if (v && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count()) throw EListError("Menu index out of range (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    if (item->parent_) throw EInvalidOperation("Menu inserted twice");
    // Walking up the ancestors rejects inserting an item into itself or into one of its
    // descendants, which would form a cycle.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item) throw EInvalidOperation("A menu item cannot hold itself");
    // For example, Insert(99) into three items appends at index 3, and Insert(-1) inserts at 0.
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

// Detaches without freeing; an item that is not a child is ignored.
void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

// The item's destructor removes it from this list.
void TMenuItem::Delete(int index) { delete Items(index); }

void TMenuItem::Clear() {
    while (!items_.empty()) delete items_.back();
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    for (TMenuItem* i : items_)
        if (SameText(StripHotkey(i->caption_), StripHotkey(caption))) return i;
    return nullptr;
}

void TMenuItem::Click() {
    if (!enabled_) return;
    // If the item belongs to the open menu's tree, that menu is closed before AutoCheck and
    // OnClick run, so the handlers see it closed.
    if (TMenu* open = TMenu::OpenMenu()) {
        const TMenuItem* root = this;
        while (root->parent_) root = root->parent_;
        if (root == open->Items()) open->CloseUp();
    }
    if (autoCheck_) SetChecked(!checked_);
    if (OnClick) OnClick(this);
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
    // A disabled or hidden item hides its whole subtree from the search, and a shortcut of 0 never
    // matches. The search is depth-first with parents before children.
    if (shortCut == 0 || !enabled_ || !visible_) return nullptr;
    if (shortCut_ == shortCut) return this;
    for (TMenuItem* i : items_)
        if (TMenuItem* found = i->FindShortCut(shortCut)) return found;
    return nullptr;
}

void TMenuItem::DrawItem(TCanvas& canvas, const TRect& rect, bool selected) {
    // A handler replaces the default drawing entirely.
    if (OnDrawItem) {
        OnDrawItem(this, &canvas, rect, selected);
        return;
    }
    canvas.Brush()->SetColor(selected ? clHighlight : clMenu);
    canvas.FillRect(rect);
    canvas.Font()->SetColor(selected ? clHighlightText : (enabled_ ? clMenuText : clGrayText));
    canvas.AlignedText(rect, StripHotkey(caption_), TAlignment::taLeftJustify);
}

void TMenuItem::MeasureItem(TCanvas& canvas, int& width, int& height) {
    // The default size is the stripped text width + 16, with a height of 8 for a line or the text
    // height + 6 otherwise. OnMeasureItem receives these defaults by reference and may change
    // them.
    width = canvas.TextWidth(StripHotkey(caption_)) + 16;
    height = IsLine() ? 8 : canvas.TextHeight(caption_) + 6;
    if (OnMeasureItem) OnMeasureItem(this, &canvas, width, height);
}

// ---- menus ----

const TClassInfo& TMenu::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TMenu", &TComponent::StaticClass());
        c.Add(Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw));
        c.Add(ObjectProperty("Images", &TMenu::Images, &TMenu::SetImages));
        c.Add(ObjectProperty("Items", &TMenu::Items));
        return c;
    }();
    return info;
}

// The root item is created with this menu as its owner.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

TMenu::~TMenu() {   // the root item is owned and freed with its sub-items
    // Only acts when this menu is the open one, so the file-scope pointer never refers to a
    // destroyed menu.
    CloseUp();
}

TMenu* TMenu::OpenMenu() noexcept { return openMenu; }

void TMenu::DropDown(TMenuItem* item) {
    // Closing another open menu first also notifies that menu's observer.
    if (openMenu && openMenu != this) openMenu->CloseUp();
    openMenu = this;
    openItem_ = item;
    // Starting from -1 selects the first selectable sub-item, or -1 when there is none.
    selected_ = NextSelectable(item, -1, 1);
    Changed();
}

void TMenu::CloseUp() {
    if (openMenu != this) return;
    openMenu = nullptr;
    openItem_ = nullptr;
    selected_ = -1;
    Changed();
}

void TMenu::Changed() {
    if (TControlObserver* o = ControlObserver()) o->MenuChanged(*this);
}

void TMenu::Select(int index) {
    // A closed menu, an out-of-range index, an unselectable item or an unchanged index is ignored,
    // so no redundant notification is sent.
    if (!IsOpen() || index < 0 || index >= openItem_->Count() || !Selectable(openItem_->Items(index)) ||
        index == selected_)
        return;
    selected_ = index;
    Changed();
}

void TMenu::Choose(TMenuItem* item) {
    // An item with sub-items opens them and leaves the menu open. Otherwise the menu closes even
    // if Click then ignores a disabled item.
    if (item->Count() > 0) {
        DropDown(item);
        return;
    }
    CloseUp();
    item->Click();
}

void TMenu::MenuKey(uint16_t key) {
    if (!IsOpen()) return;
    const int count = openItem_->Count();
    // Items may have been removed while the menu was open, so a stale selection is reset.
    if (selected_ >= count) selected_ = -1;
    switch (key) {
        case VK_ESCAPE: CloseUp(); return;
        case VK_UP:
        case VK_DOWN:
            // Down from no selection reaches the first selectable item. Changed is raised even
            // when the selection does not move.
            selected_ = NextSelectable(openItem_, selected_, key == VK_DOWN ? 1 : -1);
            Changed();
            return;
        case VK_RETURN:
            // Re-checked at key time, since the item's enabled or visible state may have changed
            // after it was selected.
            if (selected_ >= 0 && Selectable(openItem_->Items(selected_))) Choose(openItem_->Items(selected_));
            return;
        case VK_RIGHT:
            if (selected_ >= 0 && Selectable(openItem_->Items(selected_)) && openItem_->Items(selected_)->Count() > 0)
                DropDown(openItem_->Items(selected_));
            return;
        case VK_LEFT: {
            // Back to the level above, with the item we came from selected; a main
            // menu has no level above its dropped-down top-level items.
            TMenuItem* from = openItem_;
            const bool topOfMainMenu = from->Parent() == items_ && dynamic_cast<TMainMenu*>(this);
            if (from->Parent() && !topOfMainMenu) {
                DropDown(from->Parent());
                // DropDown selected the first selectable item; this replaces that with the level
                // just left. For example, Left from File > Recent reopens File with Recent
                // selected.
                selected_ = from->MenuIndex();
                Changed();
            }
            return;
        }
        default:
            for (int i = 0; i < count; ++i) {
                TMenuItem* item = openItem_->Items(i);
                // The key code is compared with the upper-cased accelerator, so a letter key
                // matches a caption such as "&open". The first selectable match is chosen.
                if (Selectable(item) && GetHotkey(item->Caption()) == key) {
                    Choose(item);
                    return;
                }
            }
    }
}

bool TMenu::Accelerate(char32_t hotkey) {
    // Only the root's direct sub-items are searched.
    for (int i = 0; i < items_->Count(); ++i) {
        TMenuItem* item = items_->Items(i);
        if (Selectable(item) && GetHotkey(item->Caption()) == hotkey) {
            Choose(item);
            return true;
        }
    }
    return false;
}

void TMenu::SetImages(TImageList* images) {
    // The free notification makes Notification clear images_ when the image list is destroyed.
    if (images_) RemoveFreeNotification(images_);
    images_ = images;
    if (images) FreeNotification(images);
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == images_) images_ = nullptr;
    TComponent::Notification(component, operation);
}

namespace {
// The visible item with this shortcut under visible parents, enabled or not.
TMenuItem* AnyItemWithShortCut(TMenuItem* item, TShortCut shortCut) {
    // Disabled items are still found, so their parents' handlers get the chance to enable them.
    // The root itself can match, which IsShortCut rejects.
    if (!item->Visible()) return nullptr;
    if (item->ShortCut() == shortCut) return item;
    for (int i = 0; i < item->Count(); ++i)
        if (TMenuItem* found = AnyItemWithShortCut(item->Items(i), shortCut)) return found;
    return nullptr;
}

// Runs the click handlers of the item's parents, outermost first, as opening
// them would: windows set their sub-items' enabled state there.
void ClickParents(TMenuItem* root, TMenuItem* item) {
    std::vector<TMenuItem*> parents;
    // Collects ancestors up to, but not including, the root; the reverse walk then runs them
    // outermost first. Disabled parents are skipped.
    for (TMenuItem* p = item->Parent(); p && p != root; p = p->Parent()) parents.push_back(p);
    for (auto p = parents.rbegin(); p != parents.rend(); ++p)
        if ((*p)->Enabled() && (*p)->OnClick) (*p)->OnClick(*p);
}
}  // namespace

bool TMenu::IsShortCut(TShortCut shortCut) {
    if (shortCut == 0) return false;
    TMenuItem* item = AnyItemWithShortCut(items_, shortCut);
    if (!item || item == items_) return false;
    ClickParents(items_, item);
    // The parents' handlers may have changed the tree: ask again.
    item = items_->FindShortCut(shortCut);
    if (!item || item == items_) return false;
    item->Click();
    return true;
}

const TClassInfo& TMainMenu::StaticClass() {
    // TMainMenu registers no properties of its own.
    static const TClassInfo info("TMainMenu", &TMenu::StaticClass(), [](TComponent* o) { return new TMainMenu(o); });
    return info;
}

const TClassInfo& TPopupMenu::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TPopupMenu", &TMenu::StaticClass(), [](TComponent* o) { return new TPopupMenu(o); });
        c.Add(Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup));
        c.Add(EventProperty("OnPopup", &TPopupMenu::OnPopup));
        return c;
    }();
    return info;
}

void TPopupMenu::SetPopupComponent(TComponent* c) {
    // The free notification makes Notification clear the pointer when the component is destroyed.
    if (popupComponent_) RemoveFreeNotification(popupComponent_);
    popupComponent_ = c;
    if (c) FreeNotification(c);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == popupComponent_) popupComponent_ = nullptr;
    TMenu::Notification(component, operation);
}

void TPopupMenu::Popup(int x, int y) {
    point_ = {x, y};
    // Dropping down the root closes any other open menu. OnPopup runs afterwards, so the handler
    // sees this menu open with its first item selected.
    DropDown(Items());
    if (OnPopup) OnPopup(this);
}
