/*
 * Gives windowed controls their child list, tab order, focus, alignment layout and keyboard
 * routing. InsertControl and RemoveControl keep controls_, tabList_ and each child's parent_ in
 * step, and a change either way may trigger Realign, which lays out aligned children inside the
 * client rect. Focus calls go through the parent form. Key input first passes through open menus,
 * shortcuts, dialog keys and the form's key preview, and only then reaches this control's events
 * and virtual handlers. Setting a key to 0 at any stage stops the later stages.
 */
#include "platform/vcl/WinControl.h"

#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/core/ScopeGuard.h"
#include "platform/vcl/ControlObserver.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Menus.h"

// Builds the class info once, on first call, and publishes the tab properties and the five
// keyboard and focus events by name on top of TControl's.
const TClassInfo& TWinControl::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TWinControl", &TControl::StaticClass());
        c.Add(Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder));
        c.Add(Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop));
        c.Add(EventProperty("OnEnter", &TWinControl::OnEnter));
        c.Add(EventProperty("OnExit", &TWinControl::OnExit));
        c.Add(EventProperty("OnKeyDown", &TWinControl::OnKeyDown));
        c.Add(EventProperty("OnKeyPress", &TWinControl::OnKeyPress));
        c.Add(EventProperty("OnKeyUp", &TWinControl::OnKeyUp));
        return c;
    }();
    return info;
}

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

// MarkDestroying comes first so that each RemoveControl below sees Destroying() and skips
// ControlListChanged and alignment. Children are taken from the back, so each removal erases the
// last element.
TWinControl::~TWinControl() {
    MarkDestroying();
    // Child controls go with their parent, whoever owns them.
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        RemoveControl(c);
        delete c;
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return controls_[static_cast<size_t>(index)];
}

// Walks up from control itself, so the result is true when control is a child or any deeper
// descendant of this control, and false for this control itself or for null.
bool TWinControl::ContainsControl(const TControl* control) const {
    for (const TControl* c = control; c; c = c->Parent())
        if (c->Parent() == this) return true;
    return false;
}

// Only windowed children join tabList_. They go to the end of the tab order, so a new child's
// TabOrder equals the count of windowed children already present.
void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    if (auto* w = dynamic_cast<TWinControl*>(control)) tabList_.push_back(w);
    if (control->Align() != TAlign::alNone) RequestAlign(control);
    ControlListChanged();
    if (TControlObserver* o = ControlObserver()) o->ControlChanged(*this);
}

// Does nothing for a control that is not a child here.
void TWinControl::RemoveControl(TControl* control) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    // The form lets go of a focused control that leaves it.
    if (TCustomForm* form = GetParentForm(this); form && !form->Destroying()) {
        if (auto* w = dynamic_cast<TWinControl*>(control);
            w && form->ActiveControl() && (form->ActiveControl() == w || w->ContainsControl(form->ActiveControl())))
            form->FocusControl(nullptr);
    }
    controls_.erase(it);
    // Removal by value is a no-op for non-windowed children, which never entered tabList_.
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), control), tabList_.end());
    control->parent_ = nullptr;
    if (control->Align() != TAlign::alNone) RequestAlign();
    // ControlListChanged is skipped while this control is being destroyed.
    if (!Destroying()) ControlListChanged();
    if (TControlObserver* o = ControlObserver()) o->ControlChanged(*this);
}

// The position in the parent's tabList_, or -1 without a parent.
int TWinControl::TabOrder() const {
    const TWinControl* p = Parent();
    if (!p) return -1;
    return static_cast<int>(std::find(p->tabList_.begin(), p->tabList_.end(), this) - p->tabList_.begin());
}

