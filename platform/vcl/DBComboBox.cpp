/*
 * Implements a data-aware combo box and a dialog edit. With MapList each item reads
 * "display<tab>stored": the field holds the stored part and the list shows the display part, and a
 * value no item stores is shown as typed text. DataChange redisplays with redisplaying_ set so
 * Change does not mark the link modified. Key handlers need edit state before a key may change the
 * value, and DoExit has the link write the record. The dialog edit is a data-aware edit with a
 * square button that raises OnCustomDlg.
 */
#include "platform/vcl/DBComboBox.h"

#include <algorithm>

#include "platform/core/ScopeGuard.h"
#include "platform/db/Field.h"

// ---- TwwDBCustomComboBox ----

const TClassInfo& TwwDBCustomComboBox::StaticClass() {
    static const TClassInfo info = [] {
        // Registered without a creation function, unlike TwwDBComboBox below, which adds one.
        TClassInfo c("TwwDBCustomComboBox", &TCustomComboBox::StaticClass());
        AddFieldLinkProperties<TwwDBCustomComboBox>(c);
        c.Add(Property("MapList", &TwwDBCustomComboBox::MapList, &TwwDBCustomComboBox::SetMapList));
        c.Add(Property("ReadOnly", &TwwDBCustomComboBox::ReadOnly, &TwwDBCustomComboBox::SetReadOnly));
        return c;
    }();
    return info;
}

TwwDBCustomComboBox::TwwDBCustomComboBox(TComponent* owner) : TFieldLinked<TCustomComboBox>(owner) {
    link_->OnDataChange = [this](TObject*) { DataChange(); };
    link_->OnActiveChange = [this](TObject*) { DataChange(); };
    link_->OnUpdateData = [this](TObject*) {
        TField* f = Field();
        if (!f) return;
        // A selected item gives its stored part; otherwise the typed text goes into the field
        // unchanged.
        f->SetText(ItemIndex() >= 0 ? StoredValue(ItemIndex()) : Text());
    };
}

void TwwDBCustomComboBox::ItemsChanged() {
    TCustomComboBox::ItemsChanged();
    // New items may now store the field's value, so the field is matched again.
    DataChange();
}

void TwwDBCustomComboBox::SetMapList(bool v) {
    mapList_ = v;
    DataChange();
}

void TwwDBCustomComboBox::SetReadOnly(bool v) {
    link_->SetReadOnly(v);
    TCustomComboBox::SetReadOnly(v);
}

std::string TwwDBCustomComboBox::ItemText(int index) const {
    const std::string& s = Items()->Strings(index);
    // With MapList, "Open\tO" shows "Open"; an item without a tab shows whole.
    if (!mapList_) return s;
    const auto tab = s.find('\t');
    return tab == std::string::npos ? s : s.substr(0, tab);
}

std::string TwwDBCustomComboBox::StoredValue(int index) const {
    const std::string& s = Items()->Strings(index);
    // With MapList, "Open\tO" stores "O"; an item without a tab stores its whole text.
    if (!mapList_) return s;
    const auto tab = s.find('\t');
    return tab == std::string::npos ? s : s.substr(tab + 1);
}

int TwwDBCustomComboBox::IndexOfStored(const std::string& value) const {
    // Returns the first item whose stored part equals value exactly, or -1 when none does.
    for (int i = 0; i < Items()->Count(); ++i)
        if (StoredValue(i) == value) return i;
    return -1;
}

std::string TwwDBCustomComboBox::DisplayValue(const std::string& value) const {
    const int i = IndexOfStored(value);
    return i >= 0 ? ItemText(i) : value;
}

void TwwDBCustomComboBox::DataChange() {
    redisplaying_ = true;
    {
        const TScopeGuard restore([&] { redisplaying_ = false; });
        TField* f = Field();
        const std::string value = f ? f->Text() : std::string();
        // A value found among the items selects that item. Any other value, including the empty
        // text of a missing field, clears the selection and is shown as typed text.
        const int index = IndexOfStored(value);
        if (index >= 0)
            SetItemIndex(index);
        else {
            SetItemIndex(-1);
            SetText(value);
        }
        // The redisplayed text is not a pending user edit.
        SetModified(false);
    }
}

void TwwDBCustomComboBox::Change() {
    if (!redisplaying_) link_->Modified();
    TCustomComboBox::Change();
}

void TwwDBCustomComboBox::KeyDown(uint16_t& key, TShiftState shift) {
    // Up, Down and Delete may change the value, so they need edit state; Alt+Down only opens the
    // list and passes. A refused key is set to 0.
    const bool changes = key == VK_UP || key == VK_DOWN || key == VK_DELETE;
    if (changes && !(key == VK_DOWN && shift.Contains(TShiftStateItem::ssAlt)) && !link_->Edit()) {
        key = 0;
        return;
    }
    TCustomComboBox::KeyDown(key, shift);
}

void TwwDBCustomComboBox::KeyPress(char32_t& key) {
    // Printable characters and backspace need edit state; other control characters pass.
    if ((key >= U' ' || key == U'\b') && !link_->Edit()) {
        key = 0;
        return;
    }
    TCustomComboBox::KeyPress(key);
}

void TwwDBCustomComboBox::DoExit() {
    link_->UpdateRecord();
    TCustomComboBox::DoExit();
}

const TClassInfo& TwwDBComboBox::StaticClass() {
    static const TClassInfo info("TwwDBComboBox", &TwwDBCustomComboBox::StaticClass(),
                                 [](TComponent* o) { return new TwwDBComboBox(o); });
    return info;
}

// ---- TwwDBComboDlg ----

const TClassInfo& TwwDBComboDlg::StaticClass() {
    static const TClassInfo info = [] {
        TClassInfo c("TwwDBComboDlg", &TDBEdit::StaticClass(), [](TComponent* o) { return new TwwDBComboDlg(o); });
        c.Add(Property("ShowButton", &TwwDBComboDlg::ShowButton, &TwwDBComboDlg::SetShowButton));
        c.Add(EventProperty("OnCustomDlg", &TwwDBComboDlg::OnCustomDlg));
        return c;
    }();
    return info;
}

TwwDBComboDlg::TwwDBComboDlg(TComponent* owner) : TDBEdit(owner), button_(new TSpeedButton(this)) {
    button_->SetParent(this);
    button_->SetCaption("...");
    button_->OnClick = [this](TObject*) { DropDown(); };
    // Places the button once for the initial size.
    SetBounds(Left(), Top(), Width(), Height());
}

void TwwDBComboDlg::SetBounds(int left, int top, int width, int height) {
    // The base bounds come first because the button is sized from the resulting height. A 100 by
    // 21 control gets a 21 by 21 button at x 79; one narrower than it is high gets the button at x
    // 0.
    TDBEdit::SetBounds(left, top, width, height);
    // The button is square and sits inside the right edge.
    button_->SetBounds(std::max(Width() - Height(), 0), 0, Height(), Height());
}

void TwwDBComboDlg::DropDown() {
    // Without an OnCustomDlg handler, the button and Alt+Down do nothing.
    if (OnCustomDlg) OnCustomDlg(this);
}

void TwwDBComboDlg::KeyDown(uint16_t& key, TShiftState shift) {
    // Alt+Down opens the dialog instead of reaching the edit.
    if (key == VK_DOWN && shift.Contains(TShiftStateItem::ssAlt)) {
        key = 0;
        DropDown();
        return;
    }
    TDBEdit::KeyDown(key, shift);
}