// Out-of-range orders are clamped. With three windowed siblings, 99 becomes 2 (the last slot) and
// -5 becomes 0. Without a parent the call does nothing.
void TWinControl::SetTabOrder(int order) {
    TWinControl* p = Parent();
    if (!p) return;
    auto& list = p->tabList_;
    list.erase(std::find(list.begin(), list.end(), this));
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

// Focusable only when the parent form is showing and neither this control nor any ancestor is
// hidden or disabled.
bool TWinControl::CanFocus() const {
    TCustomForm* form = GetParentForm(this);
    if (!form || !form->Showing()) return false;
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

// Focusing the form itself clears the form's active control instead of making the form active.
void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (!form) throw EInvalidOperation("Cannot focus a control without a form");
    if (form == this) {
        form->FocusControl(nullptr);
        return;
    }
    form->SetActiveControl(this);
}

bool TWinControl::Focused() const {
    TCustomForm* form = GetParentForm(this);
    return form && form->Showing() && form->ActiveControl() == this;
}

// Depth-first in tab order: each child is followed at once by its own descendants, so the list
// matches the visual Tab sequence.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : tabList_) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

// Searches the flattened tab list cyclically, starting after current. When current is absent,
// start is set just outside the first step: forward it is n-1, so index 0 is tried first, and
// backward it is 0, so index n-1 is tried first. With n=3 and current at 1 going forward, the
// order is 2, 0, 1, so current itself is tried last. It can therefore be returned when it is the
// only candidate. checkParent limits the result to direct children.
TWinControl* TWinControl::FindNextControl(TWinControl* current, bool forward, bool checkTabStop,
                                          bool checkParent) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const int n = static_cast<int>(list.size());
    int start = static_cast<int>(std::find(list.begin(), list.end(), current) - list.begin());
    if (start == n) start = forward ? n - 1 : 0;
    int i = start;
    do {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c->CanFocus() && (!checkTabStop || c->TabStop()) && (!checkParent || c->Parent() == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool forward, bool checkTabStop) {
    if (TWinControl* next = FindNextControl(current, forward, checkTabStop, false)) next->SetFocus();
}

// Each EnableAlign matches one earlier disable. Only the call that brings the count to zero
// realigns, and extra calls at zero do nothing.
void TWinControl::EnableAlign() {
    if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

// Layout is skipped while alignment is disabled, while a layout is already running, or while this
// control is being destroyed.
void TWinControl::RequestAlign(TControl* trigger) {
    if (alignDisabled_ == 0 && !aligning_ && !Destroying()) Realign(trigger);
}

void TWinControl::AdjustClientRect(TRect&) const {}

// Children are laid out to the new size before the base resize handling runs.
void TWinControl::Resize() {
    RequestAlign();
    TControl::Resize();
}

// Places visible aligned children in the order top, bottom, left, right, client, each group
// shrinking the remaining rect r. With a 200x100 client, a 30-high top control gets (0,0,200,30),
// then a 20-high bottom control gets (0,80,200,20), then a 50-wide left control gets (0,30,50,50),
// and a client control fills (50,30,150,50). The clamps keep r from inverting when children
// overflow it.
void TWinControl::Realign(TControl* trigger) {
    if (aligning_) return;
    aligning_ = true;
    TRect r = ClientRect();
    AdjustClientRect(r);
    const TAlign order[] = {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient};
    std::vector<TControl*> group;
    {
        // The guard resets aligning_ even when a SetBoundsQuiet throws, so later layouts are not
        // blocked for good.
        const TScopeGuard restore([&] { aligning_ = false; });
        for (TAlign align : order) {
            group.clear();
            for (TControl* c : controls_)
                if (c->Align() == align && c->Visible()) group.push_back(c);
            // Orders each group from the outer edge inward. Bottom and right use the negated far
            // edge, so the control lying lowest or furthest right is placed first against that
            // edge.
            auto key = [align](const TControl* c) {
                switch (align) {
                    case TAlign::alTop: return c->Top();
                    case TAlign::alBottom: return -(c->Top() + c->Height());
                    case TAlign::alLeft: return c->Left();
                    case TAlign::alRight: return -(c->Left() + c->Width());
                    default: return 0;
                }
            };
            std::stable_sort(group.begin(), group.end(), [&](const TControl* a, const TControl* b) {
                if (key(a) != key(b)) return key(a) < key(b);
                // On equal keys the trigger goes first, so the control being moved or inserted
                // wins its place over a sibling at the same position.
                return a == trigger && b != trigger;
            });
            for (TControl* c : group) {
                const int w = c->Width(), h = c->Height();
                switch (align) {
                    case TAlign::alTop:
                        c->SetBoundsQuiet(r.Left, r.Top, r.Width(), h);
                        r.Top = std::min(r.Top + h, r.Bottom);
                        break;
                    case TAlign::alBottom:
                        c->SetBoundsQuiet(r.Left, r.Bottom - h, r.Width(), h);
                        r.Bottom = std::max(r.Bottom - h, r.Top);
                        break;
                    case TAlign::alLeft:
                        c->SetBoundsQuiet(r.Left, r.Top, w, r.Height());
                        r.Left = std::min(r.Left + w, r.Right);
                        break;
                    case TAlign::alRight:
                        c->SetBoundsQuiet(r.Right - w, r.Top, w, r.Height());
                        r.Right = std::max(r.Right - w, r.Left);
                        break;
                    default: c->SetBoundsQuiet(r.Left, r.Top, r.Width(), r.Height()); break;
                }
            }
        }
    }
}

namespace {
// Alt with a letter or digit, or the plain (or shifted) letter or digit when the
// focused control does not take characters.
bool IsAccelerator(uint16_t key, TShiftState shift, bool controlWantsChars) {
    // Ctrl combinations are never accelerators, so they stay free for shortcuts.
    if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
    if (shift.Contains(TShiftStateItem::ssCtrl)) return false;
    return shift.Contains(TShiftStateItem::ssAlt) || !controlWantsChars;
}
}  // namespace

// Returns true when a menu, a dialog key or an accelerator consumed the key. It returns false when
// the key went to the events and KeyDown, or when an event zeroed it. Popup menus are tried from
// this control out to the form before the main menu.
bool TWinControl::KeyDownInput(uint16_t& key, TShiftState shift) {
    TCustomForm* form = GetParentForm(this);
    // An open menu takes every key until it closes.
    if (TMenu* open = TMenu::OpenMenu()) {
        open->MenuKey(key);
        key = 0;
        return true;
    }
    // Menu shortcuts: the popup menus from this control outwards, then the main menu.
    const TShortCut shortCut = ShortCut(key, shift);
    for (TControl* c = this; c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(shortCut)) {
            key = 0;
            return true;
        }
    if (form && form->Menu() && form->Menu()->IsShortCut(shortCut)) {
        key = 0;
        return true;
    }
    // Tab, Enter and Escape go to the form's dialog handling unless this control claims them
    // through WantsKey.
    if (form && (key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE) && !WantsKey(key, shift) &&
        form->DialogKey(key, shift)) {
        key = 0;
        return true;
    }
    // With KeyPreview, the form's handler sees the key first and can cancel it. The form does not
    // preview keys aimed at itself, which would otherwise run its handler twice.
    if (form && form != this && form->KeyPreview()) {
        if (form->OnKeyDown) form->OnKeyDown(form, key, shift);
        if (key == 0) return false;
    }
    if (OnKeyDown) OnKeyDown(this, key, shift);
    if (key == 0) return false;
    if (form && IsAccelerator(key, shift, WantsChars()) && form->Accelerator(static_cast<char32_t>(key), shift)) {
        key = 0;
        return true;
    }
    KeyDown(key, shift);
    return false;
}

// A control that clicks on accelerators answers only for its own caption hotkey and only when it
// can be focused. Other controls pass the character to their showing, enabled children until one
// takes it.
bool TWinControl::DialogChar(char32_t hotkey) {
    if (ClicksOnAccelerator()) {
        if (GetHotkey(Caption()) != hotkey || !CanFocus()) return false;
        SetFocus();
        UserClick();
        return true;
    }
    for (TControl* c : controls_)
        if (c->Showing() && c->EffectivelyEnabled() && c->DialogChar(hotkey)) return true;
    return false;
}

void TWinControl::KeyPressInput(char32_t& key) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview()) {
        if (form->OnKeyPress) form->OnKeyPress(form, key);
        if (key == 0) return;
    }
    if (OnKeyPress) OnKeyPress(this, key);
    if (key == 0) return;
    KeyPress(key);
}

// Runs this control's own OnKeyPress and KeyPress without the form's preview.
void TWinControl::ForwardKeyPress(char32_t& key) {
    if (OnKeyPress) OnKeyPress(this, key);
    if (key != 0) KeyPress(key);
}

void TWinControl::KeyUpInput(uint16_t& key, TShiftState shift) {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview()) {
        if (form->OnKeyUp) form->OnKeyUp(form, key, shift);
        if (key == 0) return;
    }
    if (OnKeyUp) OnKeyUp(this, key, shift);
    if (key == 0) return;
    KeyUp(key, shift);
}

void TWinControl::KeyDown(uint16_t&, TShiftState) {}
void TWinControl::KeyPress(char32_t&) {}
void TWinControl::KeyUp(uint16_t&, TShiftState) {}

bool TWinControl::ContainerDialogKey(uint16_t, TShiftState) { return false; }

bool TWinControl::WantsKey(uint16_t, TShiftState) const { return false; }

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Handles are numbered from a process-wide counter on first request. Each control keeps its number
// afterwards, and no two controls in the process get the same one.
intptr_t TWinControl::Handle() const {
    static intptr_t lastHandle = 0;
    if (handle_ == 0) handle_ = ++lastHandle;
    return handle_;
}
